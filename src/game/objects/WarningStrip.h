// A slowly turning ring of warning tape with a centred caption that fades in, holds
// and fades out over three seconds; `ZoneMarker` is the one that marks a danger
// zone or a safe zone in play. Local effects that end themselves.
#pragma once

#include <string>

#include "engine/media/Renderable.h"

class RingQuad;
class TextLabel;

class WarningStrip : public Renderable {
public:
    // A band of the tape's height centred on the radius, the tape repeating once per
    // 256 units of circumference (rounded down to a quarter); the caption a child.
    WarningStrip(const D3DXVECTOR3& position, float radius, UColor colour, const std::string& text);
    ~WarningStrip() override;

    // The caption, the turn and the fade; dead once the duration has passed.
    void tick(double time, double dt) override;
    // The strip, then its caption.
    void render() override;

    // The tape's repeats around a ring of this radius.
    static float tapeRepeats(float radius);

    static constexpr double kDuration = 3.0;
    static constexpr double kFadeTime = 0.5;
    static constexpr float kTurnRate = 0.125f; // radians per second

    double duration = kDuration;
    double elapsed = 0;
    RingQuad* ring = nullptr;    // the skin, owned through bOwnsSkin
    TextLabel* caption = nullptr; // the only child
};

class ZoneMarker : public WarningStrip {
public:
    static constexpr uint32_t kDangerColour = 0xFFFFAD00;
    static constexpr uint32_t kSafeColour = 0xFF00FF00;

    // A danger zone: the current language's DANGERZONE text in orange.
    ZoneMarker(const D3DXVECTOR3& position, float radius);
    // A safe zone: the SAFEZONE text in green.
    static ZoneMarker* ZoneMarkerSafe(const D3DXVECTOR3& position, float radius);

private:
    ZoneMarker(const D3DXVECTOR3& position, float radius, bool bSafe);
};
