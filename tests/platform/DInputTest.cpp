// DirectInput on the null backend: the SDL scancode table, the keyboard layout,
// acquisition and its loss, the mouse's counted movement, controller enumeration,
// axis ranges and dead zones, property errors and the system cursor placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/GLDeviceTest.h"
#include "qelplat/afxwin.h"
#include "qelplat/backend.h"
#include "qelplat/dik_table.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "qelplat/winuser.h"

namespace {

using plat::null::InputCall;
using plat::null::InputDevice;

// Releases a COM-shaped object at the end of a scope.
template <class T> struct Held {
    // Public so that &held.p can serve as the out pointer of a create call. Initialising with
    // {pointer} takes over that reference without an AddRef.
    T* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

// Gives each test a fresh DirectInput object on the null backend, whose keys, mouse, controllers
// and focus the tests drive through plat::null.
class DInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is chosen before the object is created, because the tests steer it through
        // the null backend's own functions.
        plat::selectBackend(plat::Backend::Null);
        plat::null::resetInput();
        plat::null::resetWindows();
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8,
                                     reinterpret_cast<LPVOID*>(&input.p), nullptr),
                  DI_OK);
    }
    void TearDown() override {
        // Released by hand rather than left to the destructor, so that the object is gone before
        // the resets. The null pointer keeps the destructor from releasing it again.
        if (input.p) input.p->Release();
        input.p = nullptr;
        plat::null::resetInput();
        plat::null::resetWindows();
    }

    // A device with its cooperative level and standard format set, not acquired.
    IDirectInputDevice8* open(const GUID& guid, const DIDATAFORMAT& format,
                              DWORD level = DISCL_FOREGROUND | DISCL_NONEXCLUSIVE) {
        // The caller owns the returned reference and gets null when creation fails. The checks are
        // EXPECTs because ASSERT cannot be used in a function that returns a value.
        IDirectInputDevice8* device = nullptr;
        EXPECT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device) return nullptr;
        EXPECT_EQ(device->SetCooperativeLevel(nullptr, level), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        return device;
    }

    // The instances EnumDevices lists for a class, in order.
    std::vector<DIDEVICEINSTANCEA> enumerate(DWORD devClass) {
        std::vector<DIDEVICEINSTANCEA> list;
        // A lambda without captures converts to the plain callback pointer the API wants, so the
        // list travels through the reference argument instead.
        auto collect = [](LPCDIDEVICEINSTANCEA d, LPVOID ref) -> BOOL {
            static_cast<std::vector<DIDEVICEINSTANCEA>*>(ref)->push_back(*d);
            return DIENUM_CONTINUE;
        };
        EXPECT_EQ(input->EnumDevices(devClass, collect, &list, DIEDFL_ATTACHEDONLY), DI_OK);
        return list;
    }

    // The first attached controller, acquired, with DIPROP_RANGE -1000..1000 and
    // the dead zone on x and y.
    IDirectInputDevice8* openJoystick(DWORD deadZone) {
        // A controller has to be attached first; with none the result is null, which callers check
        // before use. The dead zone is in DirectInput's unit of 1/10000 of the axis travel, so
        // 2000 means 20 %.
        std::vector<DIDEVICEINSTANCEA> pads = enumerate(DI8DEVCLASS_GAMECTRL);
        if (pads.empty()) return nullptr;
        IDirectInputDevice8* pad = open(pads[0].guidInstance, c_dfDIJoystick);
        if (!pad) return nullptr;
        for (DWORD axis : {DWORD(DIJOFS_X), DWORD(DIJOFS_Y)}) {
            // The header gives the size of the whole structure, its own size, and the axis by its
            // offset in the data format, so the format set in open() has to be in place already.
            DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, -1000, 1000};
            EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
            DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), axis, DIPH_BYOFFSET}, deadZone};
            EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
        }
        // Comes last because the range can no longer be changed once the device is acquired.
        EXPECT_EQ(pad->Acquire(), DI_OK);
        return pad;
    }

    // The object under test and the source of the devices. Devices that a test body holds in Held
    // locals are released before TearDown lets go of this.
    Held<IDirectInput8> input;
};

// --- The SDL scancode table --------------------------------------------------

struct ScancodeCase {
    int sdlScancode; // USB usage numbers, as SDL numbers its scancodes
    // 0 when DirectInput has no code for the key.
    int dik;
};

TEST(DikTableTest, SdlScancodesReachTheirDirectInputCodes) {
    // Letters run alphabetically in SDL's numbers (A is 4, Z is 29) but by key position in
    // DirectInput's, so no fixed offset links the two. The last three cases are no valid keys and
    // must give 0 instead of reading outside a table.
    const ScancodeCase cases[] = {
        {41, DIK_ESCAPE},  {4, DIK_A},         {29, DIK_Z},         {30, DIK_1},          {39, DIK_0},
        {53, DIK_GRAVE},   {68, DIK_F11},      {67, DIK_F10},       {66, DIK_F9},         {225, DIK_LSHIFT},
        {229, DIK_RSHIFT}, {224, DIK_LCONTROL}, {228, DIK_RCONTROL}, {226, DIK_LMENU},    {230, DIK_RMENU},
        {82, DIK_UP},      {81, DIK_DOWN},     {80, DIK_LEFT},      {79, DIK_RIGHT},      {72, DIK_PAUSE},
        {88, DIK_NUMPADENTER}, {84, DIK_DIVIDE}, {95, DIK_NUMPAD7}, {100, DIK_OEM_102}, {70, DIK_SYSRQ},
        {111, 0}, // F20: DirectInput has no code for it
        {0, 0},   {-5, 0}, {100000, 0},
    };
    for (const ScancodeCase& c : cases)
        EXPECT_EQ(plat::dikFromSdlScancode(c.sdlScancode), c.dik) << "scancode " << c.sdlScancode;
}

TEST(DikTableTest, EveryCodeOnceEveryScancodeOnceAndNamesMatchTheConstants) {
    std::set<int> diks, scancodes;
    std::set<std::string> names;
    int previous = 0;
    // Checks the table against itself, so a new or changed entry has to keep the codes ascending,
    // the names and scancodes unique, and both lookups in agreement with it.
    for (const plat::DikKey& key : plat::dikKeys()) {
        EXPECT_GT(key.dik, previous) << key.name; // ascending, so no code twice
        previous = key.dik;
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(std::string(key.name).rfind("DIK_", 0), 0u) << key.name;
        // Compares addresses: the lookup must return the table's own entry, not a copy.
        EXPECT_EQ(plat::findDikKey(key.dik), &key);
        // 0 marks a key without an SDL scancode. Several entries may share it, so it is left out
        // of the uniqueness check and of the reverse lookup.
        if (key.sdlScancode != 0) {
            EXPECT_TRUE(scancodes.insert(key.sdlScancode).second) << key.name;
            EXPECT_EQ(plat::dikFromSdlScancode(key.sdlScancode), key.dik) << key.name;
        }
        // Extended codes have no virtual key.
        if (key.dik >= 0x80) {
            EXPECT_EQ(key.virtualKey, 0) << key.name;
        }
    }
    // The total has to be changed together with the table; the three lookups after it are codes
    // that have no entry.
    EXPECT_EQ(plat::dikKeys().size(), 144u);
    EXPECT_EQ(plat::findDikKey(0), nullptr);
    EXPECT_EQ(plat::findDikKey(0x54), nullptr);
    EXPECT_EQ(plat::findDikKey(0xEE), nullptr);
    EXPECT_STREQ(plat::findDikKey(DIK_ESCAPE)->name, "DIK_ESCAPE");
    EXPECT_STREQ(plat::findDikKey(DIK_MEDIASELECT)->name, "DIK_MEDIASELECT");
    // DIK_RALT is a second name for the value of DIK_RMENU, and the table holds one name per code.
    EXPECT_STREQ(plat::findDikKey(DIK_RALT)->name, "DIK_RMENU");
}

// --- Keyboard layout ---------------------------------------------------------

TEST(KeyboardLayoutTest, ScanCodesToVirtualKeys) {
    EXPECT_EQ(MapVirtualKeyA(DIK_A, MAPVK_VSC_TO_VK), UINT('A'));
    // Left and right Shift have separate scan codes but share one virtual key.
    EXPECT_EQ(MapVirtualKeyA(DIK_LSHIFT, MAPVK_VSC_TO_VK), UINT(VK_SHIFT));
    EXPECT_EQ(MapVirtualKeyA(DIK_RSHIFT, MAPVK_VSC_TO_VK), UINT(VK_SHIFT));
    // The scan code alone says nothing of Num Lock, so the key gives its navigation meaning.
    EXPECT_EQ(MapVirtualKeyA(DIK_NUMPAD7, MAPVK_VSC_TO_VK), UINT(VK_HOME));
    // The arrow's code is 0x80 or above, where the table holds no virtual key, so the answer is 0.
    EXPECT_EQ(MapVirtualKeyA(DIK_UP, MAPVK_VSC_TO_VK), 0u);
    EXPECT_EQ(MapVirtualKeyA(0x54, MAPVK_VSC_TO_VK), 0u);
    EXPECT_EQ(MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC), UINT(DIK_RETURN));
}

TEST(KeyboardLayoutTest, CapsLockAndControlChangeLetters) {
    BYTE state[256] = {};
    WORD out = 0;
    // In a key state the low bit means toggled on and the high bit, 0x80, means held down. The
    // array is carried through the whole test, so Caps Lock stays on for the checks that follow.
    state[VK_CAPITAL] = 0x01;
    ASSERT_EQ(ToAscii('Q', 0, state, &out, 0), 1);
    EXPECT_EQ(out, 'Q');
    state[VK_SHIFT] = 0x80; // Shift undoes Caps Lock for letters only
    ASSERT_EQ(ToAscii('Q', 0, state, &out, 0), 1);
    EXPECT_EQ(out, 'q');
    // Shift still gives the 5 key its upper character, since Caps Lock does not act on digits.
    ASSERT_EQ(ToAscii('5', 0, state, &out, 0), 1);
    EXPECT_EQ(out, '%');
    // Added to the Shift and Caps Lock already set. Control turns a letter into its place in the
    // alphabet, so C gives 3 whatever its case.
    state[VK_CONTROL] = 0x80;
    ASSERT_EQ(ToAscii('C', 0, state, &out, 0), 1);
    EXPECT_EQ(out, 3);
    // Neither Control with a digit nor a function key makes a character, and the return value
    // counts the characters written.
    EXPECT_EQ(ToAscii('5', 0, state, &out, 0), 0);
    EXPECT_EQ(ToAscii(VK_F1, 0, state, &out, 0), 0);
}

// --- The DirectInput object --------------------------------------------------

TEST_F(DInputTest, CreateChecksVersionInterfaceAndOutPointer) {
    // An interface id that is not DirectInput's, used to provoke DIERR_NOINTERFACE.
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    struct Case {
        DWORD version;
        const GUID* iid;
        // Whether the call gets an out pointer at all.
        bool out;
        HRESULT expected;
    } cases[] = {
        {0x0800, &IID_IDirectInput8, true, DI_OK},
        {0x0900, &IID_IDirectInput8, true, DIERR_OLDDIRECTINPUTVERSION},
        {0x0700, &IID_IDirectInput8, true, DIERR_BETADIRECTINPUTVERSION},
        {0x0800, &other, true, DIERR_NOINTERFACE},
        {0x0800, &IID_IDirectInput8, false, DIERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        // Starts as something other than null, so the check below shows that a refused call clears
        // it.
        LPVOID object = reinterpret_cast<LPVOID>(1);
        EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.iid, c.out ? &object : nullptr, nullptr), c.expected);
        // Without an out pointer there is no object to look at or release.
        if (!c.out) continue;
        EXPECT_EQ(object != nullptr, c.expected == DI_OK);
        if (object) static_cast<IDirectInput8*>(object)->Release();
    }
    // With valid arguments the forced result is the one reason left to fail, and it has to reach
    // the caller unchanged.
    plat::null::setDirectInputCreateResult(E_FAIL);
    LPVOID object = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &object, nullptr), E_FAIL);
    EXPECT_EQ(object, nullptr);
}

TEST_F(DInputTest, ReleasingTheLastReferenceEndsTheObject) {
    EXPECT_TRUE(plat::null::directInputAlive());
    // Release returns the references that remain: from two it gives 1 and the object lives on,
    // then 0 and the object ends.
    input.p->AddRef();
    EXPECT_EQ(input.p->Release(), 1u);
    EXPECT_TRUE(plat::null::directInputAlive());
    EXPECT_EQ(input.p->Release(), 0u);
    // The last reference is gone, so TearDown must find nothing to release.
    input.p = nullptr;
    EXPECT_FALSE(plat::null::directInputAlive());
}

TEST_F(DInputTest, CooperativeLevelsNeedOneOfEachPair) {
    // Both devices get the same flags, since the expected results differ in one case: the keyboard
    // refuses to be exclusive in the background, the controller accepts it.
    Held<IDirectInputDevice8> keyboard, pad;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard.p, nullptr), DI_OK);
    plat::null::attachJoystick("Pad", "Pad");
    pad.p = open(enumerate(DI8DEVCLASS_GAMECTRL).at(0).guidInstance, c_dfDIJoystick);
    struct Case {
        DWORD flags;
        // The results expected of the two devices for the same flags.
        HRESULT keyboard;
        HRESULT pad;
    } cases[] = {
        {DISCL_FOREGROUND | DISCL_NONEXCLUSIVE, DI_OK, DI_OK},
        {DISCL_FOREGROUND | DISCL_EXCLUSIVE, DI_OK, DI_OK},
        {DISCL_BACKGROUND | DISCL_NONEXCLUSIVE, DI_OK, DI_OK},
        {DISCL_BACKGROUND | DISCL_EXCLUSIVE, DIERR_UNSUPPORTED, DI_OK},
        {DISCL_FOREGROUND, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM},
    };
    // A valid level needs exactly one of foreground and background, and exactly one of exclusive
    // and nonexclusive. Too few and too many flags are refused alike.
    for (const Case& c : cases) {
        EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, c.flags), c.keyboard) << std::hex << c.flags;
        EXPECT_EQ(pad->SetCooperativeLevel(nullptr, c.flags), c.pad) << std::hex << c.flags;
    }
}

TEST_F(DInputTest, KeyboardReadsOnlyWhileAcquiredAndLosesTheAcquisitionWithTheFocus) {
    Held<IDirectInputDevice8> keyboard{open(GUID_SysKeyboard, c_dfDIKeyboard)};
    BYTE keys[256];
    // A filler that is neither 0 nor 0x80, so that any write by the failed reads would show.
    std::fill(std::begin(keys), std::end(keys), BYTE(0x55));
    plat::null::setKey(DIK_SPACE, true);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keys[DIK_SPACE], 0x55); // a failed read leaves the record alone
    // The size must be that of the data format, 256 bytes. The device is not acquired yet, so this
    // error also shows that the size is checked before the acquisition.
    EXPECT_EQ(keyboard->GetDeviceState(100, keys), DIERR_INVALIDPARAM);

    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // A second Acquire changes nothing and says so with S_FALSE, which still counts as success.
    EXPECT_EQ(keyboard->Acquire(), S_FALSE);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    // The key went down before the acquisition and is still held, so the first read has to show
    // it.
    EXPECT_EQ(keys[DIK_SPACE], 0x80);
    EXPECT_EQ(keys[DIK_A], 0);

    // Focus away: the read reports the loss once, then the device is simply not acquired.
    plat::null::setInputFocus(false);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
    // A foreground device cannot be acquired while another window has the focus. The caller has to
    // try again once it returns, as the next lines do.
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    plat::null::setInputFocus(true);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);

    // A focus that came back before the read still cost the acquisition.
    plat::null::interruptInput();
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    // Giving up a device that is not held is no error, just a call without effect.
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
}

TEST_F(DInputTest, BackgroundDevicesKeepTheirAcquisitionWithoutTheFocus) {
    Held<IDirectInputDevice8> keyboard{open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE)};
    // The focus is already away when the device is acquired, which a foreground device would be
    // refused.
    plat::null::setInputFocus(false);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // Costs a foreground keyboard its acquisition; here the read below must still succeed.
    plat::null::interruptInput();
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
}

TEST_F(DInputTest, MouseCountsMovementOnlyWhileAcquired) {
    Held<IDirectInputDevice8> mouse{open(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_EXCLUSIVE)};
    // Happens before the acquisition and must not count: with it the sums below would be 60 and 47
    // instead of 10 and -3.
    plat::null::moveMouse(50, 50);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    plat::null::moveMouse(3, -4, 120);
    plat::null::moveMouse(7, 1);
    plat::null::setMouseButton(1, true);
    DIMOUSESTATE state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // The movements add up between reads: 3 + 7 = 10 across and -4 + 1 = -3 down, with the wheel's
    // 120 in lZ.
    EXPECT_EQ(state.lX, 10);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, 120);
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    // Each read gives the movement since the one before.
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    // Buttons are a state and not a sum, so the one still held reads down again although the
    // movement is back at 0.
    EXPECT_EQ(state.rgbButtons[1], 0x80);

    ASSERT_EQ(mouse->Unacquire(), DI_OK);
    // Made between Unacquire and Acquire, so it is dropped rather than saved for the next read.
    plat::null::moveMouse(9, 9);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
}

// A key or button pressed and released between two reads (a quick tap) reads as
// down in the next read and up in the one after; a press still held stays down.
TEST_F(DInputTest, APressReleasedBeforeTheReadIsSeenOnce) {
    // Attached before openJoystick(), which picks its device from the enumeration.
    const int pad = plat::null::attachJoystick("Pad", "Pad");
    Held<IDirectInputDevice8> keyboard{open(GUID_SysKeyboard, c_dfDIKeyboard)};
    Held<IDirectInputDevice8> mouse{open(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_EXCLUSIVE)};
    Held<IDirectInputDevice8> joystick{openJoystick(0)};
    ASSERT_NE(joystick.p, nullptr);
    // openJoystick() has already acquired the controller; the other two still need it.
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);

    // Pairs a way to press with a way to read, so that one sequence of checks can run on all three
    // devices.
    struct Device {
        const char* name;
        std::function<void(bool)> set;
        std::function<BYTE()> read;
    };
    // The read functions refer to the Held devices above, which outlive this array.
    const Device devices[] = {
        {"Return", [](bool down) { plat::null::setKey(DIK_RETURN, down); },
         [&] {
             BYTE keys[256] = {};
             EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
             return keys[DIK_RETURN];
         }},
        {"left button", [](bool down) { plat::null::setMouseButton(0, down); },
         [&] {
             DIMOUSESTATE state{};
             EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
             return state.rgbButtons[0];
         }},
        {"controller button 3", [pad](bool down) { plat::null::setJoystickButton(pad, 3, down); },
         [&] {
             DIJOYSTATE state{};
             EXPECT_EQ(joystick->GetDeviceState(sizeof(state), &state), DI_OK);
             return state.rgbButtons[3];
         }},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        // Both changes arrive before the first read. A plain copy of the current state would give
        // 0 twice and the tap would be lost.
        d.set(true);
        d.set(false);
        EXPECT_EQ(d.read(), 0x80);
        EXPECT_EQ(d.read(), 0);
        // A held press reads down until it is released.
        d.set(true);
        EXPECT_EQ(d.read(), 0x80);
        EXPECT_EQ(d.read(), 0x80);
        d.set(false);
        EXPECT_EQ(d.read(), 0);
    }
}

// Keys sent faster than the reads: no key goes down and up inside one read, and a
// tap waits for the next read when another key went down in this one.
TEST_F(DInputTest, KeysSentTogetherReadOnePressAtATimeInTheirOrder) {
    Held<IDirectInputDevice8> keyboard{open(GUID_SysKeyboard, c_dfDIKeyboard)};
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // The keys that read down in each read, in code order.
    auto reads = [&](int count) {
        std::vector<std::vector<int>> out;
        for (int r = 0; r < count; ++r) {
            BYTE keys[256] = {};
            EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
            std::vector<int> down;
            for (int k = 0; k < 256; ++k)
                if (keys[k] & 0x80) down.push_back(k);
            out.push_back(down);
        }
        return out;
    };
    using Reads = std::vector<std::vector<int>>;
    const struct {
        const char* name;
        // The key changes in the order they are sent; true is a press.
        std::vector<std::pair<int, bool>> events;
        // One list of keys for each read, so its length also sets how many reads are made. An
        // empty list is a read with no key down.
        Reads expected;
    } cases[] = {
        // Shift goes down first, then B with it: a capital even though B's code is
        // above Shift's, and even though both are up again before the first read.
        {"Shift and B tapped",
         {{DIK_LSHIFT, true}, {DIK_B, true}, {DIK_B, false}, {DIK_LSHIFT, false}},
         {{DIK_LSHIFT}, {DIK_LSHIFT, DIK_B}, {}}},
        // As input tools send a capital: Shift let go before the letter.
        {"Shift let go before its letter",
         {{DIK_LSHIFT, true}, {DIK_Z, true}, {DIK_LSHIFT, false}, {DIK_Z, false}, {DIK_O, true}, {DIK_O, false}},
         {{DIK_LSHIFT}, {DIK_LSHIFT, DIK_Z}, {DIK_O}, {}}},
        {"typed faster than read",
         {{DIK_H, true}, {DIK_H, false}, {DIK_I, true}, {DIK_I, false}},
         {{DIK_H}, {DIK_I}, {}}},
        {"one key tapped twice", {{DIK_L, true}, {DIK_L, false}, {DIK_L, true}, {DIK_L, false}},
         {{DIK_L}, {}, {DIK_L}, {}}},
        {"held", {{DIK_A, true}}, {{DIK_A}, {DIK_A}}},
        // Pressed together and held: one read, as the keys' combinations need.
        {"held together", {{DIK_LCONTROL, true}, {DIK_X, true}}, {{DIK_LCONTROL, DIK_A, DIK_X}}},
        {"let go together", {{DIK_LCONTROL, false}, {DIK_X, false}}, {{DIK_A}}},
        {"released and pressed again before a read", {{DIK_A, false}, {DIK_A, true}}, {{DIK_A}}},
        {"released", {{DIK_A, false}}, {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the events go in before the first read, which is how keys arrive that are sent
        // faster than the program reads.
        for (const auto& [key, down] : c.events) plat::null::setKey(key, down);
        EXPECT_EQ(reads(int(c.expected.size())), c.expected);
    }
}

// A press made while the mouse was not acquired is not reported once it is.
TEST_F(DInputTest, MousePressesBeforeTheAcquisitionAreForgotten) {
    Held<IDirectInputDevice8> mouse{open(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_EXCLUSIVE)};
    // A whole tap, which would read as down once if the device had been acquired.
    plat::null::setMouseButton(0, true);
    plat::null::setMouseButton(0, false);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    DIMOUSESTATE state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[0], 0);
}

TEST_F(DInputTest, DataFormatMustBeTheDevicesOwnAndSetBeforeAcquiring) {
    Held<IDirectInputDevice8> keyboard;
    // Created directly, because open() would already set the format whose absence is tested first.
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard.p, nullptr), DI_OK);
    // Without a data format the device does not know the layout to report in, so it cannot be
    // acquired.
    EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(keyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    // Refused even though it is the format already in use: while acquired, the layout cannot be
    // set at all.
    EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    // The keyboard does not need polling, so Poll succeeds without doing anything.
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
}

TEST_F(DInputTest, UnknownDevicesAreNotCreated) {
    // A value other than null, so that the check below proves the failed call cleared it.
    IDirectInputDevice8* device = reinterpret_cast<IDirectInputDevice8*>(1);
    const GUID unknown = {0x1234, 0x4A53, 0, {}};
    EXPECT_EQ(input->CreateDevice(unknown, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(input->CreateDevice(GUID_SysMouse, nullptr, nullptr), DIERR_INVALIDPARAM);
    // Makes creation fail for a device that is known, unlike the GUID above, to show that the
    // backend's own error is passed on.
    plat::null::setInputResult(InputDevice::Mouse, InputCall::Create, DIERR_OUTOFMEMORY);
    EXPECT_EQ(input->CreateDevice(GUID_SysMouse, &device, nullptr), DIERR_OUTOFMEMORY);
    EXPECT_EQ(device, nullptr);
}

// --- Game controllers --------------------------------------------------------

TEST_F(DInputTest, EnumerationListsAttachedControllersAndStopsWhenAsked) {
    EXPECT_TRUE(enumerate(DI8DEVCLASS_GAMECTRL).empty());
    plat::null::attachJoystick("Pad One", "Gamepad X");
    const int second = plat::null::attachJoystick("Pad Two", "Gamepad Y");
    plat::null::attachJoystick("Pad Three", "Gamepad Z");
    // Taking out the middle one shows that the list skips a detached controller and keeps the
    // others in the order they were attached.
    plat::null::detachJoystick(second);

    std::vector<DIDEVICEINSTANCEA> pads = enumerate(DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_STREQ(pads[0].tszInstanceName, "Pad One");
    EXPECT_STREQ(pads[0].tszProductName, "Gamepad X");
    EXPECT_STREQ(pads[1].tszInstanceName, "Pad Three");
    // The low byte of dwDevType holds the type; the bytes above it carry other details.
    EXPECT_EQ(pads[0].dwDevType & 0xFF, DWORD(DI8DEVTYPE_JOYSTICK));
    // The instance GUID is what CreateDevice is given, so two attached controllers must not share
    // one.
    EXPECT_NE(std::memcmp(&pads[0].guidInstance, &pads[1].guidInstance, sizeof(GUID)), 0);
    EXPECT_EQ(enumerate(DI8DEVCLASS_ALL).size(), 4u); // mouse, keyboard and the two pads
    EXPECT_EQ(enumerate(DI8DEVCLASS_KEYBOARD).size(), 1u);

    int calls = 0;
    // Counts its calls and asks to stop at once. With two controllers attached, a count of 1 shows
    // that the request is obeyed, and stopping early still returns DI_OK.
    auto stop = [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL {
        ++*static_cast<int*>(ref);
        return DIENUM_STOP;
    };
    EXPECT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, stop, &calls, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    // The callback is valid again here, so the error can come only from the forced result.
    plat::null::setEnumDevicesResult(DIERR_GENERIC);
    EXPECT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, stop, &calls, DIEDFL_ATTACHEDONLY), DIERR_GENERIC);
}

TEST_F(DInputTest, AxesAreScaledToTheRangeWithTheDeadZoneCut) {
    const int pad = plat::null::attachJoystick("Pad", "Pad");
    Held<IDirectInputDevice8> device{openJoystick(2000)};
    ASSERT_NE(device.p, nullptr);
    struct Case {
        // The axis position as SDL gives it, from -32768 to 32767.
        int raw;
        LONG expected;
    } cases[] = {
        {0, 0},         {6000, 0},         {-6553, 0},       // inside 20 %
        {16384, 375},   {-16384, -375},                      // half way: (0.5 - 0.2) / 0.8
        {32767, 1000},  {-32768, -1000},  {26214, 750},     // 0.8: (0.8 - 0.2) / 0.8
    };
    // What lies beyond the dead zone is stretched over the whole range, so the value starts from 0
    // at its edge instead of jumping. Half way gives (0.5 - 0.2) / 0.8 = 0.375, which is 375 of
    // 1000.
    for (const Case& c : cases) {
        plat::null::setJoystickAxis(pad, 0, c.raw);
        // The second axis gets the mirrored position, which tests both signs at once. For -32768
        // that is 32768, one more than a 16-bit axis can hold, and it must still end at 1000.
        plat::null::setJoystickAxis(pad, 1, -c.raw);
        ASSERT_EQ(device->Poll(), DI_OK);
        DIJOYSTATE state{};
        ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
        EXPECT_EQ(state.lX, c.expected) << c.raw;
        EXPECT_EQ(state.lY, -c.expected) << c.raw;
        EXPECT_EQ(state.lZ, 32767) << "an axis left at DirectInput's own range rests at its middle";
        // All bits set is DirectInput's value for a hat that is not pressed.
        EXPECT_EQ(state.rgdwPOV[0], 0xFFFFFFFFu);
    }
    plat::null::setJoystickButton(pad, 0, true);
    // The last of the 32 buttons that DIJOYSTATE has room for.
    plat::null::setJoystickButton(pad, 31, true);
    DIJOYSTATE state{};
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);
    EXPECT_EQ(state.rgbButtons[31], 0x80);

    // The backend's own record of the settings, read to show that openJoystick() reached both
    // axes.
    plat::null::InputDeviceRecord record = plat::null::inputDevice(InputDevice::Joystick);
    EXPECT_EQ(record.rangeMin[0], -1000);
    EXPECT_EQ(record.rangeMax[1], 1000);
    EXPECT_EQ(record.deadZone[0], 2000u);
    EXPECT_EQ(record.deadZone[1], 2000u);
}

TEST_F(DInputTest, PropertyErrors) {
    plat::null::attachJoystick("Pad", "Pad");
    Held<IDirectInputDevice8> pad;
    // Created directly instead of with open(), since the first check needs a device without a data
    // format.
    ASSERT_EQ(input->CreateDevice(enumerate(DI8DEVCLASS_GAMECTRL).at(0).guidInstance, &pad.p, nullptr), DI_OK);
    const DIPROPHEADER header{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET};
    DIPROPRANGE range{header, -1000, 1000};
    EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DIERR_NOTINITIALIZED); // no data format yet
    ASSERT_EQ(pad->SetDataFormat(&c_dfDIJoystick), DI_OK);

    // Has room for both property structures, of which a case fills the one that its property uses.
    // The refused ones have an empty range (5 to 5), an offset where no axis lies, a wrong
    // structure size, and a dead zone one above the limit of 10000. DIPH_DEVICE names no axis and
    // applies to the whole device.
    struct Case {
        const GUID* property;
        DIPROPRANGE range;
        DIPROPDWORD dword;
        HRESULT expected;
    } cases[] = {
        {&DIPROP_RANGE, {header, -1000, 1000}, {}, DI_OK},
        {&DIPROP_RANGE, {header, 5, 5}, {}, DIERR_INVALIDPARAM},
        {&DIPROP_RANGE, {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 100, DIPH_BYOFFSET}, 0, 1}, {},
         DIERR_OBJECTNOTFOUND},
        {&DIPROP_RANGE, {{8, sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, 0, 1}, {}, DIERR_INVALIDPARAM},
        {&DIPROP_RANGE, {{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -5, 5}, {}, DI_OK},
        {&DIPROP_DEADZONE, {}, {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET}, 10000},
         DI_OK},
        {&DIPROP_DEADZONE, {}, {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET}, 10001},
         DIERR_INVALIDPARAM},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Picks the structure that belongs to the property. Both begin with the same header, which
        // is all that SetProperty is handed; it tells the rest from the property and the size.
        const DIPROPHEADER* h = c.property == &DIPROP_RANGE ? &c.range.diph : &c.dword.diph;
        EXPECT_EQ(pad->SetProperty(*c.property, h), c.expected) << "case " << i;
    }
    EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);

    // The range is fixed while the device is acquired; the dead zone is not.
    ASSERT_EQ(pad->Acquire(), DI_OK);
    // The very range that was accepted before, so the acquisition is the sole reason for the
    // refusal.
    EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DIERR_ACQUIRED);
    DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, 500};
    EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);

    // The keyboard has no axes.
    Held<IDirectInputDevice8> keyboard{open(GUID_SysKeyboard, c_dfDIKeyboard)};
    // The header is well formed, so the refusal comes from the kind of device.
    EXPECT_EQ(keyboard->SetProperty(DIPROP_RANGE, &range.diph), DIERR_UNSUPPORTED);
}

TEST_F(DInputTest, UnpluggedControllerIsLostAndCannotBeAcquired) {
    const int pad = plat::null::attachJoystick("Pad", "Pad");
    Held<IDirectInputDevice8> device{openJoystick(0)};
    ASSERT_NE(device.p, nullptr);
    DIJOYSTATE state{};
    // Shows that the controller reads properly while it is plugged in, so the loss below is due to
    // the detaching.
    ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
    plat::null::detachJoystick(pad);
    // The failed read also ends the acquisition, so Poll further down reports a device that is not
    // acquired rather than a second loss.
    EXPECT_EQ(device->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
    EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
}

TEST_F(DInputTest, InjectedFailuresChangeNothing) {
    Held<IDirectInputDevice8> keyboard{open(GUID_SysKeyboard, c_dfDIKeyboard)};
    // Forces the result of one call on one device; it holds until it is set back to DI_OK below.
    plat::null::setInputResult(InputDevice::Keyboard, InputCall::Acquire, DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(keyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
    EXPECT_FALSE(plat::null::inputDevice(InputDevice::Keyboard).acquired);
    plat::null::setInputResult(InputDevice::Keyboard, InputCall::Acquire, DI_OK);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    // Two calls were made and one succeeded, so a refused Acquire is not counted.
    EXPECT_EQ(plat::null::inputDevice(InputDevice::Keyboard).acquireCalls, 1);
}

TEST_F(DInputTest, ReleasedDeviceIsRecordedAndLetsGoOfTheMouse) {
    // A plain pointer instead of Held, because the test checks what Release returns and must be
    // the one to call it.
    IDirectInputDevice8* mouse = open(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_EXCLUSIVE);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    plat::null::InputDeviceRecord record = plat::null::inputDevice(InputDevice::Mouse);
    EXPECT_TRUE(record.created);
    EXPECT_EQ(record.cooperativeFlags, DWORD(DISCL_FOREGROUND | DISCL_EXCLUSIVE));
    // Compares addresses: the record keeps the pointer to the format it was given.
    EXPECT_EQ(record.format, &c_dfDIMouse);
    EXPECT_TRUE(record.acquired);
    EXPECT_EQ(mouse->Release(), 0u);
    // The record is a copy taken at the time of the call, so it has to be fetched again. It can
    // still be read after the device is gone.
    record = plat::null::inputDevice(InputDevice::Mouse);
    EXPECT_TRUE(record.released);
    EXPECT_FALSE(record.acquired);
    plat::null::moveMouse(5, 5); // nothing counts it any more
    // A second mouse must start from nothing and not inherit the movement made while no device
    // existed.
    Held<IDirectInputDevice8> again{open(GUID_SysMouse, c_dfDIMouse, DISCL_FOREGROUND | DISCL_EXCLUSIVE)};
    ASSERT_EQ(again->Acquire(), DI_OK);
    DIMOUSESTATE state{};
    ASSERT_EQ(again->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
}

// --- The system cursor ------------------------------------------------------

TEST_F(DInputTest, AbsoluteMouseEventPlacesTheCursorOnTheScreen) {
    // A width and height that differ, so that swapping the two would show.
    plat::null::setScreenSize(1000, 500);
    // An absolute event spans the screen with 0 to 65535 on either axis, and the result is rounded
    // to the nearest pixel. For 123 of 1000 the caller sends 8060, which maps back to 122.99 and
    // so to 123, where cutting off would give 122. Values at or past the end stop at the last
    // pixel, 999.
    struct Case {
        DWORD dx, dy;
        int x, y;
    } cases[] = {
        {0, 0, 0, 0},
        {65535, 65535, 999, 499},
        {32767, 32767, 500, 250},
        // What a caller's truncation of pixel * 65535 / size gives comes back unchanged.
        {DWORD(123 * 65535 / 1000), DWORD(77 * 65535 / 500), 123, 77},
        {70000, 0, 999, 0},
    };
    for (const Case& c : cases) {
        mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, c.dx, c.dy, 0, 0);
        plat::null::CursorPlacement placement{};
        ASSERT_TRUE(plat::null::lastCursorPlacement(&placement));
        EXPECT_EQ(placement.x, c.x) << c.dx;
        EXPECT_EQ(placement.y, c.y) << c.dy;
        // The record keeps the coordinate as it was sent, even the 70000 that lies outside the
        // range.
        EXPECT_EQ(placement.dx, c.dx);
    }
    // Forgets the placements of the loop, so that the check below can see only the relative event.
    plat::null::resetInput();
    mouse_event(MOUSEEVENTF_MOVE, 10, 10, 0, 0); // relative movements are not ours to make
    // The result alone matters here, so no structure is passed to fill.
    EXPECT_FALSE(plat::null::lastCursorPlacement(nullptr));
}

// --- The SDL backend on a headless display -----------------------------------

constexpr UINT kTitleId = 9203;
// Built before main runs, so the title is there by the time a fixture creates its window.
const AfxStringResource title(kTitleId, "Input Test");

// Takes its window and backend set-up from the base class, which is also where hwnd comes from. It
// does not share the helpers of DInputTest, so the test creates its devices step by step.
class DInputSdlTest : public test::GLDeviceTest {
protected:
    DInputSdlTest() : GLDeviceTest(kTitleId) {}
};

TEST_F(DInputSdlTest, DevicesAreAcquiredAndReadOnAHeadlessDisplay) {
    // Declared before the devices and therefore destroyed after them.
    Held<IDirectInput8> input;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8,
                                 reinterpret_cast<LPVOID*>(&input.p), nullptr),
              DI_OK);
    // Counts the devices through the reference argument and carries on to the end of the list.
    auto count = [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL {
        ++*static_cast<int*>(ref);
        return DIENUM_CONTINUE;
    };
    int devices = 0;
    EXPECT_EQ(input->EnumDevices(DI8DEVCLASS_ALL, count, &devices, DIEDFL_ATTACHEDONLY), DI_OK);
    // A lower bound only, since controllers may be plugged into the machine that runs the test.
    EXPECT_GE(devices, 2); // the system keyboard and mouse at least

    Held<IDirectInputDevice8> keyboard, mouse;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard.p, nullptr), DI_OK);
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse.p, nullptr), DI_OK);
    // Unlike the null backend's tests, which pass no window, this one ties the devices to a real
    // window.
    ASSERT_EQ(keyboard->SetCooperativeLevel(hwnd, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(hwnd, DISCL_FOREGROUND | DISCL_EXCLUSIVE), DI_OK);
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    // Nothing can take the focus of a headless display.
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    DIMOUSESTATE state{};
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Nothing moves the mouse between Acquire and this read, so the count must start at 0.
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(mouse->Unacquire(), DI_OK);
}

} // namespace
