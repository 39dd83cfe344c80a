// The engine's one input object: keyboard, mouse and the first game controller
// read once a frame into 312 input codes (this frame's and the previous frame's
// state byte each), the mouse pointer in field units, modifiers, key repeat,
// key names and the character a key types.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/RuntimeClass.h"
#include "qelplat/d3dx8.h"
#include "qelplat/dinput.h"

class QelInput {
    QEL_DECLARE_ROOT_CLASS(QelInput)
public:
    // The input codes: 0 none, 1-255 keyboard scan codes (DIK_ codes), then these.
    static constexpr int kCodeCount = 312;
    static constexpr int kJoyUp = 256;
    static constexpr int kJoyDown = 257;
    static constexpr int kJoyLeft = 258;
    static constexpr int kJoyRight = 259;
    static constexpr int kJoyButton0 = 272; // to 303
    static constexpr int kMouseUp = 304;    // the pointer moves up (the mouse away from the user)
    static constexpr int kMouseDown = 305;
    static constexpr int kMouseLeft = 306;
    static constexpr int kMouseRight = 307;
    static constexpr int kMouseButton0 = 308; // to 311

    // The range the controller's x and y axes are scaled to.
    static constexpr LONG kJoystickRange = 1000;

    struct Point2 {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Reads the [QelInput] keys and sets up the devices; every DirectInput failure
    // but a controller's properties is fatal. Nothing is acquired yet.
    QelInput();
    // Unacquires and releases the devices and DirectInput.
    virtual ~QelInput();
    QelInput(const QelInput&) = delete;
    QelInput& operator=(const QelInput&) = delete;

    // The pointer to the centre of the field and its bounds to the field (needs the
    // graphics).
    void resetPointer();
    // One frame's read of every tracked device, on every ticking frame.
    void update();

    // The code went down this frame.
    bool isKeyPressed(int code) const;
    // The code came up this frame.
    bool isKeyReleased(int code) const;
    // The lowest code that went down this frame, or 0; Shift, Ctrl and Alt only when
    // no other key went down with them.
    int getPressedKey() const;
    // As getPressedKey, and while that key stays down it comes again after
    // repeatDelay and then every repeatRate.
    int getPressedKeyRepeated();
    // The character a keyboard code types with the Shift keys as they are, or 0.
    char keyToAscii(int code) const;
    // One of the four mouse buttons went down this frame.
    bool isMouseButtonPressed() const;
    // Takes the mouse from the desktop, the pointer going under a window position
    // (client pixels; the zero vector keeps it), or gives it back with the system
    // cursor put where the pointer is.
    void setMouseAcquired(bool acquire, const D3DXVECTOR3& position);

    // Enumeration of attached game controllers: opens the first and stops.
    static BOOL enumerateCallback(LPCDIDEVICEINSTANCEA devInstance, LPVOID ref);

    IDirectInput8* dxInput = nullptr;
    IDirectInputDevice8* keyboardDevice = nullptr;
    IDirectInputDevice8* mouseDevice = nullptr;
    IDirectInputDevice8* joystickDevice = nullptr;
    // 0 none, 1 Shift, 2 Ctrl, 3 Alt, 4 Ctrl+Alt, 5 Ctrl+Shift, 6 Alt+Shift.
    int32_t modifierCode = 0;
    std::string keyNames[kCodeCount];
    Point2 pointerMin;
    Point2 pointerMax;
    double mouseSensitivity = 1.0;
    // Field units, origin bottom-left, y up; z is the wheel and has no bounds.
    D3DXVECTOR3 pointerPosition;
    D3DXVECTOR3 pointerDelta;
    double repeatRate = 0.1;
    double repeatDelay = 0.25;
    bool bMouseAsCodes = false;
    bool bReleaseMouseAtEdges = false;
    bool bSwapMouseButtons = false;
    DIMOUSESTATE mouseState{};
    DIMOUSESTATE previousMouseState{};
    DIJOYSTATE joystickState{};
    DIJOYSTATE previousJoystickState{};
    bool bTrackKeyboard = true;
    bool bTrackMouse = true;
    bool bMouseAcquired = true;
    bool bTrackJoystick = true;
    uint8_t keyState[kCodeCount] = {};
    uint8_t previousKeyState[kCodeCount] = {};
    double repeatTimer = 0;
    int32_t repeatKey = 0;

private:
    void setUpJoystick(DWORD deadZone);
    void updateKeyboard();
    void updateMouse();
    void updateJoystick();
    void setMouseCodes();
    void placeSystemCursor() const;
    bool isDown(int code) const { return (keyState[code] & 0x80) != 0; }
};
