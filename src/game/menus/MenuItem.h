// The base of every interactive widget of the front end: a framed Renderable with a
// caption, a hint line at the bottom of the screen, a highlight frame that fades in
// while the pointer is over it, a text colour that follows the hover, and a clicked
// flag that its screen reads once per tick with consumeClick.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/Renderable.h"
#include "engine/media/UColor.h"

class FontQuad;
class FramedPanel;
class Texture;

class MenuItem : public Renderable {
public:
    // Where the caption stands: left of, on, right of or above the frame.
    enum CaptionLocation { CAPTION_LEFT = 4, CAPTION_CENTRE = 5, CAPTION_RIGHT = 6, CAPTION_ABOVE = 8 };

    // At (x, y, z) with the frames of "gui-game-editbox" (borders 25, 0, 0, 25) at width 256.
    MenuItem(float x, float y, float z, std::string caption, std::string hint);
    ~MenuItem() override;

    // The children, then the hover (from the pointer of the context being ticked,
    // or forced), its fade at 4 per second, and the text colour.
    void tick(double time, double dt) override;
    // The frame (with its shadow), the highlight frame faded in, the value, the hint
    // while hovered and the caption. A hidden item draws nothing.
    void render() override;

    // The value-showing items draw their value here, at the item's position.
    virtual void drawValue(float x, float y, float z);
    // Sets the clicked flag and plays "mouseClick".
    virtual void onClick();

    // Both frames from skins 0 and 1 of the texture with the borders, at the frame's
    // own size; callers follow it with setWidth.
    void setFrameSkin(Texture* texture, int left, int top, int bottom, int right);
    // Both frames rebuilt to the width at the frame's own height.
    void setWidth(int width);
    // Whether the item was clicked since the last call.
    bool consumeClick();

    FramedPanel* normalFrame() const;
    FramedPanel* highlightFrameSkin() const;

    // The hover fraction after dt: towards 1 while hovered, else towards 0, at 4 a second.
    static double fadeHover(double fraction, bool hovered, double dt);
    // Hovered, enabled, and a mouse button went down this frame.
    bool isPressedOver() const;
    // A text through a temporary Renderable at a world point, turned (and scaled, unless
    // told not to) with the item; with a shadow (0, -4, 0) in 0x40000000 when asked.
    // Nothing without a font.
    void drawTextAt(FontQuad* textFont, const D3DXVECTOR3& world, UColor colour, uint8_t flags,
                    const std::string& text, bool shadow, bool withScale = true);
    // The same at a point of the item's own space.
    void drawTextAtLocal(FontQuad* textFont, const D3DXVECTOR3& local, UColor colour, uint8_t flags,
                         const std::string& text, bool shadow, bool withScale = true);

    static constexpr UColor kShadowColour = 0x40000000;

    int32_t captionLocation = CAPTION_LEFT;
    bool bDisabled = false;
    bool bDropShadow = true;
    bool bHovered = false;
    bool bForceHover = false;
    std::string caption;
    std::string disabledHint;
    bool bClicked = false;
    double hoverFraction = 0;
    UColor normalColor = 0xFF80C0FF;
    UColor highlightColor = 0xFFFFFFFF;
    UColor textColor = 0xFFFFFFFF;
    UColor disabledColor = 0xFF406080;
    std::string hint;
    FontQuad* font = nullptr; // not owned: fontMedium
    // Not a child: draws the highlight frame, where the item stood when made.
    Renderable highlightFrame;
};
