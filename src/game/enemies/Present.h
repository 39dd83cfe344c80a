// A gift box that drifts across the field in a straight line, slowly turning, in a
// random bright colour with a ribbon of another. Shot open it gives coins (more for a
// bigger box) and sometimes an atom or a gift, with a puff and sleigh bells; one that
// leaves the field going outwards is gone without a reward.
#pragma once

#include <cstdint>

#include "engine/media/Renderable.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyHelpers.h"

class Present : public Enemy {
    QEL_DECLARE_CLASS(Present)
public:
    // Skins, colours, a random roll and spin (cosmetic), 1000 points, atom and gift loot.
    Present();
    ~Present() override;

    // Drifts (every host); the server removes it once it leaves; clients spin it.
    void tick(double time, double dt) override;
    // The box, then the ribbon.
    void render() override;
    // The Enemy fields, then the velocity.
    void netReplicate(Packet& packet) override;
    // The coin loot by the box's size.
    void netPostReplicate() override;
    // The Enemy death, then (clients) a puff in the box's colour and sleigh bells.
    void die(GameObject* fromObject) override;

    // Sender; the values are rounded as the peers receive them.
    void construct(const D3DXVECTOR3& position, float speed, float heading, float scale);
    void local_construct(const D3DXVECTOR3& position, float speed, float heading, float scale);

    // Coins of a box of that scale: 1 at 0.25 or less up to 5 at 1.0 or more.
    static int32_t coinCount(float scale);

    float spinRate = 0;
    D3DXVECTOR3 velocity{0, 0, 0};
    Renderable ribbon;

    class ConstructRpc;
    class DieRpc;
};

class Present::ConstructRpc : public FlightConstructCall<Present> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

// Registered for every peer; deaths travel as the Enemy call.
class Present::DieRpc : public EnemyDieCall {
    QEL_DECLARE_CLASS(DieRpc)
};
