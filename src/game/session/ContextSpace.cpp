/*
 * Eases a star background's camera velocity and a second star field's opacity toward requested
 * targets. A request leaves setVelocity as a VelocityRpc through sendCall, and the call's execute
 * hands it to local_setVelocity, which only sets the targets of two interpolators. On clients
 * tickContents advances those interpolators, copies the level into the second field's alpha and
 * adds the velocity to the camera's rest position. hyperspaceStars stays null where the
 * constructor makes no second field, so it is tested before each use in the tick.
 */
#include "game/session/ContextSpace.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/Rect.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/objects/Starfield.h"
#include "game/session/GameControllerRpc.h"

QEL_IMPLEMENT_DYNAMIC(ContextSpace)
QEL_IMPLEMENT_DYNAMIC_NAMED(ContextSpace::VelocityRpc, ContextSpace_VelocityRpc)

namespace {

constexpr int kKeyF3 = 61;
constexpr float kTransitionSpeed = 0.25f; // a change takes 4 s
constexpr UColor kDebugBackground = 0x800000ff;

} // namespace

ContextSpace::ContextSpace()
    : hyperspaceLevel(0, kTransitionSpeed, true, false), cameraVelocity(0, kTransitionSpeed, true) {
    hyperspaceLevel.setValue(0.0f);
    cameraVelocity.setValue(D3DXVECTOR3(0, 0, 0));
    append(new Starfield(false));
    NestedServerCallGuard clientOnly;
    if (clientOnly.bSkip || effectDetail() < 1)
        return;
    hyperspaceStars = new Starfield(true);
    hyperspaceStars->color = withAlpha(hyperspaceStars->color, 0);
    append(hyperspaceStars);
}

ContextSpace::~ContextSpace() = default;

void ContextSpace::tickContents(double time, double dt) {
    Context::tickContents(time, dt);
    NestedServerCallGuard clientOnly;
    if (clientOnly.bSkip)
        return;
    cameraVelocity.tick(time, dt);
    if (hyperspaceStars) {
        hyperspaceLevel.tick(time, dt);
        // The level 0 to 1 becomes a whole alpha step, rounded down: 0.5 gives 127.5 and so alpha
        // 127.
        hyperspaceStars->color =
            withAlpha(hyperspaceStars->color, alphaByte(std::trunc(hyperspaceLevel.value * 255.0)));
    }
    D3DXVECTOR3& rest = blenderCamera()->restPosition;
    rest += cameraVelocity.value * float(dt);
    // Subtracting the period instead of resetting to 0 keeps the overshoot, so the tiled stars
    // show no jump: 763 becomes 1. One subtraction is enough while a tick moves less than one
    // period.
    if (rest.y > kWrapY)
        rest.y -= kWrapY;
}

void ContextSpace::renderContents() {
    const bool bServer = THEROLE && !THEROLE->isClient();
    const bool bF3 = theQel && theQel->input && (theQel->input->keyState[kKeyF3] & 0x80);
    if (!theQel || theQel->releaseMode || bServer || bF3) {
        Context::renderContents();
        return;
    }
    camera->visibleRect(0.0f).fill(kDebugBackground);
}

void ContextSpace::setVelocity(const D3DXVECTOR3& velocity, bool bHyperspace) {
    VelocityRpc call;
    call._velocity = velocity;
    call.bHyperspace = bHyperspace;
    sendCall(call, this);
}

void ContextSpace::local_setVelocity(const D3DXVECTOR3& velocity, bool bHyperspace) {
    cameraVelocity.setTarget(velocity);
    hyperspaceLevel.setTarget(bHyperspace ? 1.0f : 0.0f, 0.0f);
}

void ContextSpace::VelocityRpc::serialize(Packet& packet) {
    serializeTarget(packet, target);
    packet.doVector3(_velocity);
    packet.doBool(bHyperspace);
    // Checked only when reading. An infinite or NaN velocity would be added to the rest position
    // every tick and could never be cancelled out again.
    if (!packet.bWriting &&
        !(std::isfinite(_velocity.x) && std::isfinite(_velocity.y) && std::isfinite(_velocity.z)))
        packet.fail();
}

void ContextSpace::VelocityRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_velocity", _velocity);
    addPropertyBool(list, "bHyperspace", bHyperspace);
}

void ContextSpace::VelocityRpc::execute() {
    target->local_setVelocity(_velocity, bHyperspace);
}
