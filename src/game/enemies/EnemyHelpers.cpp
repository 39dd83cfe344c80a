/*
 * Gives enemies the play-field size, the engine clock, sounds, effect layers and checked packet
 * fields. The size and clock getters return fixed values when the engine part is absent. The
 * effect functions take over the object and may delete it at once, so a caller must not use it
 * afterwards.
 */
#include "game/enemies/EnemyHelpers.h"

#include <cmath>

#include "engine/core/CRandom.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBase.h"
#include "engine/core/TimeKeeper.h"
#include "engine/core/Util.h"
#include "engine/media/QelGraphics.h"
#include "engine/net/RPC.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/GameObject.h"
#include "game/session/GameController.h"

namespace {

constexpr double kRicochetInterval = 0.5;

} // namespace

int32_t fieldWidth() { return theQel && theQel->graphics ? theQel->graphics->fovWidth : 800; }

int32_t fieldHeight() { return theQel && theQel->graphics ? theQel->graphics->fovHeight : 600; }

bool isLeavingField(const D3DXVECTOR3& p, const D3DXVECTOR3& v, float margin) {
    // The integer half comes first: a width of 801 and a margin of 20 give 420. Each side is
    // tested alone, so a flyer returning in x can still be leaving in y.
    const float w = float(fieldWidth() / 2) + margin;
    const float h = float(fieldHeight() / 2) + margin;
    return (p.x > w && v.x >= 0) || (p.x < -w && v.x <= 0) || (p.y > h && v.y >= 0) || (p.y < -h && v.y <= 0);
}

double enemyClockTime() { return theQel && theQel->timeKeeper ? theQel->timeKeeper->getTime() : 0.0; }

void playOneOf(const char* prefix, int n, const D3DXVECTOR3& at, float pitchMin, float pitchMax) {
    // n must be above 0. With n = 3 a draw of 7 gives k = 1 and the sound ending in 2.
    const int k = qelRand() % n;
    playSoundAt(findSound(format("%s%d", prefix, k + 1)), at, pitchMin, pitchMax);
}

void ricochetIfDue(double& lastRicochetTime, const D3DXVECTOR3& location, bool bLethal) {
    NestedServerCallGuard client;
    if (client.bSkip || bLethal) return;
    const double now = enemyClockTime();
    // Only a played sound moves the time: of hits at 10.0, 10.3 and 10.6 the first and last sound.
    if (!(now > lastRicochetTime + kRicochetInterval)) return;
    playOneOf("ricochet", 3, location, -0.25f, 0.25f);
    lastRicochetTime = now;
}

void addOverEffect(QelBase* effect) {
    GameController* gc = GC;
    if (gc && gc->overEffectLayer)
        gc->overEffectLayer->append(effect);
    else
        delete effect;
}

void addUnderEffect(QelBase* effect, bool bFront) {
    GameController* gc = GC;
    if (!gc || !gc->underEffectLayer) {
        delete effect;
        return;
    }
    if (bFront)
        gc->underEffectLayer->prepend(effect);
    else
        gc->underEffectLayer->append(effect);
}

void doWireFloat(Packet& packet, float& value) {
    packet.doFloat16(value);
    // Checked only on reading; the bad value stays in the field, so the caller must look at the
    // packet's state.
    if (!packet.bWriting && !std::isfinite(value)) packet.fail();
}

void doWireDouble(Packet& packet, double& value) {
    packet.doDouble16(value);
    if (!packet.bWriting && !std::isfinite(value)) packet.fail();
}

void doWirePoint(Packet& packet, D3DXVECTOR3& point) {
    doPlanePoint(packet, point);
    if (!packet.bWriting && !(std::isfinite(point.x) && std::isfinite(point.y))) packet.fail();
}
