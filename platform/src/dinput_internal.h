// What the DirectInput layer needs of a backend: the keyboard, mouse and
// controller states, the window's input focus and the system cursor. The layer
// itself (dinput.cpp) gives them DirectInput's rules: cooperative levels,
// acquisition, data formats, axis ranges and dead zones.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"

namespace plat::input {

using null::InputCall;
using null::InputDevice;

struct JoystickInfo {
    uint32_t id; // unique while the program runs
    std::string name;
    std::string product;
    uint8_t productGuid[16];
};

// A controller's state as its driver reports it.
struct JoystickRaw {
    int axes[8];    // -32768..32767: x, y, z, rx, ry, rz, slider 0, slider 1
    DWORD pov[4];   // hundredths of a degree clockwise from north; 0xFFFFFFFF centred
    BYTE buttons[32];
};

// Presses seen since the last read. A button that went down and up again between
// two reads (a quick click) still reads as down in the next read, and as it
// really is in the read after.
template <size_t N>
class PressLatch {
public:
    void press(size_t index) {
        if (index < N) pressed_[index] = true;
    }
    // Marks the latched entries of states down and forgets them.
    void apply(BYTE* states) {
        for (size_t i = 0; i < N; ++i)
            if (pressed_[i]) states[i] = 0x80;
        pressed_.fill(false);
    }
    void clear() { pressed_.fill(false); }

private:
    std::array<bool, N> pressed_{};
};

// The keyboard as its reads show it, replayed from the key events in their order.
// A read shows the keys as they were right after its presses: no key goes up
// after a press inside one read, and a tap (a key already up again) does not show
// beside another new press or right after its own release. What waits shows in
// the next read. So a tap between two reads reads down once, Shift and a letter
// tapped together read as Shift and then the capital, and letters typed faster
// than the frames come one a read; keys pressed together and held still show
// together.
class KeyEvents {
public:
    void push(uint8_t dik, bool down);
    // The keys the next read shows, as DirectInput state bytes.
    void read(BYTE keys[256]);

private:
    struct Event {
        uint8_t key;
        bool down;
    };
    // Whether the next event of this key after the first waiting one is its release.
    bool releaseWaits(uint8_t dik) const;
    // Past this many waiting events the oldest are taken at once.
    static constexpr size_t kMaxWaiting = 64;
    std::deque<Event> waiting_;
    std::bitset<256> shown_;
};

class Source {
public:
    virtual ~Source() = default;

    // Whether the window has the input focus now.
    virtual bool hasFocus(HWND window) = 0;
    // Goes up every time the focus goes away (or the devices were taken away).
    virtual uint32_t focusLosses() = 0;

    // Key reads come from the key events (KeyEvents), mouse and controller button
    // reads include the presses latched since the last read (PressLatch).
    virtual void readKeyboard(BYTE keys[256]) = 0;
    // Starts (discarding what moved before) or ends counting the mouse's movement;
    // an exclusive mouse hides the system cursor and holds the pointer.
    virtual void captureMouse(HWND window, bool exclusive, bool on) = 0;
    // Movement since the last read or the start of the counting, and the buttons.
    virtual void readMouse(DIMOUSESTATE& state) = 0;

    // Attached controllers, in order.
    virtual std::vector<JoystickInfo> joysticks() = 0;
    virtual bool openJoystick(uint32_t id) = 0;
    virtual void closeJoystick(uint32_t id) = 0;
    virtual void pollJoysticks() = 0;
    // False when the controller is no longer attached.
    virtual bool readJoystick(uint32_t id, JoystickRaw& raw) = 0;

    // Failures the null backend was told to give; DI_OK otherwise.
    virtual HRESULT injected(InputDevice, InputCall) { return DI_OK; }
    virtual HRESULT injectedCreate() { return DI_OK; }
    virtual HRESULT injectedEnumDevices() { return DI_OK; }
    virtual void objectAlive(bool) {}
};

// The source of the selected backend for a new DirectInput object.
std::shared_ptr<Source> nullSource();
std::shared_ptr<Source> sdlSource();

// Puts the system cursor at a screen pixel.
void placeCursorNull(DWORD dx, DWORD dy, int x, int y);
void placeCursorSdl(int x, int y);

// The records of the null backend's inspection, kept by the layer for both backends.
null::InputDeviceRecord& deviceRecord(InputDevice device);

} // namespace plat::input
