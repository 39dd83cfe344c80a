/*
 * Moves collision circles along with the objects that hold them and tests them against points,
 * other circles, cones and beams. updatePosition keeps the last two positions, and the swept tests
 * sample the way between them so that a fast circle does not jump over a target. The setters
 * change nothing themselves: they send a call whose execute writes the field on each host. The
 * geometric tests do not look at bActive or a dormant holder; HitAreaLink::getLiveArea filters
 * those out.
 */
#include "game/objects/HitArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Packet.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Renderable.h"
#include "engine/media/Skin.h"
#include "engine/media/Vector.h"
#include "game/app/Global.h"
#include "game/objects/GameObject.h"

QEL_IMPLEMENT_DYNAMIC(HitArea)
QEL_IMPLEMENT_DYNAMIC_NAMED(HitArea::SetupRpc, HitArea_SetupRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(HitArea::SetActiveRpc, HitArea_SetActiveRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(HitArea::SetPrimaryRpc, HitArea_SetPrimaryRpc)
QEL_IMPLEMENT_DYNAMIC_NAMED(HitArea::SetDamageScaleRpc, HitArea_SetDamageScaleRpc)

namespace {

// pi/2 in single precision, as the cone and beam tests use it.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.14159265f;

float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The beam and cone axes: along the angle and a quarter turn to its left.
struct Axes {
    D3DXVECTOR3 u;
    D3DXVECTOR3 v;
};

Axes axesOf(float angle) {
    return {D3DXVECTOR3(std::cos(angle), std::sin(angle), 0),
            D3DXVECTOR3(std::cos(angle + kHalfPi), std::sin(angle + kHalfPi), 0)};
}

} // namespace

HitArea::HitArea() = default;
HitArea::~HitArea() = default;

void HitArea::netReplicate(Packet& packet) {
    QelBase::netReplicate(packet);
    // Read into a local first, so a refused holder never reaches the field; when writing, the
    // local just carries the current one.
    GameObject* newHolder = holder;
    packet.doPointer(newHolder);
    packet.doBool(bActive);
    packet.doBool(bPrimary);
    doPlanePoint(packet, relativePos);
    packet.doFloat16(radius);
    uint32_t raw = 0;
    std::memcpy(&raw, &damageScale, sizeof raw);
    packet.doRawDWORD(raw);
    std::memcpy(&damageScale, &raw, sizeof raw);
    doPlanePoint(packet, position);
    if (packet.bWriting) return;
    // Both positions start out equal, so a received area does not sweep in from a stale point.
    previousPosition = position;
    // A circle that no test could work with is refused.
    if (!std::isfinite(radius) || !std::isfinite(damageScale) || !mayBeHolder(newHolder))
        packet.fail();
    else
        holder = newHolder;
}

// The comparison relies on `parent`, so netReplicate runs it after the base class has handled the
// tree.
bool HitArea::mayBeHolder(const GameObject* obj) const { return !obj || parent == &obj->hitAreas; }

void HitArea::updatePosition() {
    // Taken over even without a holder, which brings the swept way down to zero length. A second
    // call with the holder unmoved does the same, so calling this twice per update would lose the
    // sweep.
    previousPosition = position;
    if (holder) position = transformCoord(relativePos, holder->xform);
}

void HitArea::setup(GameObject* newHolder, const D3DXVECTOR3& newRelativePos, float newRadius) {
    SetupRpc call;
    call._holder = newHolder;
    call._relativePos = newRelativePos;
    call._radius = newRadius;
    sendCall(call, this);
}

void HitArea::setActive(bool b) {
    SetActiveRpc call;
    call._bActive = b;
    sendCall(call, this);
}

void HitArea::setPrimary(bool b) {
    SetPrimaryRpc call;
    call._bPrimary = b;
    sendCall(call, this);
}

int HitArea::hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location) {
    QEL_ASSERT(holder != nullptr);
    return holder->hit(fromObject, amount, damageType, location, this);
}

bool HitArea::overlapsPoint(const D3DXVECTOR3& point, float extra) const {
    const float r = radius + extra;
    return r * r > distanceSquared(position, point);
}

namespace {

// The samples of an area's way from `position` towards `previous`: true when `inside`
// holds at one of them. n samples at t = 0, 1/n, ... (n-1)/n, at least one per
// diameter but at most HitArea::MAXSAMPLES; `previous` itself is not sampled.
template <class Test>
bool sampleWay(const D3DXVECTOR3& position, const D3DXVECTOR3& previous, float radius, Test inside) {
    const D3DXVECTOR3 m = previous - position;
    // A radius of 5 and a way of 25 give 2.5 diameters, so n = 3 with samples at t = 0, 1/3 and
    // 2/3. The callers rule out radius 0 before this division.
    const float diameters = std::sqrt(lengthSquared(m)) / (2 * radius);
    // A tiny circle on a long way (or a way that is no number) must not turn into
    // millions of samples or an integer out of range.
    const int n = diameters < float(HitArea::MAXSAMPLES - 1) ? int(std::max(diameters, 0.0f)) + 1
                                                              : HitArea::MAXSAMPLES;
    const float step = 1.0f / float(n);
    float t = 0;
    for (int i = 0; i < n; ++i) {
        if (inside(position + m * t)) return true;
        t += step;
    }
    return false;
}

} // namespace

bool HitArea::sweptOverlapsPoint(const D3DXVECTOR3& point, float extra) const {
    const D3DXVECTOR3 m = previousPosition - position;
    const float diameter = 2 * radius;
    if (diameter * diameter > lengthSquared(m)) return overlapsPoint(point, extra);
    // A zero radius gets here even at rest, because 0 > 0 fails above; such a circle overlaps
    // nothing in this test, whatever `extra` is.
    if (radius == 0) return false;
    const float r = radius + extra;
    return sampleWay(position, previousPosition, radius,
                     [&](const D3DXVECTOR3& q) { return r * r > distanceSquared(q, point); });
}

bool HitArea::overlapsArea(const HitArea* other) const {
    const D3DXVECTOR3 m = previousPosition - position;
    const float diameter = 2 * radius;
    // A way shorter than one diameter needs just the current position. Passing our radius as
    // `extra` makes the other circle's test use the sum of both radii. The other's own movement is
    // not considered, so it matters which of two fast areas makes the call.
    if (diameter * diameter > lengthSquared(m)) return other->overlapsPoint(position, radius);
    if (radius == 0) return false;
    const float r = radius + other->radius;
    return sampleWay(position, previousPosition, radius,
                     [&](const D3DXVECTOR3& q) { return r * r > distanceSquared(q, other->position); });
}

bool HitArea::isInsideCone(const D3DXVECTOR3& origin, float angle, float coneAngle, bool bSweep) const {
    const Axes axes = axesOf(angle);
    const D3DXVECTOR3 d = position - origin;
    const float along = dot(d, axes.u);
    if (along < 0) return false;
    const float side = dot(d, axes.v);
    // At along = 100 and a cone of 60 degrees the limit is 100 * sin(30) = 50: a circle of radius
    // 10 whose centre is 55 off the axis counts, since 45 < 50.
    if (std::fabs(side) - radius < along * std::sin(coneAngle / 2)) return true;
    if (!bSweep) return false;
    const D3DXVECTOR3 dPrev = previousPosition - origin;
    if (dot(dPrev, axes.u) < 0) return false;
    // Opposite signs mean the centre changed sides: going from -20 to 30 counts even if both ends
    // lie outside the wedge. Both ends must be ahead of the origin.
    return dot(dPrev, axes.v) * side < 0;
}

bool HitArea::intersectsBeam(const D3DXVECTOR3& origin, float angle, float length, float width,
                             float* outDistance, float* outAngle) const {
    const Axes axes = axesOf(angle);
    const D3DXVECTOR3 d = position - origin;
    const float along = dot(d, axes.u);
    if (along < -radius || along > radius + length) return false;
    // The origin lies inside the circle: the distance is 0, and the angle, turned by pi, points
    // from the centre to the origin.
    if (along < radius && lengthSquared(d) < radius * radius) {
        if (outDistance) *outDistance = 0;
        if (outAngle) *outAngle = std::atan2(d.y, d.x) + kPi;
        return true;
    }
    if (along < 0) return false;
    const float side = dot(d, axes.v);
    const float absSide = std::fabs(side);
    if (absSide >= radius + width) return false;
    float t = absSide / radius;
    // The test is negated so that 0/0, which compares false, also ends as 1. A circle touched just
    // by the beam's width, with the axis passing outside the rim, gets 1 too.
    if (!(t <= 1)) t = 1; // also a zero radius
    if (t < 0) t = 0;
    if (outDistance) {
        // A parabola stands in for the rim: with along = 100, radius = 10 and side = 5, t is 0.5
        // and the distance 90 + 2.5 = 92.5. A graze at t = 1 gives 100, level with the centre.
        const float distance = (along - radius) + radius * t * t;
        *outDistance = distance;
        if (distance > length) return false;
    }
    if (outAngle) {
        // A central hit throws straight back (k = 0), a graze a quarter turn further, and t = 0.5
        // adds 22.5 degrees. The sign of side picks the turn that leads away from the centre.
        const float k = kHalfPi * t * t;
        *outAngle = side >= 0 ? angle + kPi + k : angle + kPi - k;
    }
    return true;
}

uint32_t HitArea::debugColor(int32_t frameCounter) const {
    // Later tests overwrite earlier ones: a dormant holder outranks inactive, which outranks a
    // zero scale, which outranks primary.
    uint32_t colour = 0xFF40FF00;
    if (bPrimary) colour = 0xFFFFFF00;
    if (damageScale == 0) colour = (frameCounter & 1) ? 0xFFFFFF00 : 0xFFFF0000;
    if (!bActive) colour = 0xFF800000;
    if (holder && holder->bDormant) colour = 0xFF000000;
    return colour;
}

void HitArea::renderDebug() {
    Skin* circle = static_cast<Skin*>(theQel->resourceManager->find("debugCircle:0"));
    Renderable r;
    r.bSkipVisibility = true;
    r.setSkin(circle);
    const float halfWidth = circle->width / 2;
    const float s = halfWidth > 0 ? radius / halfWidth : 0;
    r.setPosition(position.x, position.y, position.z);
    r.setScale(s, s, 1);
    r.color = debugColor(theQel->frameCount);
    r.invalidate();
    r.render();
    if (damageScale != 1 && theGlobal && theGlobal->fontTiny) {
        theGlobal->fontTiny->drawTextAt(position.x, position.y, position.z, 0xFFFFFFFF, 4,
                                        format("%.2lf", double(damageScale)));
    }
}

// ---------------------------------------------------------------------------

HitAreaLink::HitAreaLink(HitArea* target) { area.assign(target); }
HitAreaLink::~HitAreaLink() = default;

HitArea* HitAreaLink::getArea() const { return static_cast<HitArea*>(area.target); }

HitArea* HitAreaLink::getLiveArea() const {
    HitArea* a = getArea();
    // An area without a holder still counts as live.
    if (!a || !a->bActive || (a->holder && a->holder->bDormant)) return nullptr;
    return a;
}

// ---------------------------------------------------------------------------

void HitArea::SetupRpc::serialize(Packet& packet) {
    HitAreaTargetRpc::serialize(packet);
    packet.doPointer(_holder);
    packet.doVector2(_relativePos);
    packet.doFloat16(_radius);
    // isFailed is asked first, so target is used here only while the packet has read well. Writing
    // skips the check.
    if (!packet.bWriting && !packet.isFailed() && !target->mayBeHolder(_holder)) packet.fail();
}

void HitArea::SetupRpc::addPropertiesTo(BasicLink* list) {
    addPropertyPointer<GameObject>(list, "_holder", _holder);
    addPropertyVector(list, "_relativePos", _relativePos);
    addPropertyFloat(list, "_radius", _radius);
}

void HitArea::SetupRpc::execute() {
    target->holder = _holder;
    target->relativePos = _relativePos;
    target->radius = _radius;
    // Comes last because it needs the new holder and relativePos; without it the circle would stay
    // at its old place until the next update.
    target->updatePosition();
}

void HitArea::SetActiveRpc::serialize(Packet& packet) {
    HitAreaTargetRpc::serialize(packet);
    packet.doBool(_bActive);
}

void HitArea::SetActiveRpc::addPropertiesTo(BasicLink* list) { addPropertyBool(list, "_bActive", _bActive); }

void HitArea::SetActiveRpc::execute() { target->bActive = _bActive; }

void HitArea::SetPrimaryRpc::serialize(Packet& packet) {
    HitAreaTargetRpc::serialize(packet);
    packet.doBool(_bPrimary);
}

void HitArea::SetPrimaryRpc::addPropertiesTo(BasicLink* list) {
    addPropertyBool(list, "_bPrimary", _bPrimary);
}

void HitArea::SetPrimaryRpc::execute() { target->bPrimary = _bPrimary; }

void HitArea::SetDamageScaleRpc::serialize(Packet& packet) {
    HitAreaTargetRpc::serialize(packet);
    packet.doFloat16(_damageScale);
}

void HitArea::SetDamageScaleRpc::addPropertiesTo(BasicLink* list) {
    addPropertyFloat(list, "_damageScale", _damageScale);
}

void HitArea::SetDamageScaleRpc::execute() { target->damageScale = _damageScale; }
