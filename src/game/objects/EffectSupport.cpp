/*
 * Typed resource lookups and small numeric helpers shared by the effects; they keep no state here,
 * though each random draw moves the generator behind qelRand on.
 */
#include "game/objects/EffectSupport.h"

#include <algorithm>

#include "engine/core/CRandom.h"
#include "engine/media/Skin.h"
#include "engine/media/Sound.h"
#include "game/app/Global.h"

Skin* findSkin(const std::string& name) {
    return findResourceAs<Skin>(name);
}

Sound* findSound(const std::string& name) {
    return findResourceAs<Sound>(name);
}

int32_t effectDetail() {
    return theGlobal ? theGlobal->detail() : Global::kDefaultDetail;
}

float effectRandom() {
    // A draw of 16384 gives 0.5 and 32767 gives just under 1.
    return float(qelRand()) * (1.0f / 32768.0f);
}

uint8_t alphaByte(double value) {
    // The clamp has to come before the cast, because converting a value outside the byte's range
    // is undefined.
    return uint8_t(std::clamp(value, 0.0, 255.0));
}

float easeOut(float t) {
    const float c = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - c) * (1.0f - c);
}
