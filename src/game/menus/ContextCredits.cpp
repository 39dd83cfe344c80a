/*
 * Lays out lines of text downwards from nextY as labels in roll, then moves them all upwards every
 * tick. Adding a line only places labels and lowers nextY; tickContents() gives them their motion,
 * their fade and their end. nextY does not move with the roll, so a line added after the roll has
 * started leaves a gap that grows with the time passed.
 */
#include "game/menus/ContextCredits.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "game/app/Global.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/TextLabel.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) { return theQel->language->text(key); }

float aspect() { return theQel->graphics ? theQel->graphics->fovAspect : 0.75f; }

} // namespace

ContextCredits::ContextCredits() {
    bDeleteWhenDone = true;
    // Below the plane, looking up at its centre: the lines recede as they climb.
    camera->position.y = -float(halfFieldHeight());
    roll = new QelBase;
    append(roll);
    // The first line stands 32 units above the bottom edge, the same distance as kFadeInStart, so
    // it begins about where the fade-in does.
    nextY = float(32 - halfFieldHeight());
}

ContextCredits::~ContextCredits() = default;

void ContextCredits::buildLine(const std::string& left, const std::string& right, float z, UColor colour) {
    FontQuad* font = theGlobal->fontMedium;
    TextLabel* label;
    if (!left.empty()) {
        // Half of the six-space gap is measured with the left text, so the centre line falls in
        // the middle of the gap. If the left text and three spaces measure 120, the label starts
        // at -120.
        const float w = float(font->measureText(left + "   ").width);
        label = new TextLabel(-w, nextY, z, left + "      " + right, font, colour);
        label->alignFlags = 0x12;
    } else {
        label = new TextLabel(0, nextY, z, right, font, colour);
        if (!right.empty())
            label->alignFlags = 0x4;
    }
    label->bDropShadow = false;
    roll->append(label);
}

void ContextCredits::addLine(std::string left, std::string right) {
    // The grey copy is added before the white line, so the white one is drawn over it.
    if (theGlobal->detail() >= 1)
        buildLine(left, right, 5.0f, 0xFF808080);
    buildLine(left, right, 0.0f, 0xFFFFFFFF);
    nextY -= kLineSpacing * float(theGlobal->fontMedium->lineHeight);
}

void ContextCredits::addTitle(std::string title) {
    struct Layer {
        float z;
        UColor colour;
        bool bShadow;
    };
    // From the deepest layer to the front, so that each is drawn over the one before; the front
    // layer alone has no shadow.
    constexpr Layer kLayers[] = {{10.0f, 0xFFC0C0C0, true}, {5.0f, 0xFF808080, true}, {0.0f, 0xFFFFFFFF, false}};
    for (const Layer& layer : kLayers) {
        auto* label = new TextLabel(0, nextY, layer.z, title, theGlobal->fontLarge, layer.colour);
        label->bDropShadow = layer.bShadow;
        roll->append(label);
    }
    nextY -= kLineSpacing * float(theGlobal->fontLarge->lineHeight);
}

void ContextCredits::fillCredits() {
    addTitle(text(TEXT_VANTOREL));
    addLine(text(TEXT_OMBERLITHCAPS), "");
    addLine("", "");
    addLine(text(TEXT_COPYRIGHT), "");
    addLine("", "");
    addLine(text(TEXT_CREDITS1A1), " ");
    addLine(text(TEXT_CREDITS1A2), " ");
    addLine(text(TEXT_CREDITS1A3), text(TEXT_CREDITS1B));
    addLine(text(TEXT_CREDITS2A), text(TEXT_CREDITS2B1));
    addLine(text(TEXT_CREDITS3A), text(TEXT_CREDITS3B));
    addLine(text(TEXT_CREDITS4A), text(TEXT_CREDITS4B));
    addLine(text(TEXT_CREDITS5A), text(TEXT_CREDITS5B1));
    // Counts through the text keys, so they must stay consecutive. The empty left text makes each
    // of these lines centred.
    for (int32_t key = TEXT_CREDITS5B2; key <= TEXT_CREDITS5B4; ++key)
        addLine("", text(key));
    addLine(text(TEXT_CREDITS6A), text(TEXT_CREDITS6B));
    addLine(text(TEXT_CREDITS10A), text(TEXT_CREDITS10B1));
    for (int32_t key = TEXT_CREDITS10B2; key <= TEXT_CREDITS10B44; ++key)
        addLine("", text(key));
}

// In a band from -300 to 300, y = 236 gives 64 / 128, alpha 127, and y = -204 gives the same on
// the way in. Between -140 and 172 a label is opaque. The top is tested first, so its fade wins in
// a band too short for both.
int ContextCredits::alphaAt(float y, float top, float bottom) {
    float fraction = 1.0f;
    if (y > top - kFadeOut)
        fraction = std::clamp((top - y) / kFadeOut, 0.0f, 1.0f);
    else if (y < bottom + kFadeInStart + kFadeInLength)
        fraction = std::clamp((y - (bottom + kFadeInStart)) / kFadeInLength, 0.0f, 1.0f);
    return int(255.0f * fraction);
}

void ContextCredits::tickContents(double time, double dt) {
    QelBase::tick(time, dt);

    // The band seen at depth 0 as if straight on.
    const float half = aspect() * (0.0f - camera->position.z);
    const float top = camera->target.y + half;
    const float bottom = camera->target.y - half;
    // The cast is unchecked: roll may hold nothing but TextLabels.
    for (BasicLink* node = roll->firstChild; node; node = node->next) {
        auto* label = static_cast<TextLabel*>(node);
        label->position += velocity * float(dt);
        label->invalidate();
        const int alpha = alphaAt(label->position.y, top, bottom);
        // Replaces the alpha byte alone, so grey and white layers keep their colours.
        label->color = UColor((label->color.argb & 0x00FFFFFFu) | (uint32_t(alpha) << 24));
        label->bHidden = alpha == 0;
        // Labels are marked rather than removed here, which keeps node->next valid for the rest of
        // the loop.
        if (label->position.y - kDeleteMargin > top)
            label->bDead = true;
    }
}
