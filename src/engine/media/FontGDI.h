// The engine's small system font for debug text (frame statistics, console):
// opaque white, in back-buffer pixels, over everything else. It gives up its
// device font while the device is lost and makes it again once the device is back.
#pragma once

#include "engine/core/QelBase.h"
#include "engine/core/Util.h"
#include "qelplat/d3dx8.h"

class FontGDI : public QelBase {
    QEL_DECLARE_CLASS(FontGDI)
public:
    // Creates the device font at once; a failure is fatal.
    FontGDI();
    ~FontGDI() override;

    // The device font on the graphics' device; fatal when it cannot be made.
    void createDXobject();
    // 2 -> 1 releases the device font, 1 -> 2 makes it again.
    void onQELmodeChange(int oldMode, int newMode) override;
    // The formatted text at x, y (pixels from the back buffer's top-left corner),
    // neither wrapped nor clipped. Nothing is drawn while there is no device font.
    void drawText(int x, int y, const char* format, ...) QEL_PRINTF(4, 5);

    // The font's description: the system's default face, 12 pixels high, normal weight.
    static LOGFONT logFont();

    ID3DXFont* dxFont = nullptr;
};
