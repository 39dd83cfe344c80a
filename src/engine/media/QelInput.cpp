#include "engine/media/QelInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/ErrorManager.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/D3DCheck.h"
#include "engine/media/QelGraphics.h"
#include "qelplat/winuser.h"

QEL_IMPLEMENT_CLASS(QelInput)

namespace {

// A DirectInput call the program cannot run without, in the statement form. The
// lines are fixed: the messages are known by them.
#define QEL_DI_CHECK(call, function, line)                                                           \
    do {                                                                                             \
        const HRESULT hr_ = (call);                                                                  \
        if (FAILED(hr_)) qelDirect3DFailed(hr_, #call, (function), __FILE__, (line));                \
    } while (0)

constexpr const char* kConstructor = "QelInput::QelInput";

DIPROPRANGE axisRange(DWORD axis) {
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = axis;
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -QelInput::kJoystickRange;
    range.lMax = QelInput::kJoystickRange;
    return range;
}

DIPROPDWORD axisDeadZone(DWORD axis, DWORD deadZone) {
    DIPROPDWORD property{};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = axis;
    property.diph.dwHow = DIPH_BYOFFSET;
    property.dwData = deadZone;
    return property;
}

} // namespace

QelInput::QelInput() {
    QEL_LOG("Starting...");
    Qel* qel = theQel;

    MemoryIniFile& config = *qel->config;
    const std::string& section = staticClass()->name;
    bTrackKeyboard = config.readBool(section, "bTrackKeyboard", true);
    bTrackMouse = config.readBool(section, "bTrackMouse", true);
    bTrackJoystick = config.readBool(section, "bTrackJoystick", true);
    bSwapMouseButtons = config.readBool(section, "bSwapMouseButtons", false);
    double joystickDeadZone = config.readDouble(section, "joystickDeadZone", 0.2);
    repeatRate = config.readDouble(section, "repeatRate", 0.1);
    repeatDelay = config.readDouble(section, "repeatDelay", 0.25);
    // A fraction of the range; anything else in the file would not convert.
    if (!(joystickDeadZone >= 0.0)) joystickDeadZone = 0.0;
    joystickDeadZone = std::min(joystickDeadZone, 1.0);

    QEL_DI_CHECK(DirectInput8Create(qel->hAppInstance, DIRECTINPUT_VERSION,
                                    IID_IDirectInput8, (LPVOID*)&dxInput, NULL),
                 kConstructor, 52);

    // The devices are acquired by their first read in update, which fails for want of it.
    if (bTrackKeyboard) {
        QEL_LOG("Grabbing keyboard.");
        QEL_DI_CHECK(dxInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, NULL), kConstructor, 59);
        QEL_DI_CHECK(keyboardDevice->SetCooperativeLevel(qel->hWindowHandle,
                                                         DISCL_FOREGROUND | DISCL_NONEXCLUSIVE),
                     kConstructor, 61);
        QEL_DI_CHECK(keyboardDevice->SetDataFormat(&c_dfDIKeyboard), kConstructor, 62);
    }

    if (bTrackMouse) {
        QEL_LOG("Grabbing mouse.");
        QEL_DI_CHECK(dxInput->CreateDevice(GUID_SysMouse, &mouseDevice, NULL), kConstructor, 69);
        QEL_DI_CHECK(mouseDevice->SetCooperativeLevel(qel->hWindowHandle,
                                                      DISCL_FOREGROUND | DISCL_EXCLUSIVE),
                     kConstructor, 72);
        QEL_DI_CHECK(mouseDevice->SetDataFormat(&c_dfDIMouse), kConstructor, 73);
    }

    if (bTrackJoystick) setUpJoystick(static_cast<DWORD>(joystickDeadZone * 10000.0));

    QEL_LOG("Started.");
}

void QelInput::setUpJoystick(DWORD deadZone) {
    Qel* qel = theQel;
    QEL_DI_CHECK(dxInput->EnumDevices(DI8DEVCLASS_GAMECTRL, QelInput::enumerateCallback,
                                      this, DIEDFL_ATTACHEDONLY),
                 kConstructor, 80);
    if (!joystickDevice) {
        qelLogLine(kConstructor, "Did not find any joysticks.");
        return;
    }
    qelLogLine(kConstructor, "Grabbing joystick.");
    QEL_DI_CHECK(joystickDevice->SetCooperativeLevel(qel->hWindowHandle,
                                                     DISCL_FOREGROUND | DISCL_NONEXCLUSIVE),
                 kConstructor, 89);
    QEL_DI_CHECK(joystickDevice->SetDataFormat(&c_dfDIJoystick), kConstructor, 90);

    // Each property is tried even when one before it failed, so the log names all.
    struct Step {
        const GUID* property;
        const DIPROPHEADER* header;
        const char* failure;
    };
    const DIPROPRANGE rangeX = axisRange(DIJOFS_X), rangeY = axisRange(DIJOFS_Y);
    const DIPROPDWORD deadZoneX = axisDeadZone(DIJOFS_X, deadZone), deadZoneY = axisDeadZone(DIJOFS_Y, deadZone);
    const Step steps[] = {{&DIPROP_RANGE, &rangeX.diph, "Error: Can't set range X."},
                          {&DIPROP_RANGE, &rangeY.diph, "Error: Can't set range Y."},
                          {&DIPROP_DEADZONE, &deadZoneX.diph, "Error: Can't set deadzone X."},
                          {&DIPROP_DEADZONE, &deadZoneY.diph, "Error: Can't set deadzone Y."}};
    bool failed = false;
    for (const Step& step : steps) {
        if (SUCCEEDED(joystickDevice->SetProperty(*step.property, step.header))) continue;
        qelLogLine(kConstructor, step.failure);
        failed = true;
    }
    if (failed) {
        qelLogLine(kConstructor, "Joystick initialization failed. Removing joystick...");
        joystickDevice->Release();
        joystickDevice = nullptr;
    }
}

BOOL QelInput::enumerateCallback(LPCDIDEVICEINSTANCEA devInstance, LPVOID ref) {
    QelInput* u = static_cast<QelInput*>(ref);
    QEL_DI_CHECK(u->dxInput->CreateDevice( devInstance->guidInstance, &u->joystickDevice, NULL ),
                 QEL_FUNC, 335);
    QEL_LOG("Using joystick: %s (%s)", devInstance->tszInstanceName, devInstance->tszProductName);
    return DIENUM_STOP;
}

QelInput::~QelInput() {
    if (!dxInput) return;
    for (IDirectInputDevice8** device : {&keyboardDevice, &mouseDevice, &joystickDevice}) {
        if (!*device) continue;
        (*device)->Unacquire();
        (*device)->Release();
        *device = nullptr;
    }
    dxInput->Release();
    dxInput = nullptr;
}

void QelInput::resetPointer() {
    const QelGraphics* graphics = theQel->graphics;
    const int32_t width = graphics ? graphics->fovWidth : 0;
    const int32_t height = graphics ? graphics->fovHeight : 0;
    pointerPosition = D3DXVECTOR3(float(width / 2), float(height / 2), 0.0f);
    pointerMin = {0.0f, 0.0f};
    pointerMax = {float(width), float(height)};
}

// ---------------------------------------------------------------------------
// The frame's read

void QelInput::update() {
    // Reloaded only on the frame after it ran out: the overshoot is dropped.
    if (repeatTimer <= 0) repeatTimer = repeatRate;
    repeatTimer -= theQel->getDelta();

    // Every code's edge is judged against the last frame, whichever devices are read.
    std::memcpy(previousKeyState, keyState, sizeof(keyState));
    if (bTrackKeyboard && keyboardDevice) updateKeyboard();
    if (bTrackMouse && mouseDevice && bMouseAcquired) updateMouse();
    if (bTrackJoystick && joystickDevice) updateJoystick();
}

void QelInput::updateKeyboard() {
    // A failed read leaves the bytes as they were.
    if (keyboardDevice->GetDeviceState(256, keyState) != DI_OK) keyboardDevice->Acquire();

    const bool shift = isDown(DIK_LSHIFT) || isDown(DIK_RSHIFT);
    const bool ctrl = isDown(DIK_LCONTROL) || isDown(DIK_RCONTROL);
    const bool alt = isDown(DIK_LMENU) || isDown(DIK_RMENU);
    if (ctrl && alt)
        modifierCode = 4;
    else if (ctrl && shift)
        modifierCode = 5;
    else if (ctrl)
        modifierCode = 2;
    else if (alt && shift)
        modifierCode = 6;
    else if (alt)
        modifierCode = 3;
    else if (shift)
        modifierCode = 1;
    else
        modifierCode = 0;
}

void QelInput::updateMouse() {
    previousMouseState = mouseState;
    if (mouseDevice->GetDeviceState(sizeof(DIMOUSESTATE), &mouseState) == DI_OK) {
        if (bSwapMouseButtons) std::swap(mouseState.rgbButtons[0], mouseState.rgbButtons[1]);
    } else {
        // The buttons keep their state; the last movement must not be applied again
        // on every frame the mouse is away.
        mouseState.lX = mouseState.lY = mouseState.lZ = 0;
        mouseDevice->Acquire();
    }

    const float s = float(mouseSensitivity);
    const float h = float(theQel->hardwareMouseScaling);
    pointerDelta = D3DXVECTOR3(float(mouseState.lX) * s, -float(mouseState.lY) * s, float(mouseState.lZ) * s) * h;
    pointerPosition += pointerDelta;

    const QelGraphics* graphics = theQel->graphics;
    const bool outside = pointerPosition.x < pointerMin.x || pointerPosition.x > pointerMax.x ||
                         pointerPosition.y < pointerMin.y || pointerPosition.y > pointerMax.y;
    // Before the clamp, so the system cursor shows where the pointer crossed the edge.
    if (graphics && !graphics->bFullScreen && bReleaseMouseAtEdges && outside)
        setMouseAcquired(false, D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    pointerPosition.x = std::clamp(pointerPosition.x, pointerMin.x, std::max(pointerMin.x, pointerMax.x));
    pointerPosition.y = std::clamp(pointerPosition.y, pointerMin.y, std::max(pointerMin.y, pointerMax.y));

    if (bMouseAsCodes) setMouseCodes();
}

void QelInput::setMouseCodes() {
    const float dx = pointerDelta.x, dy = pointerDelta.y;
    // Two overlapping cones: a diagonal sets one vertical and one horizontal code.
    keyState[kMouseUp] = dy > 0.4f * std::fabs(dx) ? 0x80 : 0;
    keyState[kMouseDown] = -dy > 0.4f * std::fabs(dx) ? 0x80 : 0;
    keyState[kMouseLeft] = -dx * 2.4f > std::fabs(dy) ? 0x80 : 0;
    keyState[kMouseRight] = dx * 2.4f > std::fabs(dy) ? 0x80 : 0;
    for (int i = 0; i < 4; ++i) keyState[kMouseButton0 + i] = mouseState.rgbButtons[i];
}

void QelInput::updateJoystick() {
    previousJoystickState = joystickState;
    joystickDevice->Poll();
    if (joystickDevice->GetDeviceState(sizeof(DIJOYSTATE), &joystickState) != DI_OK) joystickDevice->Acquire();

    // The dead zone is the device's: any value off the centre is a direction.
    keyState[kJoyUp] = joystickState.lY < 0 ? 0x80 : 0;
    keyState[kJoyDown] = joystickState.lY > 0 ? 0x80 : 0;
    keyState[kJoyLeft] = joystickState.lX < 0 ? 0x80 : 0;
    keyState[kJoyRight] = joystickState.lX > 0 ? 0x80 : 0;
    std::memcpy(keyState + kJoyButton0, joystickState.rgbButtons, sizeof(joystickState.rgbButtons));
}

// ---------------------------------------------------------------------------
// Queries

bool QelInput::isKeyPressed(int code) const {
    if (code < 0 || code >= kCodeCount) return false;
    return (keyState[code] & 0x80) && !(previousKeyState[code] & 0x80);
}

bool QelInput::isKeyReleased(int code) const {
    if (code < 0 || code >= kCodeCount) return false;
    return !(keyState[code] & 0x80) && (previousKeyState[code] & 0x80);
}

// Shift, Ctrl and Alt go down a moment before the key they modify; when both land in
// one frame (a quick typist, an on-screen keyboard) the key is what was meant.
static bool isModifierKey(int code) {
    switch (code) {
    case DIK_LSHIFT: case DIK_RSHIFT: case DIK_LCONTROL: case DIK_RCONTROL: case DIK_LMENU: case DIK_RMENU:
        return true;
    default:
        return false;
    }
}

int QelInput::getPressedKey() const {
    int modifier = 0;
    for (int code = 0; code < kCodeCount; ++code) {
        if (!isKeyPressed(code)) continue;
        if (!isModifierKey(code)) return code;
        if (!modifier) modifier = code;
    }
    return modifier;
}

int QelInput::getPressedKeyRepeated() {
    if (int code = getPressedKey()) {
        repeatKey = code;
        repeatTimer = repeatDelay;
        return code;
    }
    if (repeatKey > 0 && repeatKey < kCodeCount && isDown(repeatKey) && repeatTimer <= 0) return repeatKey;
    return 0;
}

char QelInput::keyToAscii(int code) const {
    if (code <= 0 || code >= 256) return 0;
    const UINT virtualKey = MapVirtualKeyA(static_cast<UINT>(code), MAPVK_VSC_TO_VK);
    // Only Shift counts: Caps Lock and the other modifiers are left out.
    BYTE state[256] = {};
    if (isDown(DIK_LSHIFT) || isDown(DIK_RSHIFT)) state[VK_SHIFT] = 0xFF;
    WORD out = 0;
    if (ToAscii(virtualKey, 0, state, &out, 0) >= 1) return static_cast<char>(out & 0xFF);
    return 0;
}

bool QelInput::isMouseButtonPressed() const {
    for (int i = 0; i < 4; ++i)
        if ((mouseState.rgbButtons[i] & 0x80) && !(previousMouseState.rgbButtons[i] & 0x80)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Holding and releasing the mouse

void QelInput::setMouseAcquired(bool acquire, const D3DXVECTOR3& position) {
    if (!mouseDevice) return;
    const QelGraphics* graphics = theQel->graphics;
    if (acquire) {
        if (bMouseAcquired) return;
        mouseDevice->Acquire();
        bMouseAcquired = true;
        pointerDelta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (position == D3DXVECTOR3(0.0f, 0.0f, 0.0f)) return;
        if (!graphics || graphics->screenWidth <= 0 || graphics->screenHeight <= 0) return;
        // Client pixels (y down) to field units (y up).
        const float x = position.x * float(graphics->fovWidth) / float(graphics->screenWidth);
        const float y = (float(graphics->screenHeight) - position.y) * float(graphics->fovHeight) /
                        float(graphics->screenHeight);
        pointerPosition = D3DXVECTOR3(float(int(x)), float(int(y)), 0.0f);
        return;
    }
    if (!bMouseAcquired) return;
    mouseDevice->Unacquire();
    bMouseAcquired = false;
    pointerDelta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    placeSystemCursor();
}

void QelInput::placeSystemCursor() const {
    const QelGraphics* graphics = theQel->graphics;
    if (!graphics || graphics->fovWidth <= 0 || graphics->fovHeight <= 0) return;
    RECT window;
    if (!GetWindowRect(theQel->hWindowHandle, &window)) return;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (screenWidth <= 0 || screenHeight <= 0) return;

    const float windowX = float(graphics->screenWidth) / float(graphics->fovWidth) * pointerPosition.x;
    const float windowY = float(graphics->screenHeight) / float(graphics->fovHeight) * pointerPosition.y;
    // The client area starts a fixed frame inside the window rectangle; window y
    // counts up from the client area's bottom edge.
    const double x = double(window.left) + GetSystemMetrics(SM_CXFIXEDFRAME) + windowX;
    const double y = double(window.bottom) - GetSystemMetrics(SM_CYFIXEDFRAME) - windowY;
    auto normalised = [](double v, int size) {
        return static_cast<DWORD>(std::clamp(std::trunc(v * 65535.0 / size), 0.0, 65535.0));
    };
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, normalised(x, screenWidth), normalised(y, screenHeight),
                0, 0);
}
