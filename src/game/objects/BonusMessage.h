// The panel that slides in from the HUD's left edge when a player earns a bonus, with
// the bonus's name and its points. Made on clients; the HUD places, ticks and removes it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/Renderable.h"

class BonusMessage : public Renderable {
public:
    // Skin "hud:4", in `colour`.
    BonusMessage(const std::string& line1, const std::string& line2, uint32_t colour);

    // Eases in from one panel width left of basePosition to it over 0.5 s.
    void tick(double time, double dt) override;
    // The panel, then line1 left and line2 right in fontSmall.
    void render() override;

    // The x offset from basePosition at time t (w: the panel's width).
    static float slideOffset(double t, float w);

    D3DXVECTOR3 basePosition{0, 0, 0};
    std::string line1;
    std::string line2;
};
