// A gift box of one weapon type (0 to 6): collecting it switches the ship to that
// weapon, or raises its power level when the ship already has it. It drifts down
// and vanishes below the field.
#pragma once

#include "game/players/Collectible.h"

class CollectibleGift : public Collectible {
    QEL_DECLARE_CLASS(CollectibleGift)
public:
    static constexpr int32_t kTypes = 7;

    CollectibleGift();
    ~CollectibleGift() override;

    void tick(double time, double dt) override;
    // The box, then its bow.
    void render() override;
    void netReplicate(Packet& packet) override;
    // Box and bow colours from _type; a type outside 0..6 is fatal.
    void netPostReplicate() override;
    // Whether a construct or a copy gave it its type.
    bool netIsConstructed() const override { return _type >= 0 && _type < kTypes; }
    void touched(HitArea* areaTouched) override;

    // Senders.
    void construct(int32_t weaponType, const D3DXVECTOR3& position);
    // Body.
    void local_construct(int32_t weaponType, const D3DXVECTOR3& position);

    struct Colours {
        uint32_t box;
        uint32_t bow;
    };
    static const Colours kColours[kTypes];

    class ConstructRpc;
    class TouchedRpc;

    Texture* frameTexture = nullptr; // a resource
    Texture* bowTexture = nullptr;   // a resource
    Renderable bow;
    float animPhase = 0;
    int32_t _type = kTypes;
    D3DXVECTOR3 _velocity{0, 0, 0};
};
