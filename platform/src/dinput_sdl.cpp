// The real input backend: keyboard, mouse and game controllers through SDL.
// Keys come from the key events through the one SDL scancode table; mouse
// movement is SDL's relative motion (raw counts, no desktop acceleration), summed
// from the events; button presses are latched from the events, so a tap between
// two reads is not lost.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "dinput_internal.h"
#include "qelplat/dik_table.h"
#include "window_internal.h"

namespace plat::input {
namespace {

// Feeds the DirectInput layer from SDL along two paths. Events reaching SdlSource::observe sum up
// mouse movement, latch presses, queue keys and count focus losses; the read methods ask SDL for
// the held buttons, axes and hats, then lay the latched presses over them. The source registers
// its observer when built and removes it when destroyed, so its address must not change in
// between. The helpers here turn SDL's hat and button codes into DirectInput's angles and button
// order.
DWORD povOfHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFFu;
    }
}

// DirectInput's button order: left, right, middle, fourth; -1 for the others.
int buttonIndex(Uint8 button) {
    // SDL numbers the middle button 2 and the right one 3, so subtracting one from the code would
    // swap them.
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return -1;
    }
}

class SdlSource final : public Source {
public:
    SdlSource() {
        // Started once and kept: its device drivers are loaded for the whole run.
        static const bool joystickStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        // The static runs once per program, so a later source reuses the first result, and a
        // failed start is not tried again: joysticks() then lists nothing.
        joystickReady_ = joystickStarted;
        addEventObserver(&SdlSource::observe, this);
    }

    ~SdlSource() override {
        // The observer holds a raw pointer to this object, so it has to go before the members do.
        removeEventObserver(&SdlSource::observe, this);
        // Relative mode belongs to SDL as a whole, not to this object, and would outlive it with
        // the cursor still hidden.
        if (mouseCounting_ && exclusive_) SDL_SetRelativeMouseMode(SDL_FALSE);
        for (auto& [id, joystick] : open_) SDL_JoystickClose(joystick);
    }

    bool hasFocus(HWND window) override {
        SDL_Window* sdl = sdlWindowOf(window);
        if (!sdl) return false;
        if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS) return true;
        // A display without a desktop never hands out the focus, and nothing can take it.
        return isHeadlessVideoDriver(SDL_GetCurrentVideoDriver());
    }

    uint32_t focusLosses() override { return focusLosses_; }

    void readKeyboard(BYTE keys[256]) override { keys_.read(keys); }

    void captureMouse(HWND, bool exclusive, bool on) override {
        // Cleared before the early return below, so a repeated start also discards what moved so
        // far.
        dx_ = dy_ = dz_ = 0;
        buttonPresses_.clear();
        // While counting, a second start with another exclusive value changes nothing; the mode
        // switches only through a stop and a new start.
        if (on == mouseCounting_) return;
        mouseCounting_ = on;
        // Remembered for the stop, which undoes the mode the start chose whatever exclusive value
        // it is passed.
        if (on) exclusive_ = exclusive;
        // An exclusive mouse hides the cursor and keeps it in the window.
        if (exclusive_) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    }

    void readMouse(DIMOUSESTATE& state) override {
        state.lX = dx_;
        state.lY = dy_;
        state.lZ = dz_;
        dx_ = dy_ = dz_ = 0;
        // Gives only the buttons held now. A click that began and ended since the last read is
        // missing from this mask and comes from the latch below.
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        static constexpr Uint32 kMasks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                             SDL_BUTTON_X1MASK};
        for (int i = 0; i < 4; ++i) state.rgbButtons[i] = (buttons & kMasks[i]) ? 0x80 : 0;
        buttonPresses_.apply(state.rgbButtons);
    }

    std::vector<JoystickInfo> joysticks() override {
        std::vector<JoystickInfo> list;
        if (!joystickReady_) return list;
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            // The index i shifts as controllers come and go, so the instance id is what the layer
            // gets to keep. SDL answers -1 when the index is no longer valid.
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            if (id < 0) continue;
            const char* name = SDL_JoystickNameForIndex(i);
            JoystickInfo info{static_cast<uint32_t>(id), name ? name : "", name ? name : "", {}};
            const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
            static_assert(sizeof(guid.data) == sizeof(info.productGuid));
            std::memcpy(info.productGuid, guid.data, sizeof(info.productGuid));
            list.push_back(info);
        }
        return list;
    }

    bool openJoystick(uint32_t id) override {
        // Opens are not counted: opening twice keeps one handle, and a single closeJoystick closes
        // it.
        if (open_.count(id)) return true;
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            // SDL opens by device index, so the id is first looked up among the controllers
            // attached now.
            if (static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(i)) != id) continue;
            SDL_Joystick* joystick = SDL_JoystickOpen(i);
            if (!joystick) return false;
            open_[id] = joystick;
            return true;
        }
        return false;
    }

    void closeJoystick(uint32_t id) override {
        auto it = open_.find(id);
        if (it == open_.end()) return;
        SDL_JoystickClose(it->second);
        open_.erase(it);
        // Drops presses not yet read, so they cannot show up after the controller is opened again.
        joystickPresses_.erase(id);
    }

    void pollJoysticks() override { SDL_JoystickUpdate(); }

    bool readJoystick(uint32_t id, JoystickRaw& raw) override {
        auto it = open_.find(id);
        if (it == open_.end() || !SDL_JoystickGetAttached(it->second)) return false;
        SDL_Joystick* joystick = it->second;
        // Axes and buttons the controller lacks stay at 0, which reads as centred and up.
        raw = JoystickRaw{};
        const int axes = std::min(SDL_JoystickNumAxes(joystick), 8);
        for (int a = 0; a < axes; ++a) raw.axes[a] = SDL_JoystickGetAxis(joystick, a);
        const int hats = SDL_JoystickNumHats(joystick);
        // A missing hat must be set to centred, because 0 would read as pushed north.
        for (int h = 0; h < 4; ++h) raw.pov[h] = h < hats ? povOfHat(SDL_JoystickGetHat(joystick, h)) : 0xFFFFFFFFu;
        const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
        for (int b = 0; b < buttons; ++b) raw.buttons[b] = SDL_JoystickGetButton(joystick, b) ? 0x80 : 0;
        joystickPresses_[id].apply(raw.buttons);
        return true;
    }

private:
    static void observe(const SDL_Event& e, void* user) {
        auto* self = static_cast<SdlSource*>(user);
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ++self->focusLosses_;
            return;
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches; these are left out of the movement.
            if (!self->mouseCounting_ || e.motion.which == SDL_TOUCH_MOUSEID) return;
            self->dx_ += e.motion.xrel;
            self->dy_ += e.motion.yrel;
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat sends more key-down events for a held key; queued, they would look like
            // new presses.
            if (e.key.repeat) return;
            const uint8_t dik = dikFromSdlScancode(e.key.keysym.scancode);
            if (!dik) return;
            self->keys_.push(dik, e.type == SDL_KEYDOWN);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (int index = buttonIndex(e.button.button); index >= 0) self->buttonPresses_.press(index);
            return;
        case SDL_JOYBUTTONDOWN: {
            const auto id = static_cast<uint32_t>(e.jbutton.which);
            // The check keeps the map from gaining entries for controllers that are not open.
            // Button numbers from 32 up are ignored by the latch.
            if (self->open_.count(id)) self->joystickPresses_[id].press(e.jbutton.button);
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (!self->mouseCounting_ || e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // A flipped wheel reports its direction reversed, so the sign is turned back: y = -2
            // becomes 2 notches and adds 240.
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            self->dz_ += notches * 120;
            return;
        }
        default:
            return;
        }
    }

    bool joystickReady_ = false;
    uint32_t focusLosses_ = 0;
    bool mouseCounting_ = false;
    bool exclusive_ = false;
    LONG dx_ = 0, dy_ = 0, dz_ = 0;
    // Owns the open handles: each is closed by closeJoystick or by the destructor.
    std::map<uint32_t, SDL_Joystick*> open_;
    KeyEvents keys_;
    PressLatch<4> buttonPresses_;
    std::map<uint32_t, PressLatch<32>> joystickPresses_;
};

} // namespace

// Each call builds a separate source with its own latches, key queue and loss count, so one
// source's reads do not use up another's presses.
std::shared_ptr<Source> sdlSource() { return std::make_shared<SdlSource>(); }

void placeCursorSdl(int x, int y) { SDL_WarpMouseGlobal(x, y); }

} // namespace plat::input
