/*
 * Gives the chicken boss a stage counter that decides its health and clothes. While stage is below
 * maxStage, die only sends the next stage; local_setStage then refills the health, drops one item
 * on clients and calls updateClothes. A host that receives the stage by replication reaches the
 * same look through netPostReplicate, without the falling item. The table of lost items,
 * isClothShown and the glove and boot tests in updateClothes encode the same order of loss and
 * must change together.
 */
#include "game/enemies/BossChickenClothed.h"

#include <algorithm>
#include <numbers>

#include "engine/core/Packet.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyHelpers.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/FallingDebris.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/StripSkin.h"

QEL_IMPLEMENT_DYNAMIC(BossChickenClothed)
QEL_IMPLEMENT_DYNAMIC(BossChickenClothed1)
QEL_IMPLEMENT_DYNAMIC(BossChickenClothed2)
QEL_IMPLEMENT_DYNAMIC(BossChickenClothed3)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChickenClothed::ConstructRpc, BossChickenClothed_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChickenClothed::SetStageRpc, BossChickenClothed_SetStageRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChickenClothed::DieRpc, BossChickenClothed_DieRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(BossChickenClothed::AttackRpc, BossChickenClothed_AttackRpc)

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kRingEggs = 10;

// The skins of the seven clothing parts, in member order.
constexpr const char* kClothSkins[BossChickenClothed::CLOTHCOUNT] = {
    "bossClothesScarf:0", "bossClothesCap:0",      "bossClothesPants:0",     "bossClothesCoat:0",
    "bossClothesShirt:0", "bossClothesUnderwear:0", "bossClothesUndershirt:0"};

// The item lost at each stage 1..11: its falling sprite, and where it was worn (a wing
// or leg index, or a clothing part).
enum WornOn { WING0, WING1, LEG0, LEG1, CLOTH };
// cloth counts only when on is CLOTH; the glove and boot rows hold -1.
struct LostItem {
    const char* sprite;
    WornOn on;
    int32_t cloth; // for CLOTH: the part's index in member order
};
// Indexed by the stage being entered. Row 0 is a filler, since dropItem is called for 1 to 11
// only. Row 3 drops the scarf, matching isClothShown, which hides it from stage 3 on.
constexpr LostItem kLostItems[BossChickenClothed::LASTITEMSTAGE + 1] = {
    {nullptr, CLOTH, -1},
    {"bossClothesGloves_0:1", WING1, -1},
    {"bossClothesGloves_0:1", WING0, -1},
    {"bossClothesScarf_0:0", CLOTH, 0},
    {"bossClothesBoots_0:0", LEG1, -1},
    {"bossClothesBoots_0:0", LEG0, -1},
    {"bossClothesCap_0:0", CLOTH, 1},
    {"bossClothesPants_0:0", CLOTH, 2},
    {"bossClothesCoat_0:0", CLOTH, 3},
    {"bossClothesShirt_0:0", CLOTH, 4},
    {"bossClothesUnderwear_0:0", CLOTH, 5},
    {"bossClothesUndershirt_0:0", CLOTH, 6},
};

} // namespace

BossChickenClothed::BossChickenClothed() {
    body.setSkin(findSkin("bossClothesNaked:0"));
    for (int32_t i = 0; i < CLOTHCOUNT; ++i) cloth(i)->setSkin(findSkin(kClothSkins[i]));
    // Replaces both masks set by the base constructor.
    resistantDamageMask = 2;
    vulnerableDamageMask = 4 | 16;
    setLootTable(*this, {{LOOT_POWERUP, 1.0f, 1}, {LOOT_FOOD8, 1.0f, 1}, {LOOT_FOOD7, 1.0f, 1}, {LOOT_FOOD6, 1.0f, 1},
                         {LOOT_FOODRANDOM, 1.0f, 5}, {LOOT_FOOD0, 1.0f, 10}});
    updateClothes();
    // The base constructor's call reached only the six chicken parts; this one also places the
    // clothes.
    invalidate();
}

BossChickenClothed::~BossChickenClothed() = default;

// This order is the index used by kClothSkins, kLostItems and isClothShown. i must be 0 to 6, as
// nothing checks it.
Renderable* BossChickenClothed::cloth(int32_t i) {
    Renderable* parts[CLOTHCOUNT] = {&scarf, &cap, &pants, &coat, &shirt, &underwear, &undershirt};
    return parts[i];
}

void BossChickenClothed::construct() {
    ConstructRpc call;
    sendCall(call, this);
}

void BossChickenClothed::local_construct() {
    BossChicken::local_construct(0.0f);
    // tuneClothed leaves startHealth at 0, so the usable health comes from here: stage 0 gives
    // 1000.
    setStage(0);
}

void BossChickenClothed::setStage(int32_t s) {
    SetStageRpc call;
    call._bossStage = s;
    sendCall(call, this);
}

// The first stage is the weakest: with 2000 per stage, stage 0 has 1000 and stage 7 has 15000.
int32_t BossChickenClothed::stageHealth(int32_t s) const { return healthPerStage * s + 1000; }

// The sound climbs as the boss undresses, from about -0.20 at stage 1 to 0.25 at stage 11, and
// stays there beyond.
float BossChickenClothed::loseClothingPitch(int32_t s) {
    return -0.25f + 0.5f * std::min(float(s) / float(LASTITEMSTAGE), 1.0f);
}

void BossChickenClothed::local_setStage(int32_t s) {
    // Stored first, because updateClothes reads the field and not s.
    stage = s;
    setHealth(stageHealth(s));
    {
        NestedServerCallGuard client;
        // Stage 0 is the fresh boss and loses nothing; the range also keeps the index inside
        // kLostItems.
        if (!client.bSkip && s >= 1 && s <= LASTITEMSTAGE) dropItem(s);
    }
    updateClothes();
}

void BossChickenClothed::dropItem(int32_t s) {
    const LostItem& item = kLostItems[s];
    Renderable* from = item.on == WING0  ? &wings[0]
                       : item.on == WING1 ? &wings[1]
                       : item.on == LEG0  ? &legs[0]
                       : item.on == LEG1  ? &legs[1]
                                          : cloth(item.cloth);
    D3DXVECTOR3 p;
    // The part's own origin in world space, so the item starts where it was worn, with the boss's
    // lean and stretch included.
    from->local2world(p, D3DXVECTOR3(0, 0, 0));
    addOverEffect(new FallingPiece(findSkin(item.sprite), p));
    addOverEffect(new SmokeBurst(5, p, 10, 50, 0, 2 * kPi, 1.0, 2.0, 2, 5, 0xFFFFFFFF));
    const float pitch = loseClothingPitch(s);
    playSoundAt(findSound("loseClothing"), position, pitch, pitch + 0.05f);
}

// A garment fully covered by another counts as not shown and is not drawn. At stage 8 the coat is
// gone, leaving shirt and underwear; at 10 only the undershirt is left, at 11 nothing.
bool BossChickenClothed::isClothShown(int32_t i, int32_t s) {
    switch (i) {
    case 0: return s < 3;              // scarf
    case 1: return s < 6;              // cap
    case 2: return s < 7;              // pants
    case 3: return s < 8;              // coat
    case 4: return s == 8;             // shirt: under the coat before, lost at 9
    case 5: return s >= 7 && s <= 9;   // underwear: under the pants before, lost at 10
    case 6: return s >= 9 && s <= 10;  // undershirt: under coat and shirt before, lost at 11
    default: return false;
    }
}

void BossChickenClothed::updateClothes() {
    const int32_t s = stage;
    for (int32_t i = 0; i < 2; ++i) {
        // The first wing keeps its glove one stage longer than the mirrored one.
        const bool bGloved = s < 2 - i;
        StripSkin* strip = wingSkin(i);
        strip->setTextureFrom(textureFrame(findTexture(bGloved ? "bossClothesGloves" : "chickenBossWing"), 0));
        // Set again after each change of texture, as in the base constructor.
        strip->setOrigin(4);
        wings[i].invalidate();
    }
    legs[0].setSkin(findSkin(s < 5 ? "bossClothesBoots:0" : "chickenBoss:1"));
    legs[1].setSkin(findSkin(s < 4 ? "bossClothesBoots:0" : "chickenBoss:1"));
    // Parts are only hidden, never removed, so the look can be rebuilt for any stage, in any
    // order.
    for (int32_t i = 0; i < CLOTHCOUNT; ++i) cloth(i)->bHidden = !isClothShown(i, s);
}

void BossChickenClothed::render() {
    BossChicken::render();
    // Later parts cover earlier ones, so this order runs from the skin outward and differs from
    // the member order.
    for (Renderable* part : {&undershirt, &underwear, &shirt, &pants, &coat, &cap, &scarf}) part->render();
}

void BossChickenClothed::netReplicate(Packet& packet) {
    BossChicken::netReplicate(packet);
    packet.doInt(stage);
    // Only the reader checks. The limit is the last stage of the item table, not this variant's
    // maxStage.
    if (!packet.bWriting && (stage < 0 || stage > kMaxStageOnWire)) packet.fail();
}

void BossChickenClothed::netPostReplicate() {
    BossChicken::netPostReplicate();
    updateClothes();
}

void BossChickenClothed::invalidate() {
    BossChicken::invalidate();
    for (int32_t i = 0; i < CLOTHCOUNT; ++i) cloth(i)->setPostXform(xform);
}

void BossChickenClothed::die(GameObject* fromObject) {
    // Returning early skips the base death, so points, loot, explosion and the clearing of shots
    // wait for the last stage. With maxStage 7 the health must run out eight times.
    if (stage < maxStage) {
        setStage(stage + 1);
        return;
    }
    BossChicken::die(fromObject);
}

void BossChickenClothed::attack(const D3DXVECTOR3& at, int32_t) {
    NetRandom& random = THEROLE->netRandom;
    for (int32_t i = 0; i < kRingEggs; ++i) {
        // Speed, then heading, for each egg: twenty draws an attack, whose order must be the same
        // on every host. Headings are independent, so the eggs are not evenly spaced.
        const float speed = eggSpeedMin + random.getF(eggSpeedMax - eggSpeedMin);
        const float heading = random.getF(2 * kPi);
        launchEgg(at, heading, speed, false, true);
    }
    playSoundAt(findSound("eggDrop"), at, -0.25f, 0.25f);
}

// The call carries no x, because local_construct enters at 0.
void BossChickenClothed::ConstructRpc::execute() { target->local_construct(); }

// ---------------------------------------------------------------------------
// Variants

void BossChickenClothed::tuneClothed(const ClothedTuning& t) {
    // Size, wander box and first attack delay are not set here and keep the chicken boss's
    // defaults: size 1, bottom -100, 3 s.
    attackIntervalMin = t.attackIntervalMin;
    attackIntervalMax = t.attackIntervalMax;
    basePoints = t.points;
    maxStage = t.maxStage;
    flightSpeed = t.speed;
    healthPerStage = t.healthPerStage;
    eggSpeedMin = t.eggSpeedMin;
    eggSpeedMax = t.eggSpeedMax;
}

// Positional, in ClothedTuning's order: an attack every 4 to 5 s, 75000 points, last stage 7,
// flight speed 100, 2000 health per stage, egg speeds 100 to 200. Stages 0 to 7 add up to 64000
// health.
BossChickenClothed1::BossChickenClothed1() { tuneClothed({4.0, 5.0, 75000, 7, 100, 2000, 100, 200}); }

BossChickenClothed1::~BossChickenClothed1() = default;

// Ends at stage 9, in underwear and undershirt, after 122500 health in all.
BossChickenClothed2::BossChickenClothed2() { tuneClothed({3.0, 4.0, 300000, 9, 150, 2500, 100, 250}); }

BossChickenClothed2::~BossChickenClothed2() = default;

// Loses everything. Its last stage, 11, equals both LASTITEMSTAGE and kMaxStageOnWire, so a higher
// one would need both limits and the item table extended.
BossChickenClothed3::BossChickenClothed3() { tuneClothed({2.0, 3.0, 600000, 11, 200, 3000, 100, 300}); }

BossChickenClothed3::~BossChickenClothed3() = default;
