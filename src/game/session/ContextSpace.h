// The scrolling star field behind the game: its camera drifts through a tiled star
// field at the velocity the session asks for, and a streaked hyperspace field fades
// in for the jump between star systems. New velocities and the hyperspace look are
// reached over 4 s. The first sub-context of the game controller; only clients move.
#pragma once

#include "engine/media/Interpolated.h"
#include "engine/net/RPC.h"
#include "game/menus/ContextBlender.h"
#include "qelplat/d3dx8.h"

class Starfield;

class ContextSpace : public ContextBlender {
    QEL_DECLARE_CLASS(ContextSpace)
public:
    // The camera's rest y wraps back by this much (the star tile's period).
    static constexpr float kWrapY = 762.0f;

    // The normal star field; on a client with detail 1 or more also the hyperspace
    // field, transparent.
    ContextSpace();
    ~ContextSpace() override;

    // The star fields; on clients the velocity and hyperspace fade and the camera
    // drift.
    void tickContents(double time, double dt) override;
    // The stars, or outside release mode on a client without F3 a plain blue view.
    void renderContents() override;

    // Sends the velocity call (clients only) and runs it here on a client.
    void setVelocity(const D3DXVECTOR3& velocity, bool bHyperspace);
    void local_setVelocity(const D3DXVECTOR3& velocity, bool bHyperspace);

    InterpolatedValue hyperspaceLevel;
    Starfield* hyperspaceStars = nullptr; // a child, or null
    InterpolatedVector cameraVelocity;

    class VelocityRpc;
};

class ContextSpace::VelocityRpc : public RPC {
    QEL_DECLARE_CLASS(VelocityRpc)
public:
    VelocityRpc() : RPC(EXECONCLIENT) {}
    // Target, "_velocity" (three 16-bit floats), "bHyperspace"; a velocity that is no
    // number fails the message.
    void serialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;
    void execute() override;

    ContextSpace* target = nullptr;
    D3DXVECTOR3 _velocity{0, 0, 0};
    bool bHyperspace = false;
};
