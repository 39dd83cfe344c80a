// DirectInput's rules over a backend's raw devices (dinput_internal.h): the
// DirectInput object, device creation and enumeration, cooperative levels,
// acquisition and its loss, data formats, axis ranges and dead zones.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "dinput_internal.h"
#include "qelplat/backend.h"
#include "qelplat/winuser.h"

// Serves DirectInput calls by handing them down to a Source chosen once per DirectInput object.
// DirectInput8Create picks the null or SDL source from the current backend, the object shares it
// with the devices it creates, and a device keeps it alive after the object is gone. A device must
// get a data format and then be acquired before its state can be read, and losing the focus or the
// controller sends it back to Acquire. The newest device of a kind also mirrors its settings into
// a global record. KeyEvents spreads queued key changes over several reads, and mouse_event places
// the cursor without involving a device.
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes");

// SetDataFormat compares dwSize and dwDataSize with these constants, and GetDeviceState accepts
// just a buffer of exactly dwDataSize bytes, 256 for the keyboard.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, 0x2, 256, 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 16, 0x2, sizeof(DIMOUSESTATE), 7};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), 16, 0x1, sizeof(DIJOYSTATE), 44};

// SetProperty compares property GUIDs by content, so a copy of this value works as well as the
// constant itself.
const GUID DIPROP_RANGE = {4, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID DIPROP_DEADZONE = {5, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID IID_IDirectInput8 = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace plat::input {

// When the queue is full the oldest event goes straight into shown_ instead of being dropped. The
// final key state stays right, though a read may no longer see that change on its own.
void KeyEvents::push(uint8_t dik, bool down) {
    if (waiting_.size() == kMaxWaiting) {
        shown_[waiting_.front().key] = waiting_.front().down;
        waiting_.pop_front();
    }
    waiting_.push_back({dik, down});
}

// Tells whether the next waiting event of this key is a release. The scan starts at 1 because
// read() calls it while the event being judged is still at the front.
bool KeyEvents::releaseWaits(uint8_t dik) const {
    for (size_t i = 1; i < waiting_.size(); ++i)
        if (waiting_[i].key == dik) return !waiting_[i].down;
    return false;
}

// Applies waiting events to shown_ until one would hide a change, leaves the rest for later reads,
// then writes out the whole state. With A down, A up, B down waiting, the first read shows A held,
// and the second shows A released and B held.
void KeyEvents::read(BYTE keys[256]) {
    // These cover the changes made by this read alone, while shown_ carries over from one read to
    // the next.
    std::bitset<256> pressed, released;
    while (!waiting_.empty()) {
        const Event e = waiting_.front();
        // An event that repeats the shown state, such as a second press of a held key, changes
        // nothing and is simply dropped.
        if (shown_[e.key] != e.down) {
            // Stops at the first event that would hide a change of this read: a tap
            // (a press whose release waits too) beside another press or after its
            // own release, or any release after a press, which keeps the keys held
            // with the press (Shift let go before its letter).
            if (e.down && (pressed.any() || released[e.key]) && releaseWaits(e.key)) break;
            // Waiting here gives a quick tap at least one read in which the key is down.
            if (!e.down && pressed.any()) break;
            (e.down ? pressed : released)[e.key] = true;
            shown_[e.key] = e.down;
        }
        // Reached just for events that were applied or changed nothing. The breaks above skip it,
        // so the event that stopped the read is the first one of the next read.
        waiting_.pop_front();
    }
    // A held key has its high bit set, which is the bit DirectInput programs test.
    for (size_t k = 0; k < 256; ++k) keys[k] = shown_[k] ? 0x80 : 0;
}
namespace {

// Comparing raw bytes is exact because a 16-byte GUID has no padding between its fields.
bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Marks the instance GUIDs this layer gives to game controllers.
constexpr WORD kJoystickMark = 0x4A53;

// Builds the GUID from the controller's id, the mark and the first eight bytes of its product
// GUID. EnumDevices reports it and CreateDevice builds it again to find the controller, so both
// must use this same function.
GUID joystickInstanceGuid(const JoystickInfo& info) {
    GUID guid{info.id, kJoystickMark, 0, {}};
    std::memcpy(guid.Data4, info.productGuid, sizeof(guid.Data4));
    return guid;
}

GUID joystickProductGuid(const JoystickInfo& info) {
    GUID guid;
    std::memcpy(&guid, info.productGuid, sizeof(guid));
    return guid;
}

// Returns a reference to a constant with static lifetime, so a device can keep its address.
const DIDATAFORMAT& standardFormat(InputDevice kind) {
    switch (kind) {
    case InputDevice::Keyboard:
        return c_dfDIKeyboard;
    case InputDevice::Mouse:
        return c_dfDIMouse;
    case InputDevice::Joystick:
        break;
    }
    return c_dfDIJoystick;
}

// One slot per InputDevice value, indexed by the enum. Creating a device clears the slot of its
// kind.
null::InputDeviceRecord g_records[3];
// Number of devices created so far for each kind. A device whose own number no longer matches
// stops writing to the record.
std::atomic<uint32_t> g_recordGeneration[3];

// Axis state of a game controller: DirectInput's default range and no dead zone.
struct Axis {
    LONG min = 0;
    LONG max = 65535;
    DWORD deadZone = 0;     // 1/10000 of the half range around the centre
    // Share of the half range at which the axis reaches its end, in 1/10000. SetProperty changes
    // the range and the dead zone but not this value.
    DWORD saturation = 10000;
};

// A driver value (-32768..32767) in the axis range: the dead zone around the
// centre gives the centre, and the rest of the travel is spread over the range.
LONG scaleAxis(int raw, const Axis& axis) {
    // The two sides have different divisors because the driver range is uneven: -32768 and 32767
    // both become a full deflection of exactly 1.
    const double n = raw < 0 ? raw / 32768.0 : raw / 32767.0;
    const double deadZone = axis.deadZone / 10000.0;
    // Keeps saturation from falling below the dead zone. If the two are equal, one of the first
    // two branches below takes any value, so the division never sees a zero divisor.
    const double saturation = std::max(deadZone, axis.saturation / 10000.0);
    const double m = std::fabs(n);
    double v;
    if (m <= deadZone)
        v = 0;
    else if (m >= saturation)
        v = 1;
    else
        v = (m - deadZone) / (saturation - deadZone);
    // The subtraction is done in double because max - min can overflow a LONG for a wide range.
    const double half = (double(axis.max) - double(axis.min)) / 2;
    // At rest an axis reads its integer middle (32767 in the default range).
    const LONG middle = static_cast<LONG>(axis.min + (int64_t(axis.max) - axis.min) / 2);
    // Without this return the centre of the default range, 32767.5, would be rounded to 32768.
    if (v == 0) return middle;
    // With the default range and a dead zone of 1000, raw -16384 gives n = -0.5 and v = (0.5 -
    // 0.1) / 0.9 = 0.444, so the result is 32767.5 - 14563.3, rounded to 18204.
    return static_cast<LONG>(std::lround(double(axis.min) + half + std::copysign(v, n) * half));
}

// A reference-counted device of one kind. It starts shared, in the background, without a format
// and not acquired. The private destructor leaves Release as the way to destroy it from outside.
class Device final : public IDirectInputDevice8A {
public:
    // Takes over the record of its kind: the new generation cuts off an older device, and the
    // record restarts empty. A joystick must already be open in the source, because the destructor
    // closes it.
    Device(std::shared_ptr<Source> source, InputDevice kind, uint32_t joystickId)
        : source_(std::move(source)), kind_(kind), joystickId_(joystickId) {
        const size_t k = static_cast<size_t>(kind);
        generation_ = ++g_recordGeneration[k];
        g_records[k] = null::InputDeviceRecord{};
        g_records[k].created = true;
    }

    ULONG AddRef() override { return ++refs_; }
    // The count is copied first because refs_ is gone once the object has deleted itself.
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
        if (HRESULT hr = source_->injected(kind_, InputCall::SetCooperativeLevel); FAILED(hr)) return hr;
        const bool exclusive = flags & DISCL_EXCLUSIVE, nonExclusive = flags & DISCL_NONEXCLUSIVE;
        const bool foreground = flags & DISCL_FOREGROUND, background = flags & DISCL_BACKGROUND;
        // Exactly one flag of each pair is required. Passing DISCL_FOREGROUND alone fails, since
        // neither exclusive nor nonexclusive is set and the two compare equal.
        if (exclusive == nonExclusive || foreground == background) return DIERR_INVALIDPARAM;
        // Nothing may hold the system keyboard or mouse while the program is not in front.
        if (kind_ != InputDevice::Joystick && exclusive && background) return DIERR_UNSUPPORTED;
        // endAcquisition releases the mouse with window_ and the exclusive flag, so they must stay
        // as they were when Acquire captured it.
        if (acquired_) return DIERR_ACQUIRED;
        window_ = window;
        flags_ = flags;
        if (null::InputDeviceRecord* r = record()) {
            r->window = window;
            r->cooperativeFlags = flags;
        }
        return DI_OK;
    }

    // Accepts the standard format of this kind, or a format whose two sizes match it. The other
    // fields are not compared.
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override {
        if (HRESULT hr = source_->injected(kind_, InputCall::SetDataFormat); FAILED(hr)) return hr;
        if (!format) return DIERR_INVALIDPARAM;
        if (acquired_) return DIERR_ACQUIRED;
        const DIDATAFORMAT& standard = standardFormat(kind_);
        if (format != &standard &&
            (format->dwSize != standard.dwSize || format->dwDataSize != standard.dwDataSize))
            return DIERR_INVALIDPARAM;
        // Stores the built-in constant rather than the caller's pointer, so the caller's structure
        // need not outlive the call.
        format_ = &standard;
        if (null::InputDeviceRecord* r = record()) r->format = &standard;
        return DI_OK;
    }

    HRESULT SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
        if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
        const bool range = property == DIPROP_RANGE, deadZone = property == DIPROP_DEADZONE;
        if (!range && !deadZone) return DIERR_UNSUPPORTED;
        if (kind_ != InputDevice::Joystick) return DIERR_UNSUPPORTED;
        // Must come before the casts below, which read past the header into the larger structure
        // that dwSize promises.
        if (header->dwSize != (range ? sizeof(DIPROPRANGE) : sizeof(DIPROPDWORD))) return DIERR_INVALIDPARAM;

        size_t first = 0, last = std::size(axes_);
        if (header->dwHow == DIPH_BYOFFSET) {
            if (!format_) return DIERR_NOTINITIALIZED;
            // Offsets must fall on one of the eight LONG axes at the start of DIJOYSTATE. With
            // four-byte LONGs, offset 8 becomes index 2, which is lZ, while 6 or 32 is refused.
            if (header->dwObj % sizeof(LONG) != 0 || header->dwObj >= std::size(axes_) * sizeof(LONG))
                return DIERR_OBJECTNOTFOUND;
            first = header->dwObj / sizeof(LONG);
            last = first + 1;
            // The injected results exist for X and Y alone. Other axes, and a change for the whole
            // device, skip this step.
            if (first < 2) {
                static constexpr InputCall kCalls[2][2] = {{InputCall::SetRangeX, InputCall::SetRangeY},
                                                           {InputCall::SetDeadZoneX, InputCall::SetDeadZoneY}};
                if (HRESULT hr = source_->injected(kind_, kCalls[range ? 0 : 1][first]); FAILED(hr)) return hr;
            }
        } else if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) {
            // A change for the whole device must name object 0 and then covers all eight axes.
            return DIERR_INVALIDPARAM;
        }

        if (range) {
            const auto* p = reinterpret_cast<const DIPROPRANGE*>(header);
            // The range is fixed while the device is acquired, whereas a dead zone may change at
            // any time.
            if (acquired_) return DIERR_ACQUIRED;
            // An empty or reversed range is refused, so scaleAxis works with a positive half
            // range.
            if (p->lMin >= p->lMax) return DIERR_INVALIDPARAM;
            for (size_t i = first; i < last; ++i) axes_[i].min = p->lMin, axes_[i].max = p->lMax;
        } else {
            const auto* p = reinterpret_cast<const DIPROPDWORD*>(header);
            if (p->dwData > 10000) return DIERR_INVALIDPARAM;
            for (size_t i = first; i < last; ++i) axes_[i].deadZone = p->dwData;
        }
        // The record holds just the first two axes, X and Y, and both are copied whichever axis
        // was changed.
        if (null::InputDeviceRecord* r = record())
            for (size_t i = 0; i < 2; ++i) {
                r->rangeMin[i] = axes_[i].min;
                r->rangeMax[i] = axes_[i].max;
                r->deadZone[i] = axes_[i].deadZone;
            }
        return DI_OK;
    }

    // Checks everything that can fail before changing any state, so a refused call leaves the
    // device as it was.
    HRESULT Acquire() override {
        if (HRESULT hr = source_->injected(kind_, InputCall::Acquire); FAILED(hr)) return hr;
        if (!format_) return DIERR_INVALIDPARAM;
        // S_FALSE still counts as success. Returning here keeps the old focus mark and does not
        // count the call in acquireCalls.
        if (acquired_) return S_FALSE;
        if (kind_ == InputDevice::Joystick && !attached()) return DIERR_UNPLUGGED;
        if (foreground() && !source_->hasFocus(window_)) return DIERR_OTHERAPPHASPRIO;
        acquired_ = true;
        // Remembers the loss count of this moment, so that losses before the acquisition do not
        // end it.
        focusLossMark_ = source_->focusLosses();
        // Paired with the call in endAcquisition, which passes false for the same window and mode.
        if (kind_ == InputDevice::Mouse) source_->captureMouse(window_, exclusive(), true);
        if (null::InputDeviceRecord* r = record()) {
            r->acquired = true;
            ++r->acquireCalls;
        }
        return DI_OK;
    }

    HRESULT Unacquire() override {
        if (!acquired_) return DI_NOEFFECT;
        endAcquisition();
        return DI_OK;
    }

    // A keyboard or mouse needs no polling and gets DI_NOEFFECT, a success code, but it must still
    // be acquired.
    HRESULT Poll() override {
        if (HRESULT hr = source_->injected(kind_, InputCall::Poll); FAILED(hr)) return hr;
        if (HRESULT hr = checkAcquired(); FAILED(hr)) return hr;
        if (kind_ != InputDevice::Joystick) return DI_NOEFFECT;
        source_->pollJoysticks();
        return DI_OK;
    }

    // Arguments are checked before the acquisition, so a wrong size or null buffer cannot end it.
    // The state is built in a local and copied at the end, so a failed call leaves the caller's
    // buffer untouched.
    HRESULT GetDeviceState(DWORD size, LPVOID data) override {
        if (HRESULT hr = source_->injected(kind_, InputCall::GetDeviceState); FAILED(hr)) return hr;
        if (!data) return DIERR_INVALIDPARAM;
        if (!format_) return DIERR_NOTINITIALIZED;
        if (size != format_->dwDataSize) return DIERR_INVALIDPARAM;
        if (HRESULT hr = checkAcquired(); FAILED(hr)) return hr;
        switch (kind_) {
        case InputDevice::Keyboard: {
            BYTE keys[256] = {};
            source_->readKeyboard(keys);
            std::memcpy(data, keys, sizeof(keys));
            return DI_OK;
        }
        case InputDevice::Mouse: {
            DIMOUSESTATE state{};
            source_->readMouse(state);
            std::memcpy(data, &state, sizeof(state));
            return DI_OK;
        }
        case InputDevice::Joystick:
            break;
        }
        JoystickRaw raw{};
        // A failed controller read ends the acquisition. Acquire then answers DIERR_UNPLUGGED for
        // as long as the id is absent from the source's list.
        if (!source_->readJoystick(joystickId_, raw)) {
            endAcquisition();
            return DIERR_INPUTLOST;
        }
        DIJOYSTATE state{};
        // This order must follow the layout of DIJOYSTATE, because SetProperty turns a byte offset
        // into an index of axes_ and the same index is used here.
        LONG* axes[8] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                         &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
        for (size_t i = 0; i < std::size(axes); ++i) *axes[i] = scaleAxis(raw.axes[i], axes_[i]);
        std::memcpy(state.rgdwPOV, raw.pov, sizeof(state.rgdwPOV));
        std::memcpy(state.rgbButtons, raw.buttons, sizeof(state.rgbButtons));
        std::memcpy(data, &state, sizeof(state));
        return DI_OK;
    }

private:
    // The acquisition ends before the joystick is closed, and source_ is still held throughout,
    // since members are destroyed after this body.
    ~Device() override {
        if (acquired_) endAcquisition();
        if (kind_ == InputDevice::Joystick) source_->closeJoystick(joystickId_);
        if (null::InputDeviceRecord* r = record()) r->released = true;
    }

    // Until a cooperative level is set a device is shared and read in the background.
    bool foreground() const { return flags_ & DISCL_FOREGROUND; }
    bool exclusive() const { return flags_ & DISCL_EXCLUSIVE; }

    // Looks the id up in the source's current list, so a controller unplugged after creation is
    // noticed at Acquire.
    bool attached() {
        for (const JoystickInfo& info : source_->joysticks())
            if (info.id == joystickId_) return true;
        return false;
    }

    // A foreground device loses its acquisition with the focus, even when the focus
    // is back by the time of the read.
    HRESULT checkAcquired() {
        if (!acquired_) return DIERR_NOTACQUIRED;
        // The count catches a loss that happened between two reads: with a mark of 3 and a count
        // of 4, the acquisition ends even though hasFocus is true again.
        if (foreground() && (source_->focusLosses() != focusLossMark_ || !source_->hasFocus(window_))) {
            // The caller sees DIERR_INPUTLOST once. Later reads give DIERR_NOTACQUIRED until
            // Acquire succeeds again.
            endAcquisition();
            return DIERR_INPUTLOST;
        }
        return DI_OK;
    }

    // The single way out of the acquired state, shared by Unacquire, lost focus, a failed joystick
    // read and the destructor. Callers make sure the device is acquired first, so a capture is
    // released just once.
    void endAcquisition() {
        acquired_ = false;
        if (kind_ == InputDevice::Mouse) source_->captureMouse(window_, exclusive(), false);
        if (null::InputDeviceRecord* r = record()) r->acquired = false;
    }

    // The record while this is the newest device of its kind.
    null::InputDeviceRecord* record() {
        // Gives null to a device that a newer one of its kind has replaced, so callers must test
        // the result before writing.
        const size_t k = static_cast<size_t>(kind_);
        return g_recordGeneration[k] == generation_ ? &g_records[k] : nullptr;
    }

    std::shared_ptr<Source> source_;
    InputDevice kind_;
    uint32_t joystickId_;
    ULONG refs_ = 1;
    uint32_t generation_ = 0;
    HWND window_ = nullptr;
    DWORD flags_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    // Null until SetDataFormat succeeds, which is how Acquire and GetDeviceState tell that no
    // format was chosen.
    const DIDATAFORMAT* format_ = nullptr;
    bool acquired_ = false;
    uint32_t focusLossMark_ = 0;
    Axis axes_[8];
};

// Reference-counted entry object. It tells the source when it comes alive and when it goes, and
// its devices hold their own share of the source.
class DirectInput final : public IDirectInput8A {
public:
    explicit DirectInput(std::shared_ptr<Source> source) : source_(std::move(source)) {
        source_->objectAlive(true);
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // Finds the kind from the GUID, then opens a joystick in the source before building the
    // device. The caller's pointer is null after any later failure, and on success the caller owns
    // the one reference.
    HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN outer) override {
        if (!device) return DIERR_INVALIDPARAM;
        *device = nullptr;
        if (outer) return DIERR_INVALIDPARAM;
        InputDevice kind;
        uint32_t joystickId = 0;
        if (guid == GUID_SysKeyboard) {
            kind = InputDevice::Keyboard;
        } else if (guid == GUID_SysMouse) {
            kind = InputDevice::Mouse;
        } else {
            kind = InputDevice::Joystick;
            bool found = false;
            for (const JoystickInfo& info : source_->joysticks())
                if (joystickInstanceGuid(info) == guid) {
                    joystickId = info.id;
                    found = true;
                }
            if (!found) return DIERR_DEVICENOTREG;
        }
        // Has to follow the GUID lookup, because the injected result depends on the kind.
        if (HRESULT hr = source_->injected(kind, InputCall::Create); FAILED(hr)) return hr;
        // The matching closeJoystick is in the device's destructor.
        if (kind == InputDevice::Joystick && !source_->openJoystick(joystickId)) return DIERR_DEVICENOTREG;
        *device = new Device(source_, kind, joystickId);
        return DI_OK;
    }

    HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD flags) override {
        if (!callback || devClass > DI8DEVCLASS_GAMECTRL || (flags & ~DWORD(DIEDFL_ATTACHEDONLY)))
            return DIERR_INVALIDPARAM;
        if (HRESULT hr = source_->injectedEnumDevices(); FAILED(hr)) return hr;

        // The list is complete before the first callback runs, so a callback may create devices or
        // cause the controller list to change without upsetting the loop.
        std::vector<DIDEVICEINSTANCEA> list;
        auto add = [&](const GUID& instance, const GUID& product, DWORD type, const std::string& name,
                       const std::string& productName) {
            DIDEVICEINSTANCEA d{};
            d.dwSize = sizeof(d);
            d.guidInstance = instance;
            d.guidProduct = product;
            d.dwDevType = type;
            // snprintf cuts a long name to the fixed field and still ends it with a zero.
            std::snprintf(d.tszInstanceName, sizeof(d.tszInstanceName), "%s", name.c_str());
            std::snprintf(d.tszProductName, sizeof(d.tszProductName), "%s", productName.c_str());
            list.push_back(d);
        };
        if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_POINTER)
            add(GUID_SysMouse, GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse", "Mouse");
        if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_KEYBOARD)
            add(GUID_SysKeyboard, GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard", "Keyboard");
        if (devClass == DI8DEVCLASS_ALL || devClass == DI8DEVCLASS_GAMECTRL)
            for (const JoystickInfo& info : source_->joysticks())
                add(joystickInstanceGuid(info), joystickProductGuid(info), DI8DEVTYPE_JOYSTICK, info.name,
                    info.product);
        for (const DIDEVICEINSTANCEA& d : list)
            if (callback(&d, ref) == DIENUM_STOP) break;
        // A callback that stops the enumeration early is not an error.
        return DI_OK;
    }

private:
    ~DirectInput() override { source_->objectAlive(false); }

    std::shared_ptr<Source> source_;
    ULONG refs_ = 1;
};

} // namespace

// The reference stays valid for the whole run, but its contents restart when another device of
// that kind is created.
null::InputDeviceRecord& deviceRecord(InputDevice device) { return g_records[static_cast<size_t>(device)]; }

} // namespace plat::input

// Demands the exact version, the one supported interface and no outer object before it touches a
// backend. After the first check, *out is null on any failure.
HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID riid, LPVOID* out, LPUNKNOWN outer) {
    using namespace plat::input;
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version > DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (version < DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (std::memcmp(&riid, &IID_IDirectInput8, sizeof(GUID)) != 0) return DIERR_NOINTERFACE;
    if (outer) return DIERR_INVALIDPARAM;
    std::shared_ptr<Source> source =
        plat::currentBackend() == plat::Backend::Null ? nullSource() : sdlSource();
    // A backend that yields no source ends the call here, before anything is dereferenced.
    if (!source) return DIERR_GENERIC;
    if (HRESULT hr = source->injectedCreate(); FAILED(hr)) return hr;
    *out = static_cast<IDirectInput8A*>(new DirectInput(std::move(source)));
    return DI_OK;
}

// Moves the cursor to an absolute position. Calls without both move flags do nothing, and any
// button flags sent along are not acted on.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, ULONG_PTR) {
    constexpr DWORD kAbsoluteMove = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if ((flags & kAbsoluteMove) != kAbsoluteMove) return;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Without a positive size the clamp below would get an upper bound under its lower one.
    if (width <= 0 || height <= 0) return;
    // 0..65535 spans the screen; rounding undoes the caller's truncation.
    auto pixel = [](DWORD v, int size) {
        // On a 640-pixel screen, pixel 320 scales to 32767.5 and arrives truncated as 32767. That
        // maps back to 319.995, which rounds to 320.
        long p = std::lround(double(std::min<DWORD>(v, 65535)) * size / 65535.0);
        // 65535 maps to the full size, one past the last pixel, so 640 becomes 639.
        return static_cast<int>(std::clamp<long>(p, 0, size - 1));
    };
    const int x = pixel(dx, width), y = pixel(dy, height);
    // The null backend gets the unscaled coordinates along with the pixel, while SDL needs just
    // the pixel.
    if (plat::currentBackend() == plat::Backend::Null)
        plat::input::placeCursorNull(dx, dy, x, y);
    else
        plat::input::placeCursorSdl(x, y);
}
