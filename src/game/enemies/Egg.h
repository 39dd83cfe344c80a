// The enemies' standard shot: a bullet that flies straight, strikes the first
// player-side area it passes over, leaves silently off screen, and breaks with a
// splash and a sound near the bottom of the field. Every host moves it from the same
// start values; the server decides the hit, the break and the end.
//
// Creating one (every host alike, or the server): new, registerObject, construct,
// rpc_netPostReplicate, rpc_netPostInitialState, then the enemy-shot layer's add-child.
#pragma once

#include <cstdint>

#include "engine/net/RPC.h"
#include "game/players/Bullet.h"

class Texture;

class Egg : public Bullet {
    QEL_DECLARE_CLASS(Egg)
public:
    // The height below which an egg breaks: groundOffset + kGroundLevel.
    static constexpr float kGroundLevel = -250.0f;

    // Skin "egg:0"; the ground offset drawn (-16..0, cosmetic generator).
    Egg();
    ~Egg() override;

    // Moves; the server ends it off screen or at the ground and tests the hit. No
    // state clock, no children.
    void tick(double time, double dt) override;
    // The GameObject fields, then the velocity.
    void netReplicate(Packet& packet) override;

    // Sender and body.
    void construct(const D3DXVECTOR3& position, float heading, float speed, bool bBigEndian, bool bBig);
    void local_construct(const D3DXVECTOR3& position, float heading, float speed, bool bBigEndian, bool bBig);
    // Clients: the splash into the under-effect layer and its sound.
    void local_break();

    // The frame of "egg" for the two flags.
    static int32_t skinIndex(bool bBigEndian, bool bBig);

    D3DXVECTOR3 velocity{0, 0, 0};
    float groundOffset = 0;

    class ConstructRpc;
    class BreakRpc;
};

// The splash of a broken egg: plays the frames of "eggBreak" once and goes. Local only.
class EggBreak : public Renderable {
public:
    explicit EggBreak(const D3DXVECTOR3& position);
    ~EggBreak() override;

    void tick(double time, double dt) override;

    // The frame shown at a progress for n frames.
    static int32_t frameAt(float progress, int32_t frameCount);

    Texture* texture = nullptr; // a resource
    float progress = 0;
    float rate = 0;
};

class Egg::ConstructRpc : public BulletTargetRpc<Egg> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // A position, heading or speed that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 _position{0, 0, 0};
    float _heading = 0;
    float speed = 0;
    bool bBigEndian = true;
    bool bBig = false;
};

class Egg::BreakRpc : public BulletTargetRpc<Egg> {
    QEL_DECLARE_CLASS(BreakRpc)
public:
    BreakRpc() : BulletTargetRpc<Egg>(EXECONCLIENT) {}
    void execute() override;
};
