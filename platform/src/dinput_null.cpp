// The null input backend: devices whose state the tests set (input_backend.h).
// Presses set and released again before a read are kept, as from real events.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "dinput_internal.h"

namespace plat::input {
namespace {

// Keeps a full set of pretend input devices in one global state, g_input: the plat::null functions
// write it, and NullSource answers the DirectInput layer's reads from it. Held buttons and axes
// stay until they are set again, while movement and latched presses are used up by the read that
// reports them. Nothing in this code takes a lock, so setters and reads have to be serialized by
// the caller.
struct NullJoystick {
    uint32_t id;
    std::string name;
    std::string product;
    bool attached = true;
    JoystickRaw raw{};
    PressLatch<32> presses;
};

// The member initializers are the state resetInput returns to: focus held, no controllers, DI_OK
// as the result. A new member needs its starting value here, or a reset would leave it unset.
struct NullInput {
    KeyEvents keys;
    bool mouseCounting = false;
    LONG dx = 0, dy = 0, dz = 0;
    BYTE mouseButtons[4] = {};
    PressLatch<4> buttonPresses;
    std::vector<NullJoystick> joysticks;
    uint32_t nextJoystickId = 1;
    bool focused = true;
    uint32_t focusLosses = 0;
    // Holds only failures: setInputResult erases an entry set to DI_OK, and a missing entry reads
    // as DI_OK.
    std::map<std::pair<InputDevice, InputCall>, HRESULT> results;
    HRESULT createResult = DI_OK;
    HRESULT enumResult = DI_OK;
    int aliveObjects = 0;
    bool cursorPlaced = false;
    null::CursorPlacement cursor{};
};

NullInput g_input;

// A zeroed pov would mean north, so the hats have to be set to centred explicitly.
JoystickRaw restingJoystick() {
    JoystickRaw raw{};
    std::fill(std::begin(raw.pov), std::end(raw.pov), 0xFFFFFFFFu);
    return raw;
}

// The index counts detached controllers too. They are never removed one by one, so an index stays
// good until resetInput; the pointer lasts only until the next attach, which may move the vector.
NullJoystick* joystickAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_input.joysticks.size()) return nullptr;
    return &g_input.joysticks[static_cast<size_t>(index)];
}

class NullSource final : public Source {
public:
    bool hasFocus(HWND) override { return g_input.focused; }
    uint32_t focusLosses() override { return g_input.focusLosses; }

    void readKeyboard(BYTE keys[256]) override {
        g_input.keys.read(keys);
    }

    // Both starting and stopping drop the movement and the latched clicks. Held buttons are kept,
    // so one pressed before the capture still reads as down after it.
    void captureMouse(HWND, bool, bool on) override {
        g_input.mouseCounting = on;
        g_input.dx = g_input.dy = g_input.dz = 0;
        g_input.buttonPresses.clear();
    }

    void readMouse(DIMOUSESTATE& state) override {
        state.lX = g_input.dx;
        state.lY = g_input.dy;
        state.lZ = g_input.dz;
        g_input.dx = g_input.dy = g_input.dz = 0;
        std::memcpy(state.rgbButtons, g_input.mouseButtons, sizeof(state.rgbButtons));
        // The latch goes over the held state last. Button 0 pressed and released before this read
        // has 0 in mouseButtons, reads 0x80 here and 0 in the next read.
        g_input.buttonPresses.apply(state.rgbButtons);
    }

    std::vector<JoystickInfo> joysticks() override {
        std::vector<JoystickInfo> list;
        for (const NullJoystick& j : g_input.joysticks) {
            if (!j.attached) continue;
            JoystickInfo info{j.id, j.name, j.product, {}};
            // The product GUID is the first 16 bytes of the product name, padded with zeros, so
            // controllers with the same product name get the same GUID.
            for (size_t i = 0; i < sizeof(info.productGuid); ++i)
                info.productGuid[i] = static_cast<uint8_t>(j.product.size() > i ? j.product[i] : 0);
            list.push_back(info);
        }
        return list;
    }

    bool openJoystick(uint32_t id) override { return find(id) != nullptr; }
    void closeJoystick(uint32_t) override {}
    void pollJoysticks() override {}

    bool readJoystick(uint32_t id, JoystickRaw& raw) override {
        NullJoystick* j = find(id);
        if (!j) return false;
        raw = j->raw;
        // Applied to the caller's copy, not to j->raw, so a latched press shows in one read and
        // leaves no trace in the held state.
        j->presses.apply(raw.buttons);
        return true;
    }

    HRESULT injected(InputDevice device, InputCall call) override {
        auto it = g_input.results.find({device, call});
        return it == g_input.results.end() ? DI_OK : it->second;
    }
    HRESULT injectedCreate() override { return g_input.createResult; }
    HRESULT injectedEnumDevices() override { return g_input.enumResult; }
    void objectAlive(bool alive) override { g_input.aliveObjects += alive ? 1 : -1; }

private:
    // Skips detached controllers, which is how opening or reading one fails after detachJoystick.
    static NullJoystick* find(uint32_t id) {
        for (NullJoystick& j : g_input.joysticks)
            if (j.id == id && j.attached) return &j;
        return nullptr;
    }
};

} // namespace

// One source can serve every caller because NullSource has no members; its state is all in
// g_input.
std::shared_ptr<Source> nullSource() {
    static const std::shared_ptr<Source> source = std::make_shared<NullSource>();
    return source;
}

void placeCursorNull(DWORD dx, DWORD dy, int x, int y) {
    g_input.cursorPlaced = true;
    g_input.cursor = {dx, dy, x, y};
}

} // namespace plat::input

namespace plat::null {

using input::g_input;

void resetInput() {
    const int alive = g_input.aliveObjects;
    g_input = input::NullInput{};
    g_input.aliveObjects = alive; // objects still alive stay counted until released
    for (InputDevice d : {InputDevice::Keyboard, InputDevice::Mouse, InputDevice::Joystick})
        input::deviceRecord(d) = InputDeviceRecord{};
}

void setKey(int dik, bool down) {
    // Code 0 is refused too, so the accepted range is 1 to 255.
    if (dik <= 0 || dik >= 256) return;
    g_input.keys.push(static_cast<uint8_t>(dik), down);
}

void moveMouse(int dx, int dy, int wheel) {
    // Movement outside a capture is dropped, not saved up for the next one.
    if (!g_input.mouseCounting) return;
    g_input.dx += dx;
    g_input.dy += dy;
    g_input.dz += wheel;
}

void setMouseButton(int button, bool down) {
    if (button < 0 || button >= 4) return;
    g_input.mouseButtons[button] = down ? 0x80 : 0;
    if (down) g_input.buttonPresses.press(static_cast<size_t>(button));
}

int attachJoystick(const std::string& instanceName, const std::string& productName) {
    input::NullJoystick j{g_input.nextJoystickId++, instanceName, productName, true, input::restingJoystick(), {}};
    g_input.joysticks.push_back(j);
    // Returns the index the other setters take, not the id: the first controller gets index 0 and
    // id 1.
    return static_cast<int>(g_input.joysticks.size()) - 1;
}

void detachJoystick(int joystick) {
    if (input::NullJoystick* j = input::joystickAt(joystick)) j->attached = false;
}

void setJoystickAxis(int joystick, int axis, int value) {
    input::NullJoystick* j = input::joystickAt(joystick);
    if (j && axis >= 0 && axis < 8) j->raw.axes[axis] = std::clamp(value, -32768, 32767);
}

void setJoystickButton(int joystick, int button, bool down) {
    input::NullJoystick* j = input::joystickAt(joystick);
    if (!j || button < 0 || button >= 32) return;
    j->raw.buttons[button] = down ? 0x80 : 0;
    if (down) j->presses.press(static_cast<size_t>(button));
}

void setInputFocus(bool focused) {
    // Counts only the change from focused to unfocused, so passing false twice adds one loss.
    if (g_input.focused && !focused) ++g_input.focusLosses;
    g_input.focused = focused;
}

// Adds a loss while the focus stays as it is, so hasFocus can still answer true after the count
// has moved.
void interruptInput() { ++g_input.focusLosses; }

void setInputResult(InputDevice device, InputCall call, HRESULT hr) {
    if (hr == DI_OK)
        g_input.results.erase({device, call});
    else
        g_input.results[{device, call}] = hr;
}

void setDirectInputCreateResult(HRESULT hr) { g_input.createResult = hr; }
void setEnumDevicesResult(HRESULT hr) { g_input.enumResult = hr; }

InputDeviceRecord inputDevice(InputDevice device) { return input::deviceRecord(device); }

bool directInputAlive() { return g_input.aliveObjects > 0; }

bool lastCursorPlacement(CursorPlacement* placement) {
    // Before the first placement, the caller's struct is left untouched.
    if (!g_input.cursorPlaced) return false;
    if (placement) *placement = g_input.cursor;
    return true;
}

} // namespace plat::null
