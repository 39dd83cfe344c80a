// A coin of 100, 1000 or 10000 points (types 0, 1, 2): it bursts out, falls under
// gravity, bounces off the field's sides and floor and vanishes once at rest.
#pragma once

#include "game/players/Collectible.h"

class CollectibleCoin : public Collectible {
    QEL_DECLARE_CLASS(CollectibleCoin)
public:
    static constexpr int32_t kTypes = 3;

    CollectibleCoin();
    ~CollectibleCoin() override;

    void tick(double time, double dt) override;
    void netReplicate(Packet& packet) override;
    // Points, colour and scale from _type; a type outside 0..2 is fatal.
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
        int32_t basePoints;
        uint32_t color;
        float scale;
    };
    static const TypeRule kTypeRules[kTypes];

    class ConstructRpc;
    class SetMotionRpc;
    class TouchedRpc;

    D3DXVECTOR3 acceleration{0, -256, 0};
    int32_t _type = kTypes;
    Texture* frameTexture = nullptr; // a resource
    float animPhase = 0;
    D3DXVECTOR3 _velocity{0, 0, 0};
};
