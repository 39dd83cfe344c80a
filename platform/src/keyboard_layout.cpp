// The US English keyboard layout behind MapVirtualKeyA and ToAscii.
#include "qelplat/dik_table.h"
#include "qelplat/winuser.h"

namespace {

// Translates keyboard codes by table and arithmetic. MapVirtualKeyA searches the key table shared
// through dik_table.h, in either direction. ToAscii takes a virtual key and the key state array
// and produces at most one character: letters, digits and the number pad are computed, and the
// rest is looked up in kTypedKeys. Nothing is remembered between calls.
struct TypedKey {
    BYTE virtualKey;
    char plain;
    char shifted;
};

// Keys whose character is not the virtual key's own letter or digit.
constexpr TypedKey kTypedKeys[] = {
    {VK_BACK, 8, 8},          {VK_TAB, 9, 9},           {VK_RETURN, 13, 13},      {VK_ESCAPE, 27, 27},
    {VK_SPACE, ' ', ' '},     {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
    {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
    {VK_OEM_7, '\'', '"'},    {VK_OEM_102, '\\', '|'},
};

// Indexed by the digit itself, so the string starts with the character above 0: Shift+2 reads
// index 2 and gives '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

UINT MapVirtualKeyA(UINT code, UINT mapType) {
    if (mapType == MAPVK_VSC_TO_VK) {
        const plat::DikKey* key = plat::findDikKey(static_cast<int>(code));
        return key ? key->virtualKey : 0;
    }
    if (mapType == MAPVK_VK_TO_VSC) {
        if (code == 0) return 0;
        // When several rows share a virtual key, the first one in table order wins.
        for (const plat::DikKey& key : plat::dikKeys())
            if (key.virtualKey == code) return key.dik;
    }
    return 0;
}

int ToAscii(UINT virtualKey, UINT, const BYTE* keyState, LPWORD out, UINT) {
    if (!keyState || !out) return 0;
    // The high bit means the key is held down; for Caps Lock the low bit holds the toggle.
    const bool shift = (keyState[VK_SHIFT] & 0x80) != 0;
    const bool control = (keyState[VK_CONTROL] & 0x80) != 0;
    const bool capsLock = (keyState[VK_CAPITAL] & 0x01) != 0;
    char c = 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) {
            // Control turns letters into codes 1 to 26: Ctrl+C gives 'C' - 'A' + 1 = 3.
            c = static_cast<char>(virtualKey - 'A' + 1);
        } else {
            // Shift and Caps Lock cancel each other out, so 'Q' with both active gives 'q'.
            c = static_cast<char>(shift != capsLock ? virtualKey : virtualKey - 'A' + 'a');
        }
    } else if (control) {
        return 0;
    } else if (virtualKey >= '0' && virtualKey <= '9') {
        c = shift ? kShiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey);
    } else if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        c = static_cast<char>('0' + (virtualKey - VK_NUMPAD0));
    } else {
        for (const TypedKey& key : kTypedKeys)
            if (key.virtualKey == virtualKey) c = shift ? key.shifted : key.plain;
    }
    if (c == 0) return 0;
    *out = static_cast<WORD>(static_cast<unsigned char>(c));
    return 1;
}
