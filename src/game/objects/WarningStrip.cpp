/*
 * Shows a textured ring and a caption that run on separate clocks: the ring fades and dies by its
 * own elapsed time, while the caption gets a fixed lifetime and fade times when it is built. The
 * constructor sets up both, tick() turns and fades the ring, and render() draws the ring before
 * the child caption. The zone markers only choose a colour and a text.
 */
#include "game/objects/WarningStrip.h"

#include <cmath>
#include <numbers>

#include "engine/core/Qel.h"
#include "engine/media/Quad.h"
#include "game/app/Global.h"
#include "game/menus/TextLabel.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/RingEffect.h"
#include "game/objects/RingQuad.h"
#include "language/Language.h"

namespace {

constexpr float kTapeLength = 256.0f;    // circumference per repeat of the tape
constexpr uint32_t kCentreVertically = 0x10;
constexpr UColor kCaptionColour = 0xFFFFFFFF;

} // namespace

WarningStrip::WarningStrip(const D3DXVECTOR3& position, float radius, UColor colour, const std::string& text) {
    ring = new RingQuad(effectDetail() != 0 ? RingEffect::kSegments : RingEffect::kSegmentsLowDetail);
    const Quad* tape = findFrame("warningStrip:0");
    ring->setTextureFrom(tape, tapeRepeats(radius));
    // A band of the tape's height centred on the radius.
    ring->build(radius + tape->height / 2.0f, radius - tape->height / 2.0f);
    pSkin = ring;
    bOwnsSkin = true;
    this->position = position;
    color = colour;
    invalidate();

    caption = new TextLabel(position.x, position.y, position.z, text, theGlobal->fontSmallOutline, kCaptionColour);
    caption->alignFlags |= kCentreVertically;
    caption->color = colour;
    caption->bDropShadow = false;
    // Taken from the constant, not from the duration member: changing duration later moves the end
    // of the ring but not that of the caption.
    caption->lifetime = kDuration;
    caption->fadeInTime = kFadeTime;
    caption->fadeOutTime = kFadeTime;
    append(caption);
}

WarningStrip::~WarningStrip() = default;

// Radius 100 has a circumference of about 628.3, or 2.45 repeats, which becomes 2.25. A radius
// below about 10.2 gives 0.
float WarningStrip::tapeRepeats(float radius) {
    // Once per 256 units of circumference, rounded down to a quarter.
    return std::trunc(2.0f * std::numbers::pi_v<float> * radius / kTapeLength * 4.0f) / 4.0f;
}

void WarningStrip::tick(double time, double dt) {
    QelBase::tick(time, dt);
    rotation.z += float(dt) * kTurnRate;
    invalidate();
    // The alpha uses elapsed before this tick's dt is added, so the first tick gives 0. At 0.25 s
    // and again at 2.75 s of the default three it is 127.5, before alphaByte.
    double alpha = 255.0;
    if (elapsed < kFadeTime)
        alpha = 255.0 * elapsed / kFadeTime;
    else if (duration - elapsed < kFadeTime)
        alpha = 255.0 * (duration - elapsed) / kFadeTime;
    color = withAlpha(color, alphaByte(alpha));
    elapsed += dt;
    if (elapsed > duration)
        bDead = true;
}

void WarningStrip::render() {
    Renderable::render();
    QelBase::render();
}

ZoneMarker::ZoneMarker(const D3DXVECTOR3& position, float radius) : ZoneMarker(position, radius, false) {}

ZoneMarker::ZoneMarker(const D3DXVECTOR3& position, float radius, bool bSafe)
    : WarningStrip(position, radius, bSafe ? kSafeColour : kDangerColour,
                   theQel->language->text(bSafe ? TEXT_SAFEZONE : TEXT_DANGERZONE)) {}

// The safe variant needs a factory because its constructor is private. The new marker has no
// parent yet; the caller has to add it to one.
ZoneMarker* ZoneMarker::ZoneMarkerSafe(const D3DXVECTOR3& position, float radius) {
    return new ZoneMarker(position, radius, true);
}
