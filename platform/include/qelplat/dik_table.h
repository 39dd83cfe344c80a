// The one table of keyboard keys: every DirectInput scan code with its DIK_ name,
// the SDL scancode (USB usage number) that delivers it and the virtual key that
// MapVirtualKeyA gives for it. Keyboard reads, the keyboard layout and the key
// names all go through it, so they cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

struct DikKey {
    uint8_t dik;         // DIK_ code
    const char* name;    // "DIK_ESCAPE"
    int sdlScancode;     // SDL_Scancode value; 0 when no SDL key delivers the code
    uint8_t virtualKey;  // MapVirtualKeyA(dik, MAPVK_VSC_TO_VK); 0 for extended codes
};

// Every DIK_ code from 0x01 to 0xED that DirectInput names, in ascending order;
// no code and no SDL scancode appears twice.
std::span<const DikKey> dikKeys();
// The entry of a DIK_ code; null for a code without a name.
const DikKey* findDikKey(int dik);
// The DIK_ code of an SDL scancode; 0 for a key DirectInput has no code for.
uint8_t dikFromSdlScancode(int scancode);

} // namespace plat
