/*
 * Places a skin in the world, decides whether the camera can see it, draws it and answers hit
 * tests. The setters store a value and call invalidate(), which at once rebuilds the world matrix
 * and then the bounding circle; drawing, culling and collision read those cached results. Code
 * that writes position, rotation or scale directly must call invalidate() itself, or the object
 * stays where it was. Objects with bSkipVisibility keep no bounds and count as visible, and
 * mapping world points back needs bHasInvXform.
 */
#include "engine/media/Renderable.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Context.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Packet.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/core/Property.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Skin.h"
#include "engine/media/Vector.h"
#include "engine/media/VertexBuffer.h"

QEL_IMPLEMENT_DYNAMIC(Renderable)

namespace {

constexpr int kCircleVertices = 64;
// A line list pairs the points 0-1, 2-3 and so on, so 64 points give 32 dashes with gaps as long
// between them.
constexpr float kCircleStep = 6.28f / kCircleVertices;
constexpr UColor kCrossColour = 0x80FFFFFF;
constexpr float kCrossHalf = 3.0f;

D3DXMATRIX identityMatrix() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// Keeps red, green and blue and shifts alpha down one bit: 255 becomes 127.
UColor withHalvedAlpha(UColor colour) {
    return UColor((colour.argb & 0x00FFFFFF) | (uint32_t(colour.alpha() >> 1) << 24));
}

// The camera the object is seen through: the one of the context being rendered, or
// the view a fresh camera has when no context is at work.
struct View {
    float eyeZ;
    float targetX;
    float targetY;
};

View currentView() {
    const Context* context = theQel->currentContext;
    if (context && context->camera)
        return {context->camera->eye.z, context->camera->target.x, context->camera->target.y};
    // With fovWidth 640 the eye sits at z = -320, and updateVisibility then sees x from -320 to
    // 320 at z = 0.
    return {-float(theQel->graphics->fovWidth) / 2.0f, 0.0f, 0.0f};
}

// A dashed circle: 64 points on it drawn as a line list, so every second segment shows.
void drawDashedCircle(const D3DXVECTOR3& centre, float radius, float z, UColor colour) {
    VertexBuffer buffer(kCircleVertices);
    for (int i = 0; i < kCircleVertices; ++i) {
        const float a = float(i) * kCircleStep;
        buffer.pVertices[i] =
            Vertex{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), z, colour, 0.0f, 0.0f};
    }
    buffer.upload();
    buffer.draw(nullptr, VertexBuffer::LINE_LIST, 0, -1);
}

void drawCross(float x, float y, float z) {
    VertexBuffer buffer(4);
    buffer.pVertices[0] = Vertex{x - kCrossHalf, y - kCrossHalf, z, kCrossColour, 0.0f, 0.0f};
    buffer.pVertices[1] = Vertex{x + kCrossHalf, y + kCrossHalf, z, kCrossColour, 0.0f, 0.0f};
    buffer.pVertices[2] = Vertex{x - kCrossHalf, y + kCrossHalf, z, kCrossColour, 0.0f, 0.0f};
    buffer.pVertices[3] = Vertex{x + kCrossHalf, y - kCrossHalf, z, kCrossColour, 0.0f, 0.0f};
    buffer.upload();
    buffer.draw(nullptr, VertexBuffer::LINE_LIST, 0, -1);
}

bool isNeutralScale(const D3DXVECTOR3& s) {
    return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f;
}

// The properties are given the addresses of the vector's own components, so a write through them
// goes past the setters and rebuilds no matrix.
PropertyContainer* vectorProperty(const char* name, D3DXVECTOR3& v) {
    auto* container = new PropertyContainer(name, 0);
    container->append(new PropertyFloat("x", 0, &v.x));
    container->append(new PropertyFloat("y", 0, &v.y));
    container->append(new PropertyFloat("z", 0, &v.z));
    return container;
}

} // namespace

Renderable::Renderable()
    : xform(identityMatrix()), invXform(identityMatrix()), preXform(identityMatrix()),
      postXform(identityMatrix()) {}

// An owned skin is destroyed with the object; any other is left alone. The pointer is cleared
// first, so the object no longer refers to the skin while it is being destroyed.
Renderable::~Renderable() {
    if (bOwnsSkin && pSkin) {
        Skin* skin = pSkin;
        pSkin = nullptr;
        skin->destroy();
    }
}

void Renderable::render() {
    if (bHidden)
        return;
    updateVisibility();
    ++theQel->renderablesConsidered;
    if (!bVisible)
        return;
    ++theQel->renderablesDrawn;
    setColorStages();

    // The raised level is put in theQel for the length of this draw, where the code called from
    // here can read it, and is put back at the end so that one object's flags don't reach the
    // next.
    const int32_t rootDebugLevel = theQel->debugLevel;
    theQel->debugLevel = debugLevelForThis();
    theQel->graphics->dxDevice->SetTransform(D3DTS_WORLD, &xform);
    if (pSkin)
        pSkin->render(*this);
    // Without visibility tracking calcBounds leaves the circle uncomputed, so there is nothing
    // true to draw.
    if (!bSkipVisibility)
        drawDebugCircles(theQel->debugLevel);
    theQel->debugLevel = rootDebugLevel;
}

int32_t Renderable::debugLevelForThis() const {
    int32_t level = theQel->debugLevel;
    // lastUpdateFrame is stamped by invalidate(), so this highlights objects rebuilt during the
    // current frame.
    if ((level & DEBUG_CHANGED) && lastUpdateFrame == theQel->frameCount)
        level |= DEBUG_HIGHLIGHT;
    if (!theQel->releaseMode && theQel->pointerDispatcher) {
        const PointerDispatcher& dispatcher = *theQel->pointerDispatcher;
        if (dispatcher.underPointer.target == this)
            level |= DEBUG_COLLISION_CIRCLES | DEBUG_HIGHLIGHT;
        if (dispatcher.hoverTarget.target == this)
            level |= DEBUG_OUTLINE;
    }
    return level;
}

void Renderable::drawDebugCircles(int32_t debugLevel) {
    if (!(debugLevel & (DEBUG_COLLISION_CIRCLES | DEBUG_BOUNDS_CIRCLES)))
        return;
    // The centre and position are already world coordinates; under the object's own matrix they
    // would be transformed twice.
    theQel->graphics->resetWorldTransform();
    if (debugLevel & DEBUG_COLLISION_CIRCLES) {
        const UColor red = UColor::fromChannels(255, 0, 0, uint8_t(color.alpha() >> 1));
        drawDashedCircle(boundsCenter, boundsRadius * collisionSensitivity, position.z, red);
    }
    if (debugLevel & DEBUG_BOUNDS_CIRCLES) {
        drawDashedCircle(boundsCenter, boundsRadius, position.z, withHalvedAlpha(color));
        drawCross(position.x, position.y, position.z);
    }
}

bool Renderable::isUnderPointer() {
    if (bSkipVisibility || !bHasInvXform)
        return false;
    const auto* context = static_cast<Context*>(findContext());
    return isPointInsideSkin(context->pointerPosition);
}

// Values read from a packet don't come through the setters, so the matrices and bounds are rebuilt
// after reading. Writing changes nothing and needs no rebuild.
void Renderable::netSerialize(Packet& packet) {
    QelBase::netSerialize(packet);
    if (!packet.bWriting)
        invalidate();
}

void Renderable::addPropertiesTo(BasicLink* list) {
    QelBase::addPropertiesTo(list);
    list->append(new PropertyFloat("collisionSensitivity", 0, &collisionSensitivity));
    list->append(vectorProperty("position", position));
    list->append(vectorProperty("rotation", rotation));
    list->append(vectorProperty("scale", scale));
    list->append(new PropertyUColor("color", 0, &color.argb));
    // An owned skin is no resource: it cannot travel by name.
    if (!bOwnsSkin)
        list->append(new PropertyPointer("pSkin", Property::RESOURCE, &pSkin, Skin::staticClass()));
}

// Multiplying by white or by full alpha changes nothing, so those stages just pass their first
// argument on. The two are chosen apart: 0x80FFFFFF selects for colour and modulates for alpha.
// During alpha capture the stages are left as they are.
void Renderable::setColorStages() {
    QelGraphics& graphics = *theQel->graphics;
    if (graphics.bAlphaCapture)
        return;
    const bool white = (color.argb & 0x00FFFFFF) == 0x00FFFFFF;
    const bool opaque = color.alpha() == 255;
    graphics.dxDevice->SetTextureStageState(0, D3DTSS_COLOROP, white ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    graphics.dxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, opaque ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
}

// D3DX transforms row vectors, so a factor multiplied on the right acts after those before it:
// scale, rotation, scale2, then position. As scale2 comes after the rotation it stretches along
// the outer axes; on an object turned 90 degrees about z, scale2.x widens what was its local y.
// Neutral factors are skipped to save the multiplication.
D3DXMATRIX& Renderable::applyLocalXform(D3DXMATRIX& m) {
    D3DXMATRIX factor;
    if (!isNeutralScale(scale)) {
        D3DXMatrixScaling(&factor, scale.x, scale.y, scale.z);
        D3DXMatrixMultiply(&m, &m, &factor);
    }
    if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f) {
        D3DXMatrixRotationYawPitchRoll(&factor, rotation.y, rotation.x, rotation.z);
        D3DXMatrixMultiply(&m, &m, &factor);
    }
    if (!isNeutralScale(scale2)) {
        D3DXMatrixScaling(&factor, scale2.x, scale2.y, scale2.z);
        D3DXMatrixMultiply(&m, &m, &factor);
    }
    // For a matrix without projection, adding to the fourth row equals multiplying by a
    // translation.
    m._41 += position.x;
    m._42 += position.y;
    m._43 += position.z;
    return m;
}

void Renderable::calcXform() {
    xform = preXform;
    if (pSkin)
        pSkin->applyOrigin(xform);
    applyLocalXform(xform);
    D3DXMatrixMultiply(&xform, &xform, &postXform);
    // The inverse is kept only for objects that ask for it. A scale of zero on any axis makes the
    // matrix singular and ends in the error below, so such objects must not be flattened to zero,
    // not even in z.
    if (bHasInvXform) {
        ++theQel->invXforms;
        if (!D3DXMatrixInverse(&invXform, nullptr, &xform))
            QEL_ERROR("Matrix inversion failed.");
    }
}

// Needs xform up to date. The radius is the distance from the centre to the transformed
// half-extent corner: a half extent of (30, 40, 0) at scale 1 gives 50, at scale 2 gives 100.
// Without a skin the centre still moves but the radius keeps its last value.
void Renderable::calcBounds() {
    if (bSkipVisibility)
        return;
    local2world(boundsCenter, D3DXVECTOR3(0, 0, 0));
    if (!pSkin)
        return;
    const D3DXVECTOR3 halfExtent = pSkin->getHalfExtent();
    D3DXVECTOR3 corner;
    D3DXVec3TransformCoord(&corner, &halfExtent, &xform);
    boundsRadius = std::sqrt(distanceSquared(boundsCenter, corner));
}

void Renderable::updateVisibility() {
    if (bSkipVisibility) {
        bVisible = true;
        return;
    }
    const View view = currentView();
    // The view opens at 90 degrees across, so half the visible width equals the depth d, and half
    // the height is d times fovAspect. With d = 320 and the target at 0, a circle at x = 330 with
    // radius 10 just touches the edge and is drawn.
    const float d = boundsCenter.z - view.eyeZ;
    const float dy = d * theQel->graphics->fovAspect;
    const float bx = boundsCenter.x;
    const float by = boundsCenter.y;
    const float r = boundsRadius;
    // Touching the visible rectangle counts as visible.
    bVisible = !(view.targetX - d > bx + r || view.targetX + d < bx - r || view.targetY + dy < by - r ||
                 view.targetY - dy > by + r);
}

bool Renderable::isPointInsideSkin(const D3DXVECTOR3& point) {
    if (!pSkin)
        return false;
    D3DXVECTOR3 local;
    world2local(local, point);
    return pSkin->isPointInside(local.x, local.y, local.z);
}

bool Renderable::isPointInsideBounds(const D3DXVECTOR3& point) {
    QEL_ASSERT(!bSkipVisibility);
    return isWithinDistance(boundsCenter, point, boundsRadius);
}

bool Renderable::isPointInsideCollisionBounds(const D3DXVECTOR3& point) {
    QEL_ASSERT(!bSkipVisibility);
    return isWithinDistance(boundsCenter, point, boundsRadius * collisionSensitivity);
}

// Compares squares to avoid a square root. Radii 10 and 6 with sensitivity 0.5 give a reach of 8,
// so the objects collide below a squared distance of 64; circles that only touch do not.
bool Renderable::collide(Renderable* other) {
    QEL_ASSERT(!bSkipVisibility && !other->bSkipVisibility);
    ++theQel->collisionTests;
    const float reach =
        boundsRadius * collisionSensitivity + other->boundsRadius * other->collisionSensitivity;
    return distanceSquared(boundsCenter, other->boundsCenter) < reach * reach;
}

// The skin's own mapping comes first, then the world matrix; world2local undoes them in the
// opposite order. Both work on a local copy, so out and point may be the same vector.
D3DXVECTOR3& Renderable::local2world(D3DXVECTOR3& out, const D3DXVECTOR3& point) {
    const D3DXVECTOR3 mapped = pSkin ? pSkin->mapPoint(point) : point;
    D3DXVec3TransformCoord(&out, &mapped, &xform);
    return out;
}

D3DXVECTOR3& Renderable::world2local(D3DXVECTOR3& out, const D3DXVECTOR3& point) {
    QEL_ASSERT(bHasInvXform);
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &point, &invXform);
    out = pSkin ? pSkin->unmapPoint(local) : local;
    return out;
}

void Renderable::invalidate() {
    ++theQel->visualUpdates;
    lastUpdateFrame = theQel->frameCount;
    // The bounds are computed through xform, so the matrix has to come first.
    calcXform();
    calcBounds();
}

void Renderable::setScaleXY(float s) {
    scale.x = s;
    scale.y = s;
    invalidate();
}

void Renderable::setScale2(float x, float y, float z) {
    scale2 = D3DXVECTOR3(x, y, z);
    invalidate();
}

D3DXVECTOR3 Renderable::getScale2() {
    return scale2;
}

void Renderable::setScale2XY(float s) {
    scale2.x = s;
    scale2.y = s;
    invalidate();
}

void Renderable::setPreXform(const D3DXMATRIX& m) {
    preXform = m;
    invalidate();
}

void Renderable::setPostXform(const D3DXMATRIX& m) {
    postXform = m;
    invalidate();
}

void Renderable::setPosition(float x, float y, float z) {
    position = D3DXVECTOR3(x, y, z);
    invalidate();
}

void Renderable::setScale(float x, float y, float z) {
    scale = D3DXVECTOR3(x, y, z);
    invalidate();
}

// Setting the same skin again rebuilds nothing, so after a skin changes size in place call
// invalidate() instead. The previous skin is not destroyed and bOwnsSkin is not touched; ownership
// is the caller's to settle.
void Renderable::setSkin(Skin* skin) {
    if (skin == pSkin)
        return;
    pSkin = skin;
    invalidate();
}

// A null argument keeps the current value, so this cannot remove a skin. Changing several values
// here costs one rebuild, where separate setters would do one apiece.
void Renderable::set(Skin* skin, const D3DXVECTOR3* newPosition, const D3DXVECTOR3* newRotation,
                     const D3DXVECTOR3* newScale) {
    if (skin)
        pSkin = skin;
    if (newPosition)
        position = *newPosition;
    if (newRotation)
        rotation = *newRotation;
    if (newScale)
        scale = *newScale;
    invalidate();
}
