// The chicken boss dressed in gloves, boots, scarf, cap, pants, coat, shirt and
// underwear. Each time its health runs out it loses one item, which falls off the
// screen, and comes back with more health, until its variant's last stage; the death
// there is the chicken boss's real one. It fires rings of ten big eggs in random
// directions. The numbered variants only set numbers.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossStageCall.h"

class BossChickenClothed : public BossChicken {
    QEL_DECLARE_CLASS(BossChickenClothed)
public:
    static constexpr int32_t CLOTHCOUNT = 7;
    // Stages past which no item is left to fall.
    static constexpr int32_t LASTITEMSTAGE = 11;
    // The highest stage a peer may send.
    static constexpr int32_t kMaxStageOnWire = 11;

    // The naked body under seven clothing parts; masks and loot.
    BossChickenClothed();
    // The seven parts, then the chicken boss.
    ~BossChickenClothed() override;

    // The chicken boss's drawing, then the clothes from the innermost out.
    void render() override;
    // The chicken boss's fields, then the stage.
    void netReplicate(Packet& packet) override;
    // The hit areas, then the clothes as the stage says (no falling effects).
    void netPostReplicate() override;
    // The chicken boss's, then the seven clothing parts follow.
    void invalidate() override;
    // Below the last stage: the next stage only. At the last: the real death.
    void die(GameObject* fromObject) override;
    // Ten big eggs in random directions from the position (every host alike).
    void attack(const D3DXVECTOR3& position, int32_t attackType) override;

    // Sender and bodies.
    void construct();
    void local_construct();
    void setStage(int32_t s);
    void local_setStage(int32_t s);
    // Gloves, boots and the clothing parts as `stage` says.
    void updateClothes();

    // healthPerStage x s + 1000.
    int32_t stageHealth(int32_t s) const;
    // Whether a clothing part (in member order scarf .. undershirt) shows at a stage.
    static bool isClothShown(int32_t cloth, int32_t s);
    // The pitch offset of the lost-item sound at a stage.
    static float loseClothingPitch(int32_t s);

    int32_t maxStage = 0;
    int32_t healthPerStage = 0;
    int32_t stage = 0;
    Renderable scarf;
    Renderable cap;
    Renderable pants;
    Renderable coat;
    Renderable shirt;
    Renderable underwear;
    Renderable undershirt;

    class ConstructRpc;
    class SetStageRpc;
    class DieRpc;
    class AttackRpc;

protected:
    // The numbers a variant sets.
    struct ClothedTuning {
        double attackIntervalMin, attackIntervalMax;
        int32_t points;
        int32_t maxStage;
        float speed;
        int32_t healthPerStage;
        float eggSpeedMin, eggSpeedMax;
    };
    void tuneClothed(const ClothedTuning& t);

private:
    // The seven in member order.
    Renderable* cloth(int32_t i);
    // Clients: the item lost at stage s falls from where it was worn.
    void dropItem(int32_t s);
};

class BossChickenClothed1 : public BossChickenClothed {
    QEL_DECLARE_CLASS(BossChickenClothed1)
public:
    BossChickenClothed1();
    ~BossChickenClothed1() override;
};

class BossChickenClothed2 : public BossChickenClothed {
    QEL_DECLARE_CLASS(BossChickenClothed2)
public:
    BossChickenClothed2();
    ~BossChickenClothed2() override;
};

class BossChickenClothed3 : public BossChickenClothed {
    QEL_DECLARE_CLASS(BossChickenClothed3)
public:
    BossChickenClothed3();
    ~BossChickenClothed3() override;
};

class BossChickenClothed::ConstructRpc : public EnemyConstructCall<BossChickenClothed> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    void execute() override;
};

class BossChickenClothed::SetStageRpc : public BossStageCall<BossChickenClothed> {
    QEL_DECLARE_CLASS(SetStageRpc)
};

// Registered for every peer; deaths and attacks travel as the Enemy calls.
class BossChickenClothed::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};

class BossChickenClothed::AttackRpc : public EnemyAttackCall {
    QEL_DECLARE_CLASS(AttackRpc)
};
