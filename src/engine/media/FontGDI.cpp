/*
 * Keeps one D3DX font on the graphics device for plain text output: it is made in the constructor,
 * dropped and remade around a lost device, and drawText returns early while the pointer is null.
 */
#include "engine/media/FontGDI.h"

#include <cstdarg>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/media/D3DCheck.h"
#include "engine/media/QelGraphics.h"

QEL_IMPLEMENT_CLASS(FontGDI)

FontGDI::FontGDI() {
    createDXobject();
}

FontGDI::~FontGDI() {
    if (dxFont)
        dxFont->Release();
    dxFont = nullptr;
}

LOGFONT FontGDI::logFont() {
    LOGFONT font{};
    font.lfHeight = 12;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfWeight = FW_NORMAL;
    font.lfItalic = FALSE;
    font.lfUnderline = FALSE;
    font.lfStrikeOut = FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
    font.lfPitchAndFamily = 0;
    font.lfFaceName[0] = '\0';
    return font;
}

void FontGDI::createDXobject() {
    if (dxFont)
        dxFont->Release(); // never two fonts at once
    dxFont = nullptr;
    const LOGFONT logfont = logFont();
    QEL_DX_CHECK(D3DXCreateFontIndirect(theQel->graphics->dxDevice, &logfont, &dxFont),
                 "D3DXCreateFontIndirect(qel->pQelGraphics->dxDevice,&logfont,&dxFont)");
}

void FontGDI::onQELmodeChange(int oldMode, int newMode) {
    // Only these two transitions touch the font. It is given up on entering the lost state and
    // made on the way back, when the device can create resources again.
    if (oldMode == MODE_PAUSED && newMode == MODE_DEVICELOST) {
        if (dxFont)
            dxFont->Release();
        dxFont = nullptr;
    } else if (oldMode == MODE_DEVICELOST && newMode == MODE_PAUSED) {
        createDXobject();
    }
}

void FontGDI::drawText(int x, int y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformatString(format, args);
    va_end(args);
    if (!dxFont)
        return;
    // DT_NOCLIP lets the text run past the rectangle, so right and bottom can stay 0: only the
    // top-left corner places the text.
    RECT rect{x, y, 0, 0};
    dxFont->DrawTextA(text.c_str(), -1, &rect, DT_NOCLIP, 0xFFFFFFFF);
}
