// The two interface themes: each maps a style number to the frame texture of a
// themed panel. The game creates one of each at start-up and keeps them.
#pragma once

#include <cstdint>

class FontQuad;
class FramedPanel;
class Texture;

// The panel a theme styles: its borders in texels and three owned frame panels.
class ThemedPanel {
public:
    ThemedPanel();
    // Deletes the frame panels.
    virtual ~ThemedPanel();
    ThemedPanel(const ThemedPanel&) = delete;
    ThemedPanel& operator=(const ThemedPanel&) = delete;

    // The three frame panels replaced by new ones on skins 1, 2 and 0 of the
    // texture, each with this panel's borders; fatal when the texture has fewer skins.
    void setFrameTexture(Texture* texture);

    int32_t borderLeft = 0;
    int32_t borderTop = 0;
    int32_t borderBottom = 0;
    int32_t borderRight = 0;
    FramedPanel* frames[3] = {}; // owned
};

class GUItheme {
public:
    // Seven sizes that nothing reads, and the theme's font (not owned).
    GUItheme(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, FontQuad* font);
    virtual ~GUItheme();
    GUItheme(const GUItheme&) = delete;
    GUItheme& operator=(const GUItheme&) = delete;

    // Gives the panel the frames of the texture the style names; style 0 does
    // nothing and an unknown style is fatal ("Unhandled style").
    virtual void setStyle(ThemedPanel* panel, int style) = 0;

    int32_t values[7];
    FontQuad* font = nullptr;
};

// Styles 1 to 11: the invisible frame and the standard frames.
class GUIthemeStandard : public GUItheme {
public:
    using GUItheme::GUItheme;
    void setStyle(ThemedPanel* panel, int style) override;
};

// Styles 1 to 11: the invisible frame, then one generic frame for all others.
class GUIthemeMinimal : public GUItheme {
public:
    using GUItheme::GUItheme;
    void setStyle(ThemedPanel* panel, int style) override;
};
