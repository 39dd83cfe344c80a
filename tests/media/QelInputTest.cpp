// The input object on the null input and graphics backends: start-up and its
// failures, key edges, key repeat and the debug time keys, modifiers, characters,
// the pointer (mapping, clamping, sensitivity, release at the edge and the click
// that takes the mouse back), mouse codes, the game controller and lost devices.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "media/GraphicsFixture.h"
#include "qelplat/backend.h"
#include "qelplat/input_backend.h"

namespace {

using plat::null::InputCall;
using plat::null::InputDevice;

// One frame lasts 0.015625 s. Tests that count frames against a time in seconds divide by this, so
// changing it changes their expected frame numbers.
constexpr double kFrame = 1.0 / 64; // exact in binary, so the repeat frames are exact too

// Fixture that builds the input object by hand on top of the graphics fixture. A test sets its
// configuration and attaches controllers first, then calls start() or startAndAcquire(). After
// that it changes the null devices and calls frame(), since new device state reaches the input
// object only through update().
class QelInputTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        // The null devices are process-wide state outside the fixture, so keys, controllers and
        // forced failures are cleared both before and after a test.
        plat::null::resetInput();
        GraphicsFixture::SetUp();
    }
    void TearDown() override {
        // The input object goes before the base class tears down the rest, and the root's pointer
        // to it is cleared so that nothing there is left dangling. Deleting null is harmless, so
        // this also serves tests that never called start() or deleted the object themselves.
        delete input;
        input = nullptr;
        qel().input = nullptr;
        GraphicsFixture::TearDown();
        plat::null::resetInput();
    }

    Qel& qel() { return *root.root; }

    // As the engine root does it: the input, the graphics, then the pointer reset.
    void start(bool fullScreen = true) {
        input = new QelInput;
        qel().input = input;
        // Set before the graphics start, so that the window mode is already in the configuration
        // when they come up.
        config().setBool("QelGraphics", "bFullScreen", fullScreen);
        GraphicsFixture::start();
        input->resetPointer();
    }

    // One ticking frame of the given length.
    void frame(double delta = kFrame) {
        // The old clock becomes the previous one before the clock moves on, so the frame delta
        // equals the length passed in. Both have to be set before update(), which works with the
        // time of the current frame.
        qel().timer.prevClock = qel().timer.clock;
        qel().timer.clock += delta;
        input->update();
    }

    // The first frame acquires the devices (their first read fails for want of it).
    void startAndAcquire(bool fullScreen = true) {
        start(fullScreen);
        frame();
        // This is the first frame whose reads succeed. It leaves real, empty records behind, so
        // the next frame of a test shows just the changes that the test made.
        frame();
    }

    // True when every line appears in the log, in this order.
    bool logHasInOrder(const std::vector<std::string>& lines) const {
        const std::string log = logText();
        size_t at = 0;
        for (const std::string& line : lines) {
            // The search goes on from the end of the previous match, so a line that appears too
            // early in the log does not count. Matching is by substring, which lets callers pass
            // only part of a line, and a single entry makes this a plain "is it in the log" check.
            at = log.find(line, at);
            if (at == std::string::npos)
                return false;
            at += line.size();
        }
        return true;
    }

    // Owned by the fixture and shared with the root through qel().input. A test that deletes it
    // early must set both pointers to null.
    QelInput* input = nullptr;
};

// --- Start-up -----------------------------------------------------------------

TEST_F(QelInputTest, StartsWithDefaultKeysAndUnacquiredDevices) {
    start();
    EXPECT_TRUE(logHasInOrder(
        {"QelInput::QelInput(): Starting...", "QelInput::QelInput(): Grabbing keyboard.",
         "QelInput::QelInput(): Grabbing mouse.", "QelInput::QelInput(): Did not find any joysticks.",
         "QelInput::QelInput(): Started."}));
    // The section is compared as one block, so the order of the keys, the CR LF line ends and the
    // eight decimals are all part of the expectation.
    EXPECT_NE(config().toText().find("[QelInput]\r\nbTrackKeyboard=Yes\r\nbTrackMouse=Yes\r\n"
                                     "bTrackJoystick=Yes\r\nbSwapMouseButtons=No\r\n"
                                     "joystickDeadZone=0.20000000\r\nrepeatRate=0.10000000\r\n"
                                     "repeatDelay=0.25000000\r\n"),
              std::string::npos)
        << config().toText();

    EXPECT_NE(input->keyboardDevice, nullptr);
    EXPECT_NE(input->mouseDevice, nullptr);
    EXPECT_EQ(input->joystickDevice, nullptr);
    plat::null::InputDeviceRecord keyboard = plat::null::inputDevice(InputDevice::Keyboard);
    plat::null::InputDeviceRecord mouse = plat::null::inputDevice(InputDevice::Mouse);
    EXPECT_EQ(keyboard.window, qel().hWindowHandle);
    EXPECT_EQ(keyboard.cooperativeFlags, DWORD(DISCL_FOREGROUND | DISCL_NONEXCLUSIVE));
    EXPECT_EQ(mouse.cooperativeFlags, DWORD(DISCL_FOREGROUND | DISCL_EXCLUSIVE));
    EXPECT_EQ(keyboard.format, &c_dfDIKeyboard);
    EXPECT_EQ(mouse.format, &c_dfDIMouse);
    // Construction creates and configures the devices but does not acquire them; that is left to
    // the first update().
    EXPECT_FALSE(keyboard.acquired);
    EXPECT_FALSE(mouse.acquired);
    EXPECT_TRUE(input->bMouseAcquired); // the program's view: the mouse is its own

    frame();
    EXPECT_TRUE(plat::null::inputDevice(InputDevice::Keyboard).acquired);
    EXPECT_TRUE(plat::null::inputDevice(InputDevice::Mouse).acquired);
}

// With all three settings off no device object exists, and both update() and setMouseAcquired()
// have to cope with null device pointers.
TEST_F(QelInputTest, UntrackedDevicesAreNeverCreated) {
    config().setBool("QelInput", "bTrackKeyboard", false);
    config().setBool("QelInput", "bTrackMouse", false);
    config().setBool("QelInput", "bTrackJoystick", false);
    // A controller is present on purpose: a null joystickDevice then comes from the setting and
    // not from a lack of hardware.
    plat::null::attachJoystick("Pad", "Pad");
    start();
    EXPECT_EQ(input->keyboardDevice, nullptr);
    EXPECT_EQ(input->mouseDevice, nullptr);
    EXPECT_EQ(input->joystickDevice, nullptr);
    EXPECT_FALSE(plat::null::inputDevice(InputDevice::Keyboard).created);
    // The message about finding none must be missing as well, because with tracking off no search
    // has taken place.
    EXPECT_FALSE(logHasInOrder({"Did not find any joysticks."}));
    plat::null::setKey(DIK_A, true);
    frame();
    EXPECT_EQ(input->keyState[DIK_A], 0);
    input->setMouseAcquired(false, D3DXVECTOR3(0, 0, 0)); // no mouse: nothing happens
    EXPECT_TRUE(input->bMouseAcquired);
}

TEST_F(QelInputTest, ControllerIsSetUpWithItsRangeAndDeadZone) {
    // The setting is a fraction of the axis range while DirectInput counts dead zones in
    // ten-thousandths, so 0.35 arrives at the device as 0.35 x 10000 = 3500.
    config().setDouble("QelInput", "joystickDeadZone", 0.35);
    plat::null::attachJoystick("Pad One", "Gamepad X");
    // Two controllers are attached to show that the first one found is used and the second is not
    // even mentioned in the log.
    plat::null::attachJoystick("Pad Two", "Gamepad Y");
    start();
    ASSERT_NE(input->joystickDevice, nullptr);
    EXPECT_TRUE(
        logHasInOrder({"QelInput::enumerateCallback(): Using joystick: Pad One (Gamepad X)",
                       "QelInput::QelInput(): Grabbing joystick.", "QelInput::QelInput(): Started."}));
    EXPECT_FALSE(logHasInOrder({"Pad Two"}));
    plat::null::InputDeviceRecord pad = plat::null::inputDevice(InputDevice::Joystick);
    EXPECT_EQ(pad.cooperativeFlags, DWORD(DISCL_FOREGROUND | DISCL_NONEXCLUSIVE));
    EXPECT_EQ(pad.format, &c_dfDIJoystick);
    // Axis 0 is X and axis 1 is Y. Each gets its range and its dead zone through a separate
    // property call, which is why four different calls can fail.
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_EQ(pad.rangeMin[axis], -1000);
        EXPECT_EQ(pad.rangeMax[axis], 1000);
        EXPECT_EQ(pad.deadZone[axis], 3500u);
    }
}

// One controller property call that is made to fail, and the error line expected in the log for
// it.
struct PropertyFailure {
    InputCall call;
    const char* line;
};

class ControllerPropertyFailureTest : public QelInputTest,
                                      public ::testing::WithParamInterface<PropertyFailure> {};

// A failed property call is not fatal, unlike the calls in the FatalCase table: the controller is
// released, its pointer goes back to null, and start-up still reaches its last log line.
TEST_P(ControllerPropertyFailureTest, DropsTheControllerAndGoesOn) {
    plat::null::attachJoystick("Pad", "Pad");
    plat::null::setInputResult(InputDevice::Joystick, GetParam().call, DIERR_INVALIDPARAM);
    start();
    EXPECT_EQ(input->joystickDevice, nullptr);
    EXPECT_TRUE(plat::null::inputDevice(InputDevice::Joystick).released);
    EXPECT_TRUE(logHasInOrder({"QelInput::QelInput(): Grabbing joystick.",
                               std::string("QelInput::QelInput(): ") + GetParam().line,
                               "QelInput::QelInput(): Joystick initialization failed. Removing joystick...",
                               "QelInput::QelInput(): Started."}));
    // The other three were still tried: only one error line.
    EXPECT_EQ(logText().find("Error: Can't set"), logText().rfind("Error: Can't set"));
    // An update after the controller was dropped must run with the null pointer and leave the
    // controller codes at 0.
    frame();
    EXPECT_EQ(input->keyState[QelInput::kJoyButton0], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControllerPropertyFailureTest,
    ::testing::Values(PropertyFailure{InputCall::SetRangeX, "Error: Can't set range X."},
                      PropertyFailure{InputCall::SetRangeY, "Error: Can't set range Y."},
                      PropertyFailure{InputCall::SetDeadZoneX, "Error: Can't set deadzone X."},
                      PropertyFailure{InputCall::SetDeadZoneY, "Error: Can't set deadzone Y."}));

// One call whose failure ends the program, with the text that the error report must then contain.
struct FatalCase {
    const char* what;
    InputDevice device;
    InputCall call; // Create with device Mouse and line 52 stands for DirectInput8Create
    const char* function;
    // The source text of the failing call as the report prints it, spacing included. Reformatting
    // that call in QelInput.cpp therefore breaks its row.
    const char* statement;
    // Line of the call in QelInput.cpp. Moving code there means updating this table and also the
    // comparisons with 52 and 80 in the test body, which use the line to choose what fails.
    int line;
};

// Puts a backslash before each regex metacharacter, so that a C++ statement matches literally:
// "(LPVOID*)&dxInput" becomes "\(LPVOID\*\)&dxInput".
std::string escapeRegex(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\.[]()*+?{}|^$").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FatalCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.what;
}

class QelInputFatalTest : public QelInputTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(QelInputFatalTest, FailedCallEndsTheProgramWithItsStatementAndLine) {
    const FatalCase& c = GetParam();
    // Without an attached controller the enumeration would have nothing to report, and the
    // controller rows would never reach the call they are meant to fail.
    plat::null::attachJoystick("Pad", "Pad");
    // Creating DirectInput and enumerating devices belong to no single device, so they have
    // setters of their own and are picked by line. The other rows go through the per-device result
    // table.
    if (c.line == 52)
        plat::null::setDirectInputCreateResult(E_FAIL);
    else if (c.line == 80)
        plat::null::setEnumDevicesResult(E_FAIL);
    else
        plat::null::setInputResult(c.device, c.call, E_FAIL);
    // The pattern ties together error name and code, statement, function, file and line. The path
    // before the file name may be anything on that line, so the build directory does not matter.
    const std::string message = "Error: E_FAIL \\(0x80004005\\)\n Statement: " + escapeRegex(c.statement) +
                                "\n Function: " + escapeRegex(c.function) +
                                "\\(\\)\n File: [^\n]*QelInput\\.cpp\n Line: " + std::to_string(c.line);
    // EXPECT_EXIT runs the constructor in a child process, so the exit with code 255 does not end
    // the test run, and the object is never owned by this process.
    EXPECT_EXIT(new QelInput, ::testing::ExitedWithCode(255), message) << c.what;
}

constexpr const char* kCtor = "QelInput::QelInput";

// The rows follow the order of the calls during construction. The last one fails inside the
// enumeration callback instead of the constructor, so it names that function.
INSTANTIATE_TEST_SUITE_P(
    Table, QelInputFatalTest,
    ::testing::Values(
        FatalCase{"create", InputDevice::Mouse, InputCall::Create, kCtor,
                  "DirectInput8Create(qel->hAppInstance, DIRECTINPUT_VERSION, IID_IDirectInput8, "
                  "(LPVOID*)&dxInput, NULL)",
                  52},
        FatalCase{"keyboard", InputDevice::Keyboard, InputCall::Create, kCtor,
                  "dxInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, NULL)", 59},
        FatalCase{"keyboard level", InputDevice::Keyboard, InputCall::SetCooperativeLevel, kCtor,
                  "keyboardDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | "
                  "DISCL_NONEXCLUSIVE)",
                  61},
        FatalCase{"keyboard format", InputDevice::Keyboard, InputCall::SetDataFormat, kCtor,
                  "keyboardDevice->SetDataFormat(&c_dfDIKeyboard)", 62},
        FatalCase{"mouse", InputDevice::Mouse, InputCall::Create, kCtor,
                  "dxInput->CreateDevice(GUID_SysMouse, &mouseDevice, NULL)", 69},
        FatalCase{"mouse level", InputDevice::Mouse, InputCall::SetCooperativeLevel, kCtor,
                  "mouseDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | DISCL_EXCLUSIVE)",
                  72},
        FatalCase{"mouse format", InputDevice::Mouse, InputCall::SetDataFormat, kCtor,
                  "mouseDevice->SetDataFormat(&c_dfDIMouse)", 73},
        FatalCase{"enumeration", InputDevice::Joystick, InputCall::Create, kCtor,
                  "dxInput->EnumDevices(DI8DEVCLASS_GAMECTRL, QelInput::enumerateCallback, this, "
                  "DIEDFL_ATTACHEDONLY)",
                  80},
        FatalCase{"controller level", InputDevice::Joystick, InputCall::SetCooperativeLevel, kCtor,
                  "joystickDevice->SetCooperativeLevel(qel->hWindowHandle, DISCL_FOREGROUND | "
                  "DISCL_NONEXCLUSIVE)",
                  89},
        FatalCase{"controller format", InputDevice::Joystick, InputCall::SetDataFormat, kCtor,
                  "joystickDevice->SetDataFormat(&c_dfDIJoystick)", 90},
        FatalCase{"controller", InputDevice::Joystick, InputCall::Create, "QelInput::enumerateCallback",
                  "u->dxInput->CreateDevice( devInstance->guidInstance, &u->joystickDevice, NULL )", 335}));

TEST_F(QelInputTest, ShutdownReleasesEveryDeviceAndDirectInput) {
    plat::null::attachJoystick("Pad", "Pad");
    startAndAcquire();
    EXPECT_TRUE(plat::null::directInputAlive());
    // Deleted here and not in TearDown, because the device records have to be read before
    // resetInput() wipes them.
    delete input;
    input = nullptr;
    qel().input = nullptr;
    for (InputDevice d : {InputDevice::Keyboard, InputDevice::Mouse, InputDevice::Joystick}) {
        EXPECT_TRUE(plat::null::inputDevice(d).released);
        EXPECT_FALSE(plat::null::inputDevice(d).acquired);
    }
    EXPECT_FALSE(plat::null::directInputAlive());
}

// --- Keys -----------------------------------------------------------------------

TEST_F(QelInputTest, HeldKeyWentDownOnItsFirstFrameOnly) {
    startAndAcquire();
    plat::null::setKey(DIK_SPACE, true);
    frame();
    EXPECT_TRUE(input->isKeyPressed(DIK_SPACE));
    EXPECT_EQ(input->getPressedKey(), DIK_SPACE);
    for (int i = 0; i < 3; ++i) {
        frame();
        // DirectInput marks a key as down with the high bit of its byte, hence 0x80 and not 1.
        EXPECT_EQ(input->keyState[DIK_SPACE], 0x80);
        EXPECT_FALSE(input->isKeyPressed(DIK_SPACE));
        EXPECT_FALSE(input->isKeyReleased(DIK_SPACE));
        // 0 is the answer for "no new key"; a key that is merely held does not count.
        EXPECT_EQ(input->getPressedKey(), 0);
    }
    plat::null::setKey(DIK_SPACE, false);
    frame();
    EXPECT_EQ(input->keyState[DIK_SPACE], 0);
    EXPECT_EQ(input->previousKeyState[DIK_SPACE], 0x80);
    EXPECT_TRUE(input->isKeyReleased(DIK_SPACE));
    frame();
    EXPECT_FALSE(input->isKeyReleased(DIK_SPACE));
    // The nearest codes on either side of the valid range 0 to kCodeCount - 1. Both must answer
    // false instead of reading outside the state arrays.
    for (int code : {-1, QelInput::kCodeCount}) {
        EXPECT_FALSE(input->isKeyPressed(code));
        EXPECT_FALSE(input->isKeyReleased(code));
    }
}

// Codes are compared, not the order of the presses: A is pressed first here, yet Q wins because
// 0x10 is below 0x1E.
TEST_F(QelInputTest, TwoKeysInOneFrameGiveTheLowerCode) {
    startAndAcquire();
    plat::null::setKey(DIK_A, true); // 0x1E
    plat::null::setKey(DIK_Q, true); // 0x10
    frame();
    EXPECT_EQ(input->getPressedKey(), DIK_Q);
    EXPECT_EQ(input->getPressedKeyRepeated(), DIK_Q);
}

// Shift and the letter inside one frame (a quick tap): the letter, typed as a capital.
TEST_F(QelInputTest, ModifierWithAKeyInOneFrameGivesTheKey) {
    startAndAcquire();
    struct Case {
        int modifier;
        int key;
        char typed;
    } cases[] = {
        {DIK_LSHIFT, DIK_M, 'M'},     // 0x2A before 0x32
        {DIK_RSHIFT, DIK_Z, 'Z'},     // 0x36 before 0x2C
        {DIK_LSHIFT, DIK_RETURN, 13}, // 0x2A after 0x1C
        {DIK_LCONTROL, DIK_A, 'a'},
        {DIK_LMENU, DIK_F1, 0},
    };
    // By the lower-code rule alone, Shift (0x2A) with M (0x32) would give Shift. A modifier is
    // passed over when an ordinary key went down in the same frame, and keyToAscii() then sees
    // Shift held and gives 'M'.
    for (const Case& c : cases) {
        plat::null::setKey(c.modifier, true);
        plat::null::setKey(c.key, true);
        frame();
        EXPECT_EQ(input->getPressedKey(), c.key) << "modifier " << c.modifier;
        EXPECT_EQ(input->keyToAscii(input->getPressedKey()), c.typed) << "modifier " << c.modifier;
        EXPECT_EQ(input->getPressedKeyRepeated(), c.key) << "modifier " << c.modifier;
        plat::null::setKey(c.modifier, false);
        plat::null::setKey(c.key, false);
        // A frame with everything up, so that the next pair is a fresh press and not a key still
        // held.
        frame();
    }
    // Alone, a modifier is a key like any other (a control can be bound to it).
    plat::null::setKey(DIK_RSHIFT, true);
    plat::null::setKey(DIK_LCONTROL, true);
    frame();
    // With only modifiers down the lower-code rule applies again: left Ctrl is 0x1D and right
    // Shift 0x36.
    EXPECT_EQ(input->getPressedKey(), DIK_LCONTROL);
}

// One run of a held A key: the mode, whether F11 is held as well, and the frames that must repeat
// the key.
struct RepeatCase {
    const char* what;
    bool releaseMode;
    bool holdF11;
    std::vector<int> frames; // frames after the press that repeat the key
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyRepeatTest : public QelInputTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(KeyRepeatTest, FirstRepeatAfterTheDelayThenAtTheRate) {
    const RepeatCase& c = GetParam();
    qel().releaseMode = c.releaseMode;
    startAndAcquire();
    if (c.holdF11) {
        // F11 goes down a frame earlier and reports its own press. The A pressed after it must
        // then take over the repeat, because the loop below rejects any key other than A or 0.
        plat::null::setKey(DIK_F11, true);
        frame();
        EXPECT_EQ(input->getPressedKeyRepeated(), DIK_F11);
    }
    plat::null::setKey(DIK_A, true);
    frame();
    EXPECT_EQ(input->getPressedKeyRepeated(), DIK_A) << c.what;
    std::vector<int> repeats;
    // The frame of the press is number 0, so n counts the frames since then. Forty frames cover
    // the first delay and several repeats.
    for (int n = 1; n <= 40; ++n) {
        frame();
        int key = input->getPressedKeyRepeated();
        if (key == DIK_A)
            repeats.push_back(n);
        else
            EXPECT_EQ(key, 0) << c.what << " frame " << n;
    }
    // The wait starts anew at each repeat and the part of a frame left over is dropped. With 6.4
    // frames to a repeat, the ones after frame 16 come at 23, 30 and 37; carrying the fraction
    // over would give 23, 29 and 36.
    EXPECT_EQ(repeats, c.frames) << c.what;

    plat::null::setKey(DIK_A, false);
    // The repeat stops with the release. In the rows with F11 that key is still held, and it must
    // not start repeating again in place of A.
    for (int n = 0; n < 10; ++n) {
        frame();
        EXPECT_EQ(input->getPressedKeyRepeated(), 0);
    }
}

// At 64 frames a second: 0.25 s is 16 frames and 0.1 s is 6.4, so 7 frames. Time
// five times faster: 3.2 frames, so 4, then 1.28, so 2.
INSTANTIATE_TEST_SUITE_P(Table, KeyRepeatTest,
                         ::testing::Values(RepeatCase{"normal", true, false, {16, 23, 30, 37}},
                                           RepeatCase{"F11 outside release mode",
                                                      false,
                                                      true,
                                                      {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
                                                       32, 34, 36, 38, 40}},
                                           RepeatCase{"F11 in release mode", true, true, {16, 23, 30, 37}}));

// F10 slows time to a tenth and F11 speeds it up five times, both only outside release mode. With
// both held F11 wins: 0.25 becomes 1.25, not 0.125.
TEST_F(QelInputTest, DebugTimeKeysScaleTheFrameDelta) {
    startAndAcquire();
    struct Case {
        bool releaseMode;
        bool f10, f11;
        double expected;
    } cases[] = {
        {false, false, false, 0.25}, {false, true, false, 0.025}, {false, false, true, 1.25},
        {false, true, true, 1.25},   {true, true, false, 0.25},   {true, false, true, 0.25},
    };
    for (const Case& c : cases) {
        qel().releaseMode = c.releaseMode;
        // The key states are written directly and no update() follows, since getDelta() looks at
        // keyState at the moment it is called.
        input->keyState[DIK_F10] = c.f10 ? 0x80 : 0;
        input->keyState[DIK_F11] = c.f11 ? 0x80 : 0;
        qel().timer.prevClock = 10.0;
        qel().timer.clock = 10.25;
        EXPECT_DOUBLE_EQ(qel().getDelta(), c.expected) << c.releaseMode << c.f10 << c.f11;
    }
}

// The code names a combination: 1 Shift, 2 Ctrl, 3 Alt, 4 Ctrl with Alt, 5 Ctrl with Shift, 6 Alt
// with Shift. Left and right keys count alike and may be mixed. With all three held Ctrl with Alt
// takes precedence, so the result is 4.
TEST_F(QelInputTest, ModifierCodeFromTheHeldKeys) {
    startAndAcquire();
    struct Case {
        std::vector<int> keys;
        int expected;
    } cases[] = {
        {{}, 0},
        {{DIK_LSHIFT}, 1},
        {{DIK_RSHIFT}, 1},
        {{DIK_LCONTROL}, 2},
        {{DIK_RCONTROL}, 2},
        {{DIK_LMENU}, 3},
        {{DIK_RMENU}, 3},
        {{DIK_LCONTROL, DIK_RMENU}, 4},
        {{DIK_RCONTROL, DIK_LMENU, DIK_LSHIFT}, 4},
        {{DIK_LCONTROL, DIK_RSHIFT}, 5},
        {{DIK_RMENU, DIK_LSHIFT}, 6},
        {{DIK_A, DIK_CAPITAL}, 0},
    };
    for (const Case& c : cases) {
        for (int k : c.keys)
            plat::null::setKey(k, true);
        frame();
        EXPECT_EQ(input->modifierCode, c.expected) << c.keys.size();
        // No frame is needed between the cases: the releases and the next presses are seen
        // together by the next update(), and the code depends on the current states alone.
        for (int k : c.keys)
            plat::null::setKey(k, false);
    }
}

// 0 means that a code types nothing. That covers function and arrow keys, modifiers, and codes
// outside the 256 keyboard codes, such as -1, 256 and 300, which must not be used as an index.
TEST_F(QelInputTest, KeyToAsciiWithAndWithoutShift) {
    startAndAcquire();
    struct Case {
        int code;
        char plain;
        char shifted;
    } cases[] = {
        {DIK_A, 'a', 'A'},
        {DIK_Z, 'z', 'Z'},
        {DIK_2, '2', '@'},
        {DIK_0, '0', ')'},
        {DIK_SLASH, '/', '?'},
        {DIK_GRAVE, '`', '~'},
        {DIK_APOSTROPHE, '\'', '"'},
        {DIK_SPACE, ' ', ' '},
        {DIK_RETURN, 13, 13},
        {DIK_BACK, 8, 8},
        {DIK_TAB, 9, 9},
        {DIK_MULTIPLY, '*', '*'},
        {DIK_NUMPAD7, 0, 0}, // the keypad types nothing without Num Lock
        {DIK_UP, 0, 0},
        {DIK_F1, 0, 0},
        {DIK_LSHIFT, 0, 0},
        {0, 0, 0},
        {256, 0, 0},
        {300, 0, 0},
        {-1, 0, 0},
    };
    // 0 stands for no Shift key. The whole table then runs again under each Shift key, which must
    // give the same characters.
    for (int shiftKey : {0, DIK_LSHIFT, DIK_RSHIFT}) {
        if (shiftKey)
            plat::null::setKey(shiftKey, true);
        frame();
        for (const Case& c : cases)
            EXPECT_EQ(input->keyToAscii(c.code), shiftKey ? c.shifted : c.plain)
                << "code " << c.code << " shift key " << shiftKey;
        if (shiftKey)
            plat::null::setKey(shiftKey, false);
    }
    // Caps Lock and Ctrl are left out.
    plat::null::setKey(DIK_CAPITAL, true);
    plat::null::setKey(DIK_LCONTROL, true);
    frame();
    // Caps Lock would make this 'A' and Ctrl a control character if either were taken into
    // account.
    EXPECT_EQ(input->keyToAscii(DIK_A), 'a');
}

// --- Pointer ----------------------------------------------------------------------

TEST_F(QelInputTest, PointerStartsAtTheCentreOfTheField) {
    config().setInt("QelGraphics", "fovWidth", 801);
    config().setInt("QelGraphics", "fovHeight", 601);
    start();
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(400, 300, 0)); // halves of whole units
    EXPECT_EQ(input->pointerMin.x, 0.0f);
    EXPECT_EQ(input->pointerMin.y, 0.0f);
    // The upper bound is the full field size and not size minus one, so the pointer may stand at
    // 801 itself.
    EXPECT_EQ(input->pointerMax.x, 801.0f);
    EXPECT_EQ(input->pointerMax.y, 601.0f);
}

// The movement is the raw count times mouseSensitivity times hardwareMouseScaling, with Y negated
// because the mouse counts down as positive while the field has Y up. For the last case that is 10
// x 1.5 x 2 = 30 and -(4 x 1.5 x 2) = -12. The sensitivity scales the wheel too: 120 x 2 = 240.
TEST_F(QelInputTest, MouseMovementInFieldUnitsWithYUp) {
    struct Case {
        int dx, dy, wheel;
        double sensitivity;
        double hardware;
        D3DXVECTOR3 delta;
    } cases[] = {
        {10, 0, 0, 1.0, 1.0, {10, 0, 0}},    {0, 7, 0, 1.0, 1.0, {0, -7, 0}}, // towards the user: down
        {0, -7, 240, 1.0, 1.0, {0, 7, 240}}, {10, 4, 120, 2.0, 1.0, {20, -8, 240}},
        {10, 4, 0, 1.0, 0.5, {5, -2, 0}},    {10, 4, 0, 1.5, 2.0, {30, -12, 0}},
    };
    startAndAcquire();
    for (const Case& c : cases) {
        // Back to the centre for each case, so that the edges of the field cannot cut a movement
        // short.
        input->pointerPosition = D3DXVECTOR3(400, 300, 0);
        input->mouseSensitivity = c.sensitivity;
        qel().hardwareMouseScaling = c.hardware;
        plat::null::moveMouse(c.dx, c.dy, c.wheel);
        frame();
        EXPECT_EQ(input->pointerDelta, c.delta) << c.dx << "," << c.dy;
        EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(400, 300, 0) + c.delta) << c.dx << "," << c.dy;
    }
    // The mouse reports relative counts, so a frame without movement must give a zero delta and
    // not the last one again.
    frame();
    EXPECT_EQ(input->pointerDelta, D3DXVECTOR3(0, 0, 0));
}

TEST_F(QelInputTest, FullScreenPointerStopsAtTheFieldEdges) {
    startAndAcquire(true);
    input->bReleaseMouseAtEdges = true; // no effect in full screen
    struct Case {
        int dx, dy;
        float x, y;
    } cases[] = {
        {-5000, 0, 0, 300}, {0, -5000, 0, 600},     {5000, 0, 800, 600},
        {0, 5000, 800, 0},  {-100, -100, 700, 100},
    };
    // Each case starts where the previous one ended, going round the corners: (0, 300), (0, 600),
    // (800, 600), (800, 0), and then 100 units back inside. An overshoot of 5000 is not
    // remembered, or the last step would still be stuck at the edge.
    for (const Case& c : cases) {
        plat::null::moveMouse(c.dx, c.dy);
        frame();
        EXPECT_EQ(input->pointerPosition.x, c.x);
        EXPECT_EQ(input->pointerPosition.y, c.y);
        EXPECT_TRUE(input->bMouseAcquired);
    }
    plat::null::moveMouse(0, 0, -360);
    frame();
    EXPECT_EQ(input->pointerPosition.z, -360.0f); // the wheel has no bounds
}

// Where the system cursor must go for a pointer place: the client pixel under it.
POINT screenPixelOf(HWND window, float x, float y) {
    RECT client;
    GetClientRect(window, &client);
    // Window pixels count down from the top and pointer places count up from the bottom, hence the
    // subtraction: in a client area 480 high, y = 120 is row 360. The place has to be in client
    // pixels already; no scaling from field units is done here.
    POINT p{LONG(x), LONG(client.bottom - y)};
    ClientToScreen(window, &p);
    return p;
}

TEST_F(QelInputTest, WindowedPointerPastTheEdgeReleasesTheMouseUntilAClick) {
    startAndAcquire(false);
    input->bReleaseMouseAtEdges = true;

    // On the bound is inside.
    plat::null::moveMouse(400, 0);
    // 400 + 400 lands exactly on the bound of 800, which does not release the mouse; only going
    // past it does.
    frame();
    EXPECT_EQ(input->pointerPosition.x, 800.0f);
    EXPECT_TRUE(input->bMouseAcquired);

    // From (800, 300) this leads to (-200, 200), since 100 counts towards the user lower Y. The
    // mouse is released, and the pointer itself is then kept at (0, 200).
    plat::null::moveMouse(-1000, 100);
    frame();
    EXPECT_FALSE(input->bMouseAcquired);
    EXPECT_FALSE(plat::null::inputDevice(InputDevice::Mouse).acquired);
    EXPECT_EQ(input->pointerDelta, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(0, 200, 0)); // clamped after the release
    // The system cursor shows where the pointer crossed the edge (the unclamped place).
    plat::null::CursorPlacement cursor{};
    ASSERT_TRUE(plat::null::lastCursorPlacement(&cursor));
    const POINT expected = screenPixelOf(qel().hWindowHandle, 0, 200);
    EXPECT_EQ(cursor.y, expected.y);
    // The cursor lies left of the client area, because it is placed from the unclamped x of -200
    // and not from the clamped 0.
    EXPECT_LT(cursor.x, expected.x);

    // Released: the pointer and the mouse records stay as they are.
    const DIMOUSESTATE before = input->mouseState;
    plat::null::moveMouse(50, 50);
    plat::null::setMouseButton(0, true);
    // The program has given the mouse up, so this update neither reads it nor acquires it again.
    // Movement and button go to the system alone.
    frame();
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(0, 200, 0));
    EXPECT_EQ(input->mouseState.rgbButtons[0], before.rgbButtons[0]);

    // A click at client pixel (0, 0) takes the mouse back and leaves the pointer.
    input->setMouseAcquired(true, D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(input->bMouseAcquired);
    EXPECT_TRUE(plat::null::inputDevice(InputDevice::Mouse).acquired);
    // A click at (0, 0) is a special case that keeps the old pointer place. Any other client
    // position moves the pointer under the click.
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(0, 200, 0));
    input->setMouseAcquired(true, D3DXVECTOR3(300, 300, 0)); // already held: nothing
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(0, 200, 0));
}

// bReleaseMouseAtEdges is left as it was at start-up. The window then behaves like full screen:
// the pointer is clamped, the mouse stays held and the system cursor is not touched.
TEST_F(QelInputTest, WindowedPointerWithoutTheScreensLeaveOnlyStops) {
    startAndAcquire(false);
    plat::null::moveMouse(-5000, 0);
    frame();
    EXPECT_TRUE(input->bMouseAcquired);
    EXPECT_EQ(input->pointerPosition.x, 0.0f);
    // Null is passed because the place does not matter, only that no cursor placement was made at
    // all.
    EXPECT_FALSE(plat::null::lastCursorPlacement(nullptr));
}

TEST_F(QelInputTest, ClickPutsThePointerUnderItAndReleasePutsTheCursorUnderThePointer) {
    // Field and client area differ in size so that a missing conversion shows up: pointer to pixel
    // is 640 / 800 = 0.8, and pixel to pointer is 1.25.
    config().setInt("QelGraphics", "fovWidth", 800);
    config().setInt("QelGraphics", "fovHeight", 600);
    config().setInt("QelGraphics", "screenWidth", 640);
    config().setInt("QelGraphics", "screenHeight", 480);
    startAndAcquire(false);
    // The numbers below hold only for this client size, so the test stops here if the window came
    // up with another.
    ASSERT_EQ(graphics->screenWidth, 640);

    input->pointerPosition = D3DXVECTOR3(200, 150, 0);
    input->setMouseAcquired(false, D3DXVECTOR3(0, 0, 0));
    EXPECT_FALSE(input->bMouseAcquired);
    plat::null::CursorPlacement cursor{};
    ASSERT_TRUE(plat::null::lastCursorPlacement(&cursor));
    // Pointer (200, 150) is 160 pixels from the left and 120 from the bottom of the client area,
    // which is row 480 - 120 = 360.
    const POINT expected = screenPixelOf(qel().hWindowHandle, 160, 120); // 200 x 0.8, 150 x 0.8
    EXPECT_EQ(cursor.x, expected.x);
    EXPECT_EQ(cursor.y, expected.y);
    input->setMouseAcquired(false, D3DXVECTOR3(0, 0, 0)); // already released: nothing

    // Client (101, 47) of a 640 x 480 client area in an 800 x 600 field.
    input->setMouseAcquired(true, D3DXVECTOR3(101, 47, 0));
    EXPECT_TRUE(input->bMouseAcquired);
    EXPECT_EQ(input->pointerPosition, D3DXVECTOR3(126, 541, 0)); // 126.25, (480 - 47) x 1.25 = 541.25
    // Jumping to the click is not a movement, so nothing that follows the delta may react to it.
    EXPECT_EQ(input->pointerDelta, D3DXVECTOR3(0, 0, 0));
}

// The swap is applied to the mouse record itself during the update, so all later readers of
// mouseState see exchanged buttons: physical button 0 arrives as button 1.
TEST_F(QelInputTest, MouseButtonsWentDownAndTheSwap) {
    config().setBool("QelInput", "bSwapMouseButtons", true);
    startAndAcquire();
    EXPECT_FALSE(input->isMouseButtonPressed());
    plat::null::setMouseButton(0, true);
    frame();
    EXPECT_EQ(input->mouseState.rgbButtons[0], 0);
    EXPECT_EQ(input->mouseState.rgbButtons[1], 0x80);
    EXPECT_TRUE(input->isMouseButtonPressed());
    frame();
    EXPECT_FALSE(input->isMouseButtonPressed());
    // Button 0 is still held at this point. A second button going down must count as a new press
    // all the same.
    plat::null::setMouseButton(3, true);
    frame();
    EXPECT_TRUE(input->isMouseButtonPressed());
    // Without mouse codes, codes 304-311 stay 0.
    for (int code = QelInput::kMouseUp; code < QelInput::kCodeCount; ++code)
        EXPECT_EQ(input->keyState[code], 0);
}

// With bMouseAsCodes set, the movement of a frame becomes up to two direction codes. Vertical
// counts when it is above 0.4 times the horizontal, and horizontal counts while the vertical is
// below 2.4 times it. So (5, -11) gives up and right because 11 is between 2 and 12, while (5,
// -13) gives only up.
TEST_F(QelInputTest, MouseAsCodesFillsDirectionsAndButtons) {
    startAndAcquire();
    input->bMouseAsCodes = true;
    struct Case {
        int dx, dy; // counts; dy towards the user
        bool up, down, left, right;
    } cases[] = {
        {0, 0, false, false, false, false},  {10, 0, false, false, false, true},
        {-10, 0, false, false, true, false}, {0, -10, true, false, false, false},
        {0, 10, false, true, false, false},  {10, -10, true, false, false, true},
        {-10, 10, false, true, true, false}, {10, -4, false, false, false, true}, // 4 is not above 0.4 x 10
        {10, -5, true, false, false, true},  {5, -13, true, false, false, false}, // 13 is not below 2.4 x 5
        {5, -11, true, false, false, true},
    };
    for (const Case& c : cases) {
        input->pointerPosition = D3DXVECTOR3(400, 300, 0);
        plat::null::moveMouse(c.dx, c.dy);
        frame();
        EXPECT_EQ(input->keyState[QelInput::kMouseUp], c.up ? 0x80 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(input->keyState[QelInput::kMouseDown], c.down ? 0x80 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(input->keyState[QelInput::kMouseLeft], c.left ? 0x80 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(input->keyState[QelInput::kMouseRight], c.right ? 0x80 : 0) << c.dx << "," << c.dy;
    }
    plat::null::setMouseButton(2, true);
    frame();
    EXPECT_EQ(input->keyState[QelInput::kMouseButton0 + 2], 0x80);
    EXPECT_TRUE(input->isKeyPressed(QelInput::kMouseButton0 + 2));
    // This frame has no movement, so the direction codes set by the last case are cleared again
    // and the button is the only new code.
    EXPECT_EQ(input->getPressedKey(), QelInput::kMouseButton0 + 2);
}

// --- Game controller ----------------------------------------------------------------

TEST_F(QelInputTest, ControllerAxesPastTheDeadZoneAndButtonsGiveCodes) {
    const int pad = plat::null::attachJoystick("Pad", "Pad");
    startAndAcquire();
    ASSERT_NE(input->joystickDevice, nullptr);
    struct Case {
        // Raw axis values from -32768 to 32767, with negative Y meaning up. They are mapped to
        // -1000 to 1000, so 6000 is about 183 and stays inside the default dead zone of 0.20,
        // which is 200; 20000 is about 610 and passes it.
        int x, y;
        bool up, down, left, right;
    } cases[] = {
        {0, 0, false, false, false, false},        {6000, -6000, false, false, false, false}, // dead zone
        {20000, 0, false, false, false, true},     {-20000, 0, false, false, true, false},
        {0, -20000, true, false, false, false},    {0, 20000, false, true, false, false},
        {-32768, 32767, false, true, true, false},
    };
    for (const Case& c : cases) {
        plat::null::setJoystickAxis(pad, 0, c.x);
        plat::null::setJoystickAxis(pad, 1, c.y);
        frame();
        EXPECT_EQ(input->keyState[QelInput::kJoyUp], c.up ? 0x80 : 0) << c.x << "," << c.y;
        EXPECT_EQ(input->keyState[QelInput::kJoyDown], c.down ? 0x80 : 0) << c.x << "," << c.y;
        EXPECT_EQ(input->keyState[QelInput::kJoyLeft], c.left ? 0x80 : 0) << c.x << "," << c.y;
        EXPECT_EQ(input->keyState[QelInput::kJoyRight], c.right ? 0x80 : 0) << c.x << "," << c.y;
        // The codes between the four directions and the first button belong to no control and must
        // stay 0.
        for (int code = 260; code < 272; ++code)
            EXPECT_EQ(input->keyState[code], 0);
    }
    // The last case pushed the stick to both ends, so the record must show the full configured
    // range.
    EXPECT_EQ(input->joystickState.lX, -1000);
    EXPECT_EQ(input->joystickState.lY, 1000);

    plat::null::setJoystickButton(pad, 0, true);
    plat::null::setJoystickButton(pad, 31, true);
    frame();
    EXPECT_EQ(input->keyState[QelInput::kJoyButton0], 0x80);
    EXPECT_EQ(input->keyState[QelInput::kJoyButton0 + 31], 0x80);
    EXPECT_TRUE(input->isKeyPressed(QelInput::kJoyButton0 + 31));
    // Both buttons went down in this frame and the lower code is reported. The stick is still held
    // down and left, but that is no new press and so does not hide the button.
    EXPECT_EQ(input->getPressedKey(), QelInput::kJoyButton0);
    frame();
    EXPECT_FALSE(input->isKeyPressed(QelInput::kJoyButton0));
}

// The previous states have to be saved in each frame even when there is no keyboard to read.
// Otherwise a held button would either count as pressed in every frame or never at all.
TEST_F(QelInputTest, ControllerEdgesWorkWithoutTheKeyboard) {
    config().setBool("QelInput", "bTrackKeyboard", false);
    const int pad = plat::null::attachJoystick("Pad", "Pad");
    startAndAcquire();
    plat::null::setJoystickButton(pad, 3, true);
    frame();
    EXPECT_TRUE(input->isKeyPressed(QelInput::kJoyButton0 + 3));
    frame();
    EXPECT_FALSE(input->isKeyPressed(QelInput::kJoyButton0 + 3));
    EXPECT_EQ(input->getPressedKey(), 0);
}

// --- Lost devices -------------------------------------------------------------------

TEST_F(QelInputTest, LostDevicesAreAcquiredAgainAndKeepTheirRecords) {
    const int pad = plat::null::attachJoystick("Pad", "Pad");
    startAndAcquire();
    plat::null::setKey(DIK_LEFT, true);
    plat::null::setJoystickButton(pad, 1, true);
    frame();
    // The counts so far serve as a base line, since the start-up frames have already called
    // Acquire.
    const int keyboardAcquires = plat::null::inputDevice(InputDevice::Keyboard).acquireCalls;
    const int mouseAcquires = plat::null::inputDevice(InputDevice::Mouse).acquireCalls;
    const int padAcquires = plat::null::inputDevice(InputDevice::Joystick).acquireCalls;

    plat::null::interruptInput();
    // Released while the devices are lost. The failing reads cannot show this, so it has to come
    // through once they work again.
    plat::null::setKey(DIK_LEFT, false);
    plat::null::setJoystickButton(pad, 1, false);
    frame(); // every read fails: acquired again, the states as they were
    // One lost read leads to a single attempt to acquire in that frame, not to a loop of attempts.
    EXPECT_EQ(plat::null::inputDevice(InputDevice::Keyboard).acquireCalls, keyboardAcquires + 1);
    EXPECT_EQ(plat::null::inputDevice(InputDevice::Mouse).acquireCalls, mouseAcquires + 1);
    EXPECT_EQ(plat::null::inputDevice(InputDevice::Joystick).acquireCalls, padAcquires + 1);
    // The old state is kept instead of being cleared, so an interruption does not look like a
    // release of the keys that were held.
    EXPECT_EQ(input->keyState[DIK_LEFT], 0x80);
    EXPECT_EQ(input->keyState[QelInput::kJoyButton0 + 1], 0x80);

    frame(); // read again
    EXPECT_EQ(input->keyState[DIK_LEFT], 0);
    EXPECT_EQ(input->keyState[QelInput::kJoyButton0 + 1], 0);
}

// A failed mouse read must clear the movement, because the record still holds the counts of the
// last good read. If it did not, the 10 units would be added again in each of the five frames
// without focus, taking the pointer from 410 to 460.
TEST_F(QelInputTest, MouseMovementIsNotRepeatedWhileTheMouseIsAway) {
    startAndAcquire(false);
    plat::null::moveMouse(10, 0);
    frame();
    EXPECT_EQ(input->pointerPosition.x, 410.0f);
    plat::null::setInputFocus(false);
    for (int i = 0; i < 5; ++i)
        frame(); // reads and acquisitions fail without the focus
    EXPECT_EQ(input->pointerPosition.x, 410.0f);
    EXPECT_EQ(input->pointerDelta, D3DXVECTOR3(0, 0, 0));
    plat::null::setInputFocus(true);
    // This frame gets the mouse back. The movement is made only afterwards, so that the next read
    // can deliver it: 410 - 3 = 407.
    frame();
    plat::null::moveMouse(-3, 0);
    frame();
    EXPECT_EQ(input->pointerPosition.x, 407.0f);
}

} // namespace
