// The enemies' shots at the players (besides the egg and the thick laser): two bolts
// that fly straight at a speed the enemy gives, and three tapered beams that open
// from an enemy's gun, stay open a while and close, striking the first player-side
// area inside the cone on every server tick while open. None has an owner, so none
// counts in the shot statistics.
//
// Creation (inside the enemy's attack, every host): new kind; registerObject; the
// construct call; rpc_netPostReplicate; rpc_netPostInitialState; the enemy-shot
// layer's rpc_addChild.
#pragma once

#include <cstdint>

#include "engine/core/ObjectRef.h"
#include "game/players/Bullet.h"

class Packet;
class Sound;
class SoundEmitter;
class TaperQuad;

// The construct call of the bolts: start position (world), heading and speed.
template <class T>
class BoltConstructRpc : public BulletTargetRpc<T> {
public:
    // Values that are not finite fail the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override { this->target->local_construct(_relPosition, _heading, _speed); }

    D3DXVECTOR3 _relPosition{0, 0, 0};
    float _heading = 0;
    float _speed = 0;
};

// What the two bolts share (a plain C++ base, not a class of its own in the class
// table): place, turn and speed from the construct call, and the flight with its
// swept test against the player-side areas. Destroyed on impact.
class BoltBullet : public Bullet {
public:
    // Flies (every host); on the server strikes, then leaves the screen.
    void tick(double time, double dt) override;
    // The GameObject fields, then `speed`.
    void netReplicate(Packet& packet) override;

    void local_construct(const D3DXVECTOR3& position, float heading, float speed);

    float speed = 0;

    static constexpr float kExtraRadius = 10.0f;

protected:
    explicit BoltBullet(const char* frame);
};

class BulletPurpleBolt : public BoltBullet {
    QEL_DECLARE_CLASS(BulletPurpleBolt)
public:
    BulletPurpleBolt(); // "bulletPurpleBolt:0"
    ~BulletPurpleBolt() override;

    void construct(const D3DXVECTOR3& position, float heading, float speed);

    class ConstructRpc;
};

class BulletZigZag : public BoltBullet {
    QEL_DECLARE_CLASS(BulletZigZag)
public:
    BulletZigZag(); // "bulletZigZag:0"
    ~BulletZigZag() override;

    void construct(const D3DXVECTOR3& position, float heading, float speed);

    class ConstructRpc;
};

class BulletTaperBeam : public Bullet {
    QEL_DECLARE_CLASS(BulletTaperBeam)
public:
    // Not ended by impacts, always visible, owns its skin; no image or sound.
    BulletTaperBeam();
    // Releases the enemy link; the sound fades out over 0.25 s.
    ~BulletTaperBeam() override;

    // Ages (every host); on the server strikes while open and ends; on clients the
    // texture scrolls and the mesh opens and closes.
    void tick(double time, double dt) override;
    // The GameObject fields, then spread, progress and timeFactor.
    void netReplicate(Packet& packet) override;

    void construct(GameObject* enemy, const D3DXVECTOR3& origin, float heading, float spread, double timeFactor);
    void local_construct(GameObject* enemy, const D3DXVECTOR3& origin, float heading, float spread,
                         double timeFactor);

    // The opening angle at a progress, and whether the beam strikes then.
    static float openingAngle(float spread, float progress);
    static bool isActiveAt(float progress);

    // The skin (null for the bare beam).
    TaperQuad* mesh() const;

    Sound* beamSound = nullptr;
    float nearWidth = 0;
    float scrollSpeed = 0;
    float beamLength = 0;
    SoundEmitter* soundEmitter = nullptr; // owned
    ObjectRef enemyOwner{this};           // a GameObject
    float spread = 0;
    float progress = 0;
    double timeFactor = 0;

    class ConstructRpc;

protected:
    // A kind: its sound, widths and a TaperQuad skin over its frame.
    BulletTaperBeam(const char* frame, const char* sound, float nearWidth, float scrollSpeed, float beamLength);
};

class BulletTaperBeamGreen : public BulletTaperBeam {
    QEL_DECLARE_CLASS(BulletTaperBeamGreen)
public:
    BulletTaperBeamGreen();
    ~BulletTaperBeamGreen() override;
};

class BulletTaperBeamRed : public BulletTaperBeam {
    QEL_DECLARE_CLASS(BulletTaperBeamRed)
public:
    BulletTaperBeamRed();
    ~BulletTaperBeamRed() override;
};

class BulletTaperBeamYolk : public BulletTaperBeam {
    QEL_DECLARE_CLASS(BulletTaperBeamYolk)
public:
    BulletTaperBeamYolk();
    ~BulletTaperBeamYolk() override;
};

class BulletPurpleBolt::ConstructRpc : public BoltConstructRpc<BulletPurpleBolt> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class BulletZigZag::ConstructRpc : public BoltConstructRpc<BulletZigZag> {
    QEL_DECLARE_CLASS(ConstructRpc)
};

class BulletTaperBeam::ConstructRpc : public BulletTargetRpc<BulletTaperBeam> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // Values that are not finite fail the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    GameObject* _enemyOwner = nullptr;
    D3DXVECTOR3 origin{0, 0, 0};
    float _heading = 0;
    float _spread = 0;
    double _timeFactor = 0;
};
