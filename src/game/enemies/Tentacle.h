// An arm of a UFO boss: a bendable strip fixed to the saucer with a gun at its free
// end. The saucer tells it where to reach (converge) and when to shoot (fire); the arm
// eases its bend and the gun's roll toward the target, and the gun shoots its own kind
// of enemy shot. Only the four guns are ever made, and only by the UFO bosses.
//
// It is never given health, so hits never hurt it; its area still counts for contact
// and for stopping player shots. It lives and dies with its saucer.
#pragma once

#include <cstdint>

#include "engine/media/Interpolated.h"
#include "engine/media/Renderable.h"
#include "game/enemies/Enemy.h"

class StripSkin;

class Tentacle : public Enemy {
    QEL_DECLARE_CLASS(Tentacle)
public:
    // The strips of the two body lengths and the gun's hit area.
    static constexpr int32_t kStripSegments = 16;
    static constexpr int32_t kStripSegmentsLowDetail = 8;
    static constexpr float kAreaRadius = 16.0f;

    Tentacle();
    ~Tentacle() override;

    // The base follows the saucer, the bend and the aim ease; the strip bends and the
    // gun sits near the strip's end, turned to its aim.
    void tick(double time, double dt) override;
    // The strip, then the gun.
    void render() override;
    // The Enemy fields, bLong, restRotation, targetLocation, bendValue, aimAngle.
    void netReplicate(Packet& packet) override;
    // The hit area into the enemy list, then the strip skin of the body length.
    void netPostReplicate() override;

    // The shot of the gun kind from `origin` along `heading` (every host). Empty here.
    virtual void fire(const D3DXVECTOR3& origin, float heading);

    // Senders. The arguments travel as 16-bit floats: the sender's own body uses the
    // values the peers receive.
    void construct(const D3DXVECTOR3& relPosition, float restRotation, bool bLong);
    void converge(const D3DXVECTOR3& target, float convergeSpeed);
    void sendFire(const D3DXVECTOR3& origin, float heading);
    // Bodies.
    void local_construct(const D3DXVECTOR3& relPosition, float restRotation, bool bLong);
    void local_converge(const D3DXVECTOR3& target, float convergeSpeed);

    // The tentacle's root: its sequencer's output.
    D3DXVECTOR3 basePosition() const;
    // The muzzle of a gun k units along `heading` from `origin`.
    static D3DXVECTOR3 muzzle(const D3DXVECTOR3& origin, float heading, float k);

    bool bLong = false;
    float restRotation = 0;
    Renderable tentacleBody; // owns its strip skin once replicated
    InterpolatedValue bendValue;
    InterpolatedValue aimAngle;
    D3DXVECTOR3 targetLocation{0, 0, 0};

    class ConstructRpc;
    class ConvergeRpc;
    class FireRpc;

protected:
    // A shot by the creation pattern into the game's enemy-shot layer; `construct`
    // sends the shot's own construct call.
    template <class T, class Construct>
    T* launchShot(Construct&& construct);

private:
    StripSkin* strip() const;
};

// A thick laser tracer.
class TentacleLaserGun : public Tentacle {
    QEL_DECLARE_CLASS(TentacleLaserGun)
public:
    TentacleLaserGun();
    ~TentacleLaserGun() override;
    void fire(const D3DXVECTOR3& origin, float heading) override;

    class FireRpc;
};

// A red tapered beam tied to the gun.
class TentacleBeamGun : public Tentacle {
    QEL_DECLARE_CLASS(TentacleBeamGun)
public:
    TentacleBeamGun();
    ~TentacleBeamGun() override;
    void fire(const D3DXVECTOR3& origin, float heading) override;

    class FireRpc;
};

// A big egg.
class TentacleEggGun : public Tentacle {
    QEL_DECLARE_CLASS(TentacleEggGun)
public:
    TentacleEggGun();
    ~TentacleEggGun() override;
    void fire(const D3DXVECTOR3& origin, float heading) override;

    class FireRpc;
};

// A purple bolt.
class TentacleBoltGun : public Tentacle {
    QEL_DECLARE_CLASS(TentacleBoltGun)
public:
    TentacleBoltGun();
    ~TentacleBoltGun() override;
    void fire(const D3DXVECTOR3& origin, float heading) override;

    class FireRpc;
};

// Remote calls.
class Tentacle::ConstructRpc : public EnemyConstructCall<Tentacle> {
    QEL_DECLARE_CLASS(ConstructRpc)
public:
    // A value that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 relPosition{0, 0, 0};
    float _refRotation = 0;
    bool _bLong = false;
};

class Tentacle::ConvergeRpc : public EnemyTargetRpc<Tentacle> {
    QEL_DECLARE_CLASS(ConvergeRpc)
public:
    // A value that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 _targetLocation{0, 0, 0};
    float convergeSpeed = 0;
};

// The shape of the fire calls; each gun registers its own named copy, sent by nothing.
class TentacleFireCall : public EnemyTargetRpc<Tentacle> {
public:
    // A value that is not finite fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    D3DXVECTOR3 origin{0, 0, 0};
    float _heading = 0;
};

class Tentacle::FireRpc : public TentacleFireCall {
    QEL_DECLARE_CLASS(FireRpc)
};

class TentacleLaserGun::FireRpc : public TentacleFireCall {
    QEL_DECLARE_CLASS(FireRpc)
};

class TentacleBeamGun::FireRpc : public TentacleFireCall {
    QEL_DECLARE_CLASS(FireRpc)
};

class TentacleEggGun::FireRpc : public TentacleFireCall {
    QEL_DECLARE_CLASS(FireRpc)
};

class TentacleBoltGun::FireRpc : public TentacleFireCall {
    QEL_DECLARE_CLASS(FireRpc)
};
