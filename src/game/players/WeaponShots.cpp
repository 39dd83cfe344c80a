/*
 * Small helpers with which the weapon types choose a table row, find the bullet layer, kick the
 * ship and play the shot sound. They keep no state of their own, so a result rests on the
 * arguments and the game objects at the time of the call.
 */
#include "game/players/WeaponShots.h"

#include "game/menus/NumericHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "game/session/GameController.h"

int weaponRow(int32_t level) {
    if (level < 0)
        return -1;
    if (level < 10)
        return level;
    return level < 20 ? 10 : 11;
}

int32_t volleySpreadStep(int32_t shotCounter) {
    // The mask also keeps a negative counter in 0 to 3: -1 becomes 3, so its step is 0.
    const int32_t step = (shotCounter & 3) - 1;
    return step == 2 ? 0 : step;
}

QelBase* playerBulletLayer() {
    GameController* gc = GC;
    return gc ? gc->playerShotLayer : nullptr;
}

void kickOwnerShip(Weapon& weapon, float magnitude) {
    if (PlayerObject* ship = weapon.getShip())
        ship->kickback(magnitude, 4.0f);
}

float shotPitch(int32_t level, float low, float high, float maxLevel) {
    return remapClamped(low, high, 0.0f, maxLevel, float(level));
}

void playShotSound(const char* sound, const D3DXVECTOR3& origin, float pitch) {
    playSoundAt(findSound(sound), origin, pitch, pitch);
}
