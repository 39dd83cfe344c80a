/*
 * Circles the owner's ship while stepping back and forth through the frames of a texture. The
 * construct call leads to local_construct(), which stores the orbit and then creates the hit area.
 * Each tick moves the pan first, then advances animPhase and shows the matching frame unless the
 * client guard says to skip. The phase is not replicated, so hosts may show different frames at
 * the same moment.
 */
#include "game/players/AddOnFryingPan.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Texture.h"
#include "game/objects/EffectSupport.h"
#include "game/players/AddOnCalls.h"
#include "game/players/Collectible.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(AddOnFryingPan)

namespace {
constexpr float kHalfPi = 1.57079633f;
} // namespace

class AddOnFryingPan::ConstructRpc : public OrbitConstructCall<AddOnFryingPan> {
    QEL_DECLARE_CLASS(ConstructRpc)
};
class AddOnFryingPan::SetAngleRpc : public SetAngleCall<AddOnFryingPan> {
    QEL_DECLARE_CLASS(SetAngleRpc)
};
class AddOnFryingPan::AreaHitRpc : public AddOnAreaHitCall<AddOnFryingPan> {
    QEL_DECLARE_CLASS(AreaHitRpc)
};

QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnFryingPan::ConstructRpc, AddOnFryingPan_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnFryingPan::SetAngleRpc, AddOnFryingPan_SetAngleRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(AddOnFryingPan::AreaHitRpc, AddOnFryingPan_AreaHitRpc)

AddOnFryingPan::AddOnFryingPan() {
    frameTexture = findTexture("fryingPan");
    // A random start phase keeps several pans from swinging in step; a draw of 16384 gives 0.5.
    animPhase = float(qelRand()) * (1.0f / 32768.0f);
    setSkin(frameTexture->skins.empty() ? nullptr : frameTexture->skins[0]);
}

AddOnFryingPan::~AddOnFryingPan() = default;

void AddOnFryingPan::construct(PlayerInfo* newOwner, float radius, float spinRate, float angleOffset) {
    ConstructRpc call;
    call.set(newOwner, radius, spinRate, angleOffset);
    sendCall(call, this);
}

void AddOnFryingPan::setAngle(float angle) {
    SetAngleRpc call;
    call._angle = angle;
    sendCall(call, this);
}

void AddOnFryingPan::local_construct(PlayerInfo* newOwner, float radius, float spinRate, float angleOffset) {
    // Has to precede createHitArea(), as setOrbit() asserts that the add-on is not built yet.
    setOrbit(newOwner, radius, spinRate, angleOffset);
    createHitArea(D3DXVECTOR3(-14, 0, 0), 22);
}

void AddOnFryingPan::netPostReplicate() {
    if (GameController* gc = GC) registerHitAreas(&gc->playerAreas);
}

// The phase is mirrored at 0.5. With 8 frames, 0.25 and 0.75 both give 3.5, cut to frame 3; only
// exactly 0.5 reaches frame 7. One frame or none gives 0.
int32_t AddOnFryingPan::swingFrame(int32_t frameCount, float phase) {
    const float p = phase < 0.5f ? phase : 1 - phase;
    return frameCount > 1 ? int32_t(float(frameCount - 1) * 2 * p) : 0;
}

void AddOnFryingPan::tick(double, double dt) {
    tickOrbit(dt, -kHalfPi);
    NestedServerCallGuard client;
    if (client.bSkip) return;
    // Should the cast to float round the phase up to 1, swingFrame() mirrors it to 0 and still
    // yields frame 0.
    animPhase = float(std::fmod(double(animPhase) + dt, 1.0));
    showFrame(*this, frameTexture, swingFrame(int32_t(frameTexture->skins.size()), animPhase));
}
