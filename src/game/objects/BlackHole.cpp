/*
 * Each tick of the hole tops up its child streaks, runs them through the base tick and then sets
 * its own roll and size from the clocks. The streaks are energy pulls in another colour that start
 * 50 to 300 units out at a random angle; they end themselves and so make room for new ones.
 */
#include "game/objects/BlackHole.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/objects/EffectSupport.h"

BlackHoleSwirl::BlackHoleSwirl(const D3DXVECTOR3& centre, float distance, float angle)
    : EnergyPull(centre, distance, angle) {
    color = BlackHole::kSwirlColour;
}

BlackHoleSwirl::~BlackHoleSwirl() = default;

BlackHole::BlackHole(const D3DXVECTOR3& position) : centre(position) {
    setSkin(findSkin("blackHole:0"));
    this->position = position;
    invalidate();
}

BlackHole::~BlackHole() = default;

int32_t BlackHole::swirlLimit(double age) {
    // At age 0 the root is 1 and one swirl is allowed, at 1 s it is 3 and nine are, and from 2 s
    // on the cap of 25 holds.
    const double root = 2.0 * age + 1.0;
    return int32_t(std::min(root * root, double(kMaxSwirls)));
}

void BlackHole::tick(double time, double dt) {
    if (int32_t(count()) < swirlLimit(stateBase.timeInState)) {
        const float distance = 50.0f + 250.0f * effectRandom();
        const float angle = 2.0f * std::numbers::pi_v<float> * effectRandom();
        append(new BlackHoleSwirl(centre, distance, angle));
    }
    QelBase::tick(time, dt);
    // Grows for two seconds and keeps turning at one radian a second.
    rotation.z = -float(time);
    const float size = float(std::min(stateBase.timeInState, 2.0));
    scale.x = size;
    scale.y = size;
    invalidate();
}

void BlackHole::render() {
    QelBase::render();
    Renderable::render();
}
