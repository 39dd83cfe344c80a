// The base of every drawable object: a place in the world (position, rotation, two
// scales and two free matrices) turned into a cached world transform, a colour, the
// skin that draws itself for it, and a bounding circle for culling, point tests and
// collisions, with the debug drawing of circles and highlights.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"
#include "engine/media/UColor.h"
#include "qelplat/d3dx8.h"

class Packet;
class Skin;

class Renderable : public QelBase {
    QEL_DECLARE_CLASS(Renderable)
public:
    Renderable();
    // Destroys the skin first when the object owns it.
    ~Renderable() override;

    // This object only, never its children: subclasses that draw children draw them.
    void render() override;
    // False unless the object keeps its inverse and takes part in bounds tests;
    // then the skin's test of the pointer position of the object's own context.
    bool isUnderPointer() override;
    // Reading is followed by invalidate, so transform and bounds follow the data read.
    void netSerialize(Packet& packet) override;
    void addPropertiesTo(BasicLink* list) override;

    // Texture stage 0: the texture colour (or alpha) alone when the colour's channels
    // are all 255, else modulated. Nothing during the alpha pass of a screenshot.
    virtual void setColorStages();
    // m x Scaling(scale) x Rotation x Scaling(scale2), then position added to the
    // translation row; neutral factors are skipped.
    virtual D3DXMATRIX& applyLocalXform(D3DXMATRIX& m);
    // xform = preXform x Translation(-origin) x local transform x postXform, and the
    // inverse when the object keeps one (fatal when it cannot be inverted).
    virtual void calcXform();
    // The circle around the transformed skin; without a skin the radius stays.
    virtual void calcBounds();
    // Culls the bounds circle against the view rectangle at its depth.
    virtual void updateVisibility();
    virtual bool isPointInsideSkin(const D3DXVECTOR3& point);
    // Strictly inside: a point on the circle is outside.
    virtual bool isPointInsideBounds(const D3DXVECTOR3& point);
    virtual bool isPointInsideCollisionBounds(const D3DXVECTOR3& point);
    // Circles that only touch do not collide.
    virtual bool collide(Renderable* other);
    virtual D3DXVECTOR3& local2world(D3DXVECTOR3& out, const D3DXVECTOR3& point);
    // Only for objects that keep their inverse.
    virtual D3DXVECTOR3& world2local(D3DXVECTOR3& out, const D3DXVECTOR3& point);
    // Notes the change for this frame, then the transform and the bounds.
    virtual void invalidate();
    virtual void setScaleXY(float s);
    virtual void setScale2(float x, float y, float z);
    virtual D3DXVECTOR3 getScale2();
    virtual void setScale2XY(float s);
    virtual void setPreXform(const D3DXMATRIX& m);
    virtual void setPostXform(const D3DXMATRIX& m);

    void setPosition(float x, float y, float z);
    void setScale(float x, float y, float z);
    // Invalidates only when the skin differs.
    void setSkin(Skin* skin);
    // Copies each part that is given (null leaves it unchanged), then invalidates once.
    void set(Skin* skin, const D3DXVECTOR3* newPosition, const D3DXVECTOR3* newRotation,
             const D3DXVECTOR3* newScale);

    D3DXMATRIX xform;
    D3DXMATRIX invXform;
    D3DXVECTOR3 boundsCenter{0, 0, 0};
    UColor color = 0xFFFFFFFF;
    float boundsRadius = 0;
    float collisionSensitivity = 1.0f;
    bool bHidden = false;
    bool bOwnsSkin = false;
    bool bHasInvXform = false;
    D3DXMATRIX preXform;
    D3DXMATRIX postXform;
    Skin* pSkin = nullptr;
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 rotation{0, 0, 0}; // x pitch, y yaw, z roll; radians
    D3DXVECTOR3 scale{1, 1, 1};
    D3DXVECTOR3 scale2{1, 1, 1};
    int32_t lastUpdateFrame = -1;

    // The debug drawing bits of the engine root's debugLevel.
    static constexpr int32_t DEBUG_OUTLINE = 0x08;
    static constexpr int32_t DEBUG_COLLISION_CIRCLES = 0x10;
    static constexpr int32_t DEBUG_BOUNDS_CIRCLES = 0x20;
    static constexpr int32_t DEBUG_HIGHLIGHT = 0x40;
    static constexpr int32_t DEBUG_CHANGED = 0x80;

    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

private:
    // The bits this object is drawn with: the root's, plus the marks of the pointer
    // and of a change this frame.
    int32_t debugLevelForThis() const;
    void drawDebugCircles(int32_t debugLevel);
};
