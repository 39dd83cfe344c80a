// Food of nine kinds (types 0 to 8) worth food and points; 50 food make a super
// weapon. It bursts out, spins, falls, bounces and vanishes once at rest.
#pragma once

#include "game/players/Collectible.h"

class CollectibleFood : public Collectible {
    QEL_DECLARE_CLASS(CollectibleFood)
public:
    static constexpr int32_t kTypes = 9;

    CollectibleFood();
    ~CollectibleFood() override;

    void tick(double time, double dt) override;
    void netReplicate(Packet& packet) override;
    // Skin, food value and points from _type, then the spawn statistic; a type outside
    // 0..8 is fatal.
    void netPostReplicate() override;
    // Whether a construct or a copy gave it its type.
    bool netIsConstructed() const override { return _type >= 0 && _type < kTypes; }
    void touched(HitArea* areaTouched) override;

    // Senders.
    void construct(int32_t type, const D3DXVECTOR3& position);
    void setMotion(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);
    // Bodies.
    void local_construct(int32_t type, const D3DXVECTOR3& position);
    void local_setMotion(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity);

    struct TypeRule {
        const char* skin;
        int32_t foodValue;
        int32_t basePoints;
    };
    static const TypeRule kTypeRules[kTypes];

    class ConstructRpc;
    class SetMotionRpc;
    class TouchedRpc;

    D3DXVECTOR3 acceleration{0, -256, 0};
    int32_t foodValue = 0;
    int32_t _type = kTypes;
    D3DXVECTOR3 _velocity{0, 0, 0};
    float spinRate = 0;
    float spinAngle = 0;
};
