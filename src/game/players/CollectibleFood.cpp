/*
 * Handles food from its burst to the bite. The type selects a table row, from which
 * netPostReplicate takes skin, food value and points. Flight follows gravity with a spin of its
 * own, and the server corrects the motion after each bounce. On collection the base pays the
 * points first, then the food value goes to the player and to the wave statistics.
 */
#include "game/players/CollectibleFood.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/objects/EffectSupport.h"
#include "game/players/CollectibleRpc.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(CollectibleFood)

namespace {

constexpr float kPi = 3.14159265f;
// The switch that shows the first kind of food as a red herring.
constexpr int kRedHerringUnlockable = 6;
constexpr int32_t kSuperSizeType = 8;

// Reads the profile of the local host, so hosts may show different skins for the same food; its
// value and points do not depend on this.
bool redHerringOn() {
    return theGlobal && theGlobal->profiles &&
           theGlobal->profiles->getCurrentProfile().isUnlockableActive(kRedHerringUnlockable);
}

} // namespace

// Each row holds skin, food value and points. Type 1 stands out with 10 food and 1000 points, so
// the values do not rise steadily with the type.
const CollectibleFood::TypeRule CollectibleFood::kTypeRules[kTypes] = {
    {"food:0", 1, 100},  {"food:1", 10, 1000}, {"food:2", 1, 200},   {"food:3", 1, 400},   {"food:4", 1, 800},
    {"food:5", 2, 1600}, {"food:6", 3, 3200},  {"food:7", 4, 6400},  {"food:8", 5, 12800},
};

class CollectibleFood::ConstructRpc : public TypedConstructCall<CollectibleFood, kTypes> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class CollectibleFood::SetMotionRpc : public SetMotionCall<CollectibleFood> {
    QEL_DECLARE_CLASS(SetMotionRpc)
};

class CollectibleFood::TouchedRpc : public Collectible::TouchedRpc {
    QEL_DECLARE_CLASS(TouchedRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleFood::ConstructRpc, CollectibleFood_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleFood::SetMotionRpc, CollectibleFood_SetMotionRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(CollectibleFood::TouchedRpc, CollectibleFood_TouchedRpc)

CollectibleFood::CollectibleFood() {
    // Maps the draw to a rate between -2 pi and 2 pi, negative for the opposite direction: a draw
    // of 0 gives -2 pi, and 16384 gives no spin.
    spinRate = float(qelRand()) * (1.0f / 32768.0f) * 4 * kPi - 2 * kPi;
    spinAngle = float(qelRand()) * (1.0f / 32768.0f) * 2 * kPi;
}

CollectibleFood::~CollectibleFood() = default;

void CollectibleFood::construct(int32_t type, const D3DXVECTOR3& newPosition) {
    sendTypedConstruct<ConstructRpc>(this, type, newPosition);
}

void CollectibleFood::setMotion(const D3DXVECTOR3& newPosition, const D3DXVECTOR3& velocity) {
    sendMotion<SetMotionRpc>(this, newPosition, velocity);
}

void CollectibleFood::local_construct(int32_t type, const D3DXVECTOR3& newPosition) {
    // No spawn is counted here, because foodValue is not known until netPostReplicate has read the
    // table.
    burstFrom(_type, _velocity, type, newPosition);
}

void CollectibleFood::local_setMotion(const D3DXVECTOR3& newPosition, const D3DXVECTOR3& velocity) {
    takeMotion(_velocity, newPosition, velocity);
}

void CollectibleFood::netReplicate(Packet& packet) {
    Collectible::netReplicate(packet);
    doTypeIndex(packet, _type, kTypes);
    packet.doVector2(_velocity);
}

void CollectibleFood::netPostReplicate() {
    if (_type < 0 || _type >= kTypes) QEL_ERROR("Unknown type.");
    const TypeRule& rule = kTypeRules[_type];
    setSkin(findSkin(_type == 0 && redHerringOn() ? "redherring:0" : rule.skin));
    foodValue = rule.foodValue;
    basePoints = rule.basePoints;
    // Adds the food value and not one per item, so type 7 adds 4. Each call adds again.
    if (GameController* gc = GC) gc->waveStats.addFoodSpawned(foodValue);
}

void CollectibleFood::tick(double time, double dt) {
    Collectible::tick(time, dt);
    _velocity += acceleration * float(dt);
    const D3DXVECTOR3 newPosition = position + _velocity * float(dt);
    spinAngle += spinRate * float(dt);
    const D3DXVECTOR3 newRotation(0, 0, spinAngle);
    set(nullptr, &newPosition, &newRotation, nullptr);
    NestedBroadcastGuard server;
    // Must follow the set call above, since the bounce test reads the position member and not
    // newPosition.
    if (!server.bSkip && bounceOffField(_velocity)) setMotion(position, _velocity);
}

void CollectibleFood::touched(HitArea* areaTouched) {
    Collectible::touched(areaTouched);
    if (PlayerInfo* player = areaTouched->holder->getOwnerOrNull()) {
        // A player with 46 food who takes type 7 is set to 50. Without an owner this block is
        // skipped, but the bite and the statistic still follow.
        player->setFood(player->_food + foodValue);
        if (_type == kSuperSizeType) player->giveBonus(BONUS_SUPERSIZE, 0);
    }
    {
        NestedServerCallGuard client;
        if (!client.bSkip) {
            static const char* const kSmallBites[] = {"eat1", "eat2", "eat3"};
            static const char* const kBigBites[] = {"eat4", "eat5"};
            // Types 0 to 4 pick among three sounds, types 5 to 8 between two: type 6 with a draw
            // of 7 takes index 1, "eat5".
            const char* sound = _type <= 4 ? kSmallBites[qelRand() % 3] : kBigBites[qelRand() % 2];
            playSoundAt(findSound(sound), areaTouched->position, 0.0f, 0.1f);
        }
    }
    if (GameController* gc = GC) gc->waveStats.addFoodCollected(foodValue);
}
