/*
 * Turns a style number into a texture and rebuilds a panel's three frames from it. Both setStyle
 * methods look the texture up and hand it to ThemedPanel::setFrameTexture, which destroys the old
 * frames and creates new ones with the borders the panel has at that moment. Borders must
 * therefore be set before the style; changing them later shows only after the next
 * setFrameTexture.
 */
#include "game/menus/GUItheme.h"

#include "engine/core/ErrorManager.h"
#include "engine/media/Texture.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/WidgetResources.h"

ThemedPanel::ThemedPanel() = default;

ThemedPanel::~ThemedPanel() {
    for (FramedPanel*& f : frames) {
        if (f)
            f->destroy();
        f = nullptr;
    }
}

void ThemedPanel::setFrameTexture(Texture* texture) {
    for (int slot : {0, 2, 1}) {
        // Slots are empty on the first call and filled on later ones, when a panel is restyled.
        if (frames[slot]) {
            frames[slot]->destroy();
            frames[slot] = nullptr;
        }
    }
    // Slot 0 shows skin 1, slot 1 skin 2 and slot 2 skin 0.
    const int skinOfSlot[3] = {1, 2, 0};
    for (int slot = 0; slot < 3; ++slot) {
        frames[slot] = new FramedPanel(textureFrame(texture, skinOfSlot[slot]));
        frames[slot]->setBorders(borderLeft, borderTop, borderBottom, borderRight);
    }
}

GUItheme::GUItheme(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                   FontQuad* font)
    : values{a, b, c, d, e, f, g}, font(font) {}

GUItheme::~GUItheme() = default;

void GUIthemeStandard::setStyle(ThemedPanel* panel, int style) {
    static const char* const kTextures[12] = {
        nullptr,
        "gui-invisible",
        "gui-standard-generic",
        "gui-standard-thickframe",
        "gui-standard-thinframe",
        "gui-standard-groove",
        "gui-standard-panel-bevelinner",
        "gui-standard-editbox",
        "gui-standard-button",
        "gui-standard-button-nogroove",
        "gui-standard-tab",
        "gui-standard-tab-selected",
    };
    if (style < 0 || style > 11)
        QEL_ERROR("Unhandled style");
    if (style == 0)
        return;
    // These two styles bring their own borders, stored before setFrameTexture reads them. They
    // stay on the panel if it is given another style afterwards.
    if (style == 10 || style == 11) {
        panel->borderLeft = 10;
        panel->borderTop = 5;
        panel->borderBottom = 5;
        panel->borderRight = 10;
    }
    panel->setFrameTexture(findTexture(kTextures[style]));
    // Changes the theme itself, not the panel.
    if (style == 3)
        values[2] = 2;
}

void GUIthemeMinimal::setStyle(ThemedPanel* panel, int style) {
    if (style < 0 || style > 11)
        QEL_ERROR("Unhandled style");
    if (style == 0)
        return;
    panel->setFrameTexture(findTexture(style == 1 ? "gui-invisible" : "gui-minimal-generic"));
}
