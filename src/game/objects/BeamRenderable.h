// The drawn bodies of the two continuous cone-beam weapons: a jittering electric arc
// and a rippling plasma stream, each a strip of vertex pairs that its bullet reshapes
// every tick with setBeam and that animates itself. Local renderables that own their
// quads; their bullets hold them as children.
#pragma once

#include <array>

#include "engine/media/Renderable.h"

class Quad;
class Texture;

class BeamRenderable : public Renderable {
public:
    BeamRenderable();
    ~BeamRenderable() override;

    // (distance to the target, the bullet's wobble, true) while the beam holds a
    // target; (the view height, 0, false) otherwise.
    virtual void setBeam(float length, float intensity, bool hit) = 0;

    // One vertex pair of a strip: where it rests across and along the beam, its
    // texture coordinate along the beam, and a small circular wobble.
    struct Node {
        float restY = 0;
        float restX = 0;
        float restU = 0;
        float amplitude = 0;
        float phase = 0;
        float speed = 0;
    };

protected:
    // An owned quad over frame 0 of the texture with two vertices per node, every one
    // at (-1, -1) with u -1 and the frame's top (first) or bottom (second) row as v.
    // The quad has no size until the first setBeam.
    Quad* makeStrip(Texture* texture, int pairs);
    Quad* strip() const;
    // The strip's size for a beam of length L, the bulge, and each node's rest x and
    // texture coordinate (the texture repeats once per frame width); the vertices take
    // them. The amplitudes and rest y are the caller's.
    float shapeStrip(float length, Node* nodes, int count);
    // One animation step: every node's phase moves on; both vertices of its pair go
    // around its rest point (x too when `wobbleX`), the half width apart, with the
    // texture shifted by `uOffset`; then the upload.
    void animateStrip(Node* nodes, int count, float bulge, double dt, bool wobbleX, float uOffset);
    // The size a frame of the strip's texture stands for, in units.
    float frameWidth() const;
    float frameHeight() const;
};

// The lightning gun's arc: seven nodes that wobble on small circles, the whole arc
// sagging sideways with the intensity, the texture jumping every tick to crackle.
class LightningBeam : public BeamRenderable {
public:
    LightningBeam();
    ~LightningBeam() override;

    void setBeam(float length, float intensity, bool hit) override;
    // Nothing while hidden.
    void tick(double time, double dt) override;

    static constexpr int kNodes = 7;
    float bulge = 0;
    std::array<Node, kNodes> nodes{};
};

// The plasma gun's stream: sixteen nodes carrying a travelling wave, the texture
// sliding along; "plasmaNoise" while it hits, "plasmaSmooth" while it misses.
class PlasmaBeam : public BeamRenderable {
public:
    PlasmaBeam();
    ~PlasmaBeam() override;

    void setBeam(float length, float intensity, bool hit) override;
    // Nothing while hidden.
    void tick(double time, double dt) override;

    static constexpr int kNodes = 16;
    Texture* smoothTexture = nullptr; // not owned
    Texture* noiseTexture = nullptr;  // not owned
    float bulge = 0;
    std::array<Node, kNodes> nodes{};
};
