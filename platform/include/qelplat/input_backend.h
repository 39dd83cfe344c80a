// Controls of the null input backend for tests: keys, mouse movement and buttons,
// game controllers, the window's input focus, a lost acquisition, failing calls,
// and what the program asked of the devices and of the system cursor.
#pragma once

#include <string>

#include "qelplat/dinput.h"

namespace plat::null {

// No key or button down, no movement, no controller, the window focused, every
// call succeeding, nothing recorded.
void resetInput();

// A key of the keyboard (a DIK_ code) goes down or up. As with the real devices,
// a key or button that went down since the last read reads as down in that read
// even when it is up again by then.
void setKey(int dik, bool down);
// Mouse movement in counts: x to the right, y towards the user, the wheel 120 a
// notch away from the user. Movement adds up until the next read of an acquired
// mouse; movement while it is not acquired is lost.
void moveMouse(int dx, int dy, int wheel = 0);
void setMouseButton(int button, bool down); // 0 left, 1 right, 2 middle, 3 fourth

// Attaches a game controller (listed after those already attached) with its axes
// at rest; returns its number for the calls below.
int attachJoystick(const std::string& instanceName, const std::string& productName);
// Unplugs it: a device open on it loses its acquisition and cannot get it back.
void detachJoystick(int joystick);
// An axis as the driver reports it, -32768..32767 (0 x, 1 y, 2 z, 3-5 rotations,
// 6-7 sliders); the device scales it to its range and dead zone.
void setJoystickAxis(int joystick, int axis, int value);
void setJoystickButton(int joystick, int button, bool down);

// The window's input focus: foreground devices are acquired only while it has it
// and lose the acquisition when it goes.
void setInputFocus(bool focused);
// Every acquired foreground device loses its acquisition, as when another program took the
// devices for a moment; the next read of each fails with DIERR_INPUTLOST.
void interruptInput();

enum class InputDevice { Keyboard, Mouse, Joystick };
enum class InputCall {
    Create,
    SetCooperativeLevel,
    SetDataFormat,
    SetRangeX,
    SetRangeY,
    SetDeadZoneX,
    SetDeadZoneY,
    Acquire,
    Poll,
    GetDeviceState
};
// The result of every later such call on such a device while set (DI_OK: the call
// works as usual). A failing call changes nothing.
void setInputResult(InputDevice device, InputCall call, HRESULT hr);
void setDirectInputCreateResult(HRESULT hr);
void setEnumDevicesResult(HRESULT hr);

// What the program did with the last device of a kind it created.
struct InputDeviceRecord {
    bool created = false;
    bool released = false; // its last reference is gone
    HWND window = nullptr;
    DWORD cooperativeFlags = 0;
    const DIDATAFORMAT* format = nullptr;
    bool acquired = false;
    int acquireCalls = 0; // successful ones
    LONG rangeMin[2] = {0, 0}; // x, y
    LONG rangeMax[2] = {65535, 65535};
    DWORD deadZone[2] = {0, 0};
};
InputDeviceRecord inputDevice(InputDevice device);
// Whether a DirectInput object is alive (created and not released).
bool directInputAlive();

// The last placement of the system cursor by mouse_event: the values passed and
// the screen pixel they name. False when there was none.
struct CursorPlacement {
    DWORD dx;
    DWORD dy;
    int x;
    int y;
};
bool lastCursorPlacement(CursorPlacement* placement);

} // namespace plat::null
