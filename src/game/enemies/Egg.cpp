/*
 * Flies the egg, lets the server decide how it ends, and shows the splash of a broken one.
 * construct packs the start values into a call whose body, local_construct, sets them; tick then
 * moves the egg by its velocity. When the server finds the egg too low it sends BreakRpc, whose
 * body puts an EggBreak into the under-effect layer, which plays its frames and ends by itself.
 */
#include "game/enemies/Egg.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/session/GameController.h"

QEL_IMPLEMENT_DYNAMIC(Egg)
QEL_IMPLEMENT_DYNAMIC_NAMED(Egg::ConstructRpc, Egg_ConstructRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(Egg::BreakRpc, Egg_BreakRpc)

Egg::Egg() {
    setSkin(findSkin("egg:0"));
    // A draw of 0.5 gives -8, so that egg breaks below -258 instead of -250.
    groundOffset = -16 + 16 * effectRandom();
}

Egg::~Egg() = default;

// Small eggs use frames 0 and 1, big ones 2 and 3: a big egg with bBigEndian false gets 1 + 2 = 3.
int32_t Egg::skinIndex(bool bBigEndian, bool bBig) { return (bBigEndian ? 0 : 1) + (bBig ? 2 : 0); }

void Egg::construct(const D3DXVECTOR3& at, float h, float speed, bool bBigEndian, bool bBig) {
    ConstructRpc call;
    call._position = at;
    call._heading = h;
    call.speed = speed;
    call.bBigEndian = bBigEndian;
    call.bBig = bBig;
    sendCall(call, this);
}

void Egg::local_construct(const D3DXVECTOR3& at, float h, float speed, bool bBigEndian, bool bBig) {
    // The heading has to be set before the velocity below, which is built from direction.
    setHeading(h);
    position = at;
    invalidate();
    velocity = direction * speed;
    rotation.z = h;
    setSkin(textureFrame(findTexture("egg"), skinIndex(bBigEndian, bBig)));
    invalidate();
}

void Egg::netReplicate(Packet& packet) {
    Bullet::netReplicate(packet);
    doPlanePoint(packet, velocity);
}

void Egg::tick(double, double dt) {
    position += velocity * float(dt);
    invalidate();

    NestedBroadcastGuard server;
    if (server.bSkip) return;
    // Leaving the screen only sets the dead flag; the splash and sound need the BreakRpc below.
    if (!isOnScreen()) bDead = true;
    if (position.y < groundOffset + kGroundLevel) {
        BreakRpc call;
        sendCall(call, this);
        bDead = true;
    }
    // The impact may end the egg at once: nothing of it is used after this.
    HitArea* struck =
        firstStrikableArea(playerAreaList(), [this](HitArea* area) { return area->sweptOverlapsPoint(position, 0); });
    if (struck) areaHit(struck);
}

void Egg::local_break() {
    GameController* gc = GC;
    if (gc && gc->underEffectLayer) gc->underEffectLayer->append(new EggBreak(position));
    playSoundAt(findSound("eggBreakSound"), position, -0.25f, 0.0f);
}

// ---------------------------------------------------------------------------
// EggBreak

EggBreak::EggBreak(const D3DXVECTOR3& at) {
    texture = findTexture("eggBreak");
    // Progress per second, from 0.75 to 1.5, so a splash lasts between about 0.67 s and 1.33 s.
    rate = 0.75f + 0.75f * effectRandom();
    const D3DXVECTOR3 place = at;
    set(textureFrame(texture, 0), &place, nullptr, nullptr);
}

EggBreak::~EggBreak() = default;

// The last frame shows only at full progress: with 8 frames, 0.5 gives int(3.5) = 3 and 1 gives 7.
// The max turns the -1 of a texture without frames into 0.
int32_t EggBreak::frameAt(float progress, int32_t frameCount) {
    return std::max(int32_t(float(frameCount - 1) * progress), 0);
}

void EggBreak::tick(double, double dt) {
    progress = std::clamp(float(progress + rate * dt), 0.0f, 1.0f);
    setSkin(textureFrame(texture, frameAt(progress, int32_t(texture->skins.size()))));
    if (progress >= 1) bDead = true;
}

// ---------------------------------------------------------------------------
// Calls

void Egg::ConstructRpc::serialize(Packet& packet) {
    BulletTargetRpc<Egg>::serialize(packet);
    doPlanePoint(packet, _position);
    packet.doFloat16(_heading);
    packet.doFloat16(speed);
    packet.doBool(bBigEndian);
    packet.doBool(bBig);
    // Tested on reading only: a NaN or infinity taken in here would pass into the velocity and,
    // with the next tick, the position.
    if (!packet.bWriting && !(std::isfinite(_position.x) && std::isfinite(_position.y) && std::isfinite(_heading) &&
                              std::isfinite(speed)))
        packet.fail();
}

void Egg::ConstructRpc::addPropertiesTo(BasicLink* list) {
    addPropertyVector(list, "_position", _position);
    addPropertyFloat(list, "_heading", _heading);
    addPropertyFloat(list, "speed", speed);
    addPropertyBool(list, "bBigEndian", bBigEndian);
    addPropertyBool(list, "bBig", bBig);
}

void Egg::ConstructRpc::execute() { target->local_construct(_position, _heading, speed, bBigEndian, bBig); }

void Egg::BreakRpc::execute() { target->local_break(); }
