/*
 * Builds and animates textured strips whose vertex pairs follow a row of nodes. A derived
 * constructor calls makeStrip first; setBeam then lays out the rest positions through shapeStrip
 * and sets the amplitudes, and tick moves the vertices around those positions through
 * animateStrip. The nodes keep their phases between ticks, while the vertices are rewritten from
 * them each time.
 */
#include "game/objects/BeamRenderable.h"

#include <cmath>
#include <numbers>

#include "engine/core/CRandom.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/QuadFrame.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

// --- BeamRenderable

BeamRenderable::BeamRenderable() = default;

BeamRenderable::~BeamRenderable() = default;

Quad* BeamRenderable::makeStrip(Texture* texture, int pairs) {
    const Quad* frame = quadFrame(texture, 0);
    auto* quad = new Quad;
    takeTextureRect(*quad, *frame);
    VertexBuffer& buffer = quad->vbuffer;
    buffer.setVertexCount(2 * pairs);
    for (int i = 0; i < buffer.vertices; ++i) {
        // Even vertices take the top row and odd ones the bottom row, matching animateStrip, which
        // puts the first of a pair above the node and the second below.
        const float v = i % 2 == 0 ? frame->vTop : frame->vBottom;
        buffer.pVertices[i] = Vertex{-1.0f, -1.0f, 0.0f, 0xFFFFFFFF, -1.0f, v};
    }
    buffer.upload();

    pSkin = quad;
    bOwnsSkin = true;
    bSkipVisibility = true;
    return quad;
}

// The cast holds because makeStrip put a Quad into pSkin, so makeStrip has to run before anything
// that calls this.
Quad* BeamRenderable::strip() const {
    return static_cast<Quad*>(pSkin);
}

float BeamRenderable::frameWidth() const {
    const Quad* quad = strip();
    return (quad->uRight - quad->uLeft) * float(quad->pTexture->coordWidth);
}

float BeamRenderable::frameHeight() const {
    const Quad* quad = strip();
    return std::fabs(quad->vBottom - quad->vTop) * float(quad->pTexture->coordHeight);
}

float BeamRenderable::shapeStrip(float length, Node* nodes, int count) {
    Quad* quad = strip();
    const float width = frameWidth();
    quad->height = frameHeight();
    quad->width = length;
    // A beam of 128 units over a frame 64 wide spans two frame widths of u, so the texture repeats
    // instead of stretching.
    const float uEnd = quad->uLeft + (quad->uRight - quad->uLeft) * length / width;
    for (int i = 0; i < count; ++i) {
        const float f = float(i) / float(count - 1);
        Node& node = nodes[i];
        // Runs from +length/2 at node 0 to -length/2 at the last node, which centres the strip on
        // its origin.
        node.restX = length / 2.0f - length * f;
        node.restU = quad->uLeft + f * (uEnd - quad->uLeft);
        Vertex* pair = &quad->vbuffer.pVertices[2 * i];
        pair[0].x = pair[1].x = node.restX;
        pair[0].u = pair[1].u = node.restU;
    }
    // Grows with the length: 1 for a beam one frame width long, 1.5 for two.
    return 0.5f + 0.5f * length / width;
}

void BeamRenderable::animateStrip(Node* nodes, int count, float bulge, double dt, bool wobbleX,
                                  float uOffset) {
    Quad* quad = strip();
    const float height = frameHeight();
    for (int i = 0; i < count; ++i) {
        Node& node = nodes[i];
        // Widest in the middle, the more so the longer the beam.
        const float halfWidth =
            height * 0.5f * (0.5f + 0.5f * bulge * std::sin(kPi * float(i) / float(count - 1)));
        node.phase += float(node.speed * dt);
        const float x = wobbleX ? node.restX + node.amplitude * std::cos(node.phase) : node.restX;
        const float y = node.restY + node.amplitude * std::sin(node.phase);
        Vertex* pair = &quad->vbuffer.pVertices[2 * i];
        pair[0].x = pair[1].x = x;
        pair[0].y = y + halfWidth;
        pair[1].y = y - halfWidth;
        pair[0].u = pair[1].u = node.restU + uOffset;
    }
    quad->vbuffer.upload();
}

// --- LightningBeam

LightningBeam::LightningBeam() {
    makeStrip(findTexture("lightning"), kNodes);
    for (Node& node : nodes) {
        node.phase = 2.0f * kPi * effectRandom();
        const float speed = 2.0f * kPi + 14.0f * kPi * effectRandom();
        // Nodes turn either way at random speeds, so neighbours do not move in step.
        node.speed = (qelRand() & 1) ? speed : -speed;
    }
}

LightningBeam::~LightningBeam() = default;

void LightningBeam::setBeam(float length, float intensity, bool /*hit*/) {
    // Skipping the reshaping leaves the nodes the rest positions and random amplitudes of the last
    // call.
    if (length == strip()->width && intensity == 0.0f)
        return;
    bulge = shapeStrip(length, nodes.data(), kNodes);
    for (int i = 0; i < kNodes; ++i) {
        const float f = float(i) / float(kNodes - 1);
        const float s = std::sin(kPi * f);
        Node& node = nodes[size_t(i)];
        // The sine brings the amplitude down to practically zero at both ends, so the arc stays
        // attached there while its middle wobbles.
        node.amplitude = length * s / 14.0f * 0.25f * (1.0f + effectRandom());
        // The whole arc bends sideways by the intensity, most in the middle.
        node.restY = -intensity * length / 8.0f * s;
    }
    strip()->setOrigin(4);
    invalidate();
}

void LightningBeam::tick(double /*time*/, double dt) {
    // The phases stand still while hidden, so the motion resumes where it stopped.
    if (bHidden)
        return;
    // One jump of the texture for the whole arc every tick: the crackle.
    const float jump = effectRandom();
    animateStrip(nodes.data(), kNodes, bulge, dt, true, jump);
}

// --- PlasmaBeam

PlasmaBeam::PlasmaBeam()
    : smoothTexture(findTexture("plasmaSmooth")), noiseTexture(findTexture("plasmaNoise")) {
    makeStrip(smoothTexture, kNodes);
    // A travelling wave: one phase step per node.
    for (int i = 0; i < kNodes; ++i) {
        // The first and last nodes are one full turn apart, so the strip carries a single wave,
        // which passes twice a second at a speed of 4 pi.
        nodes[size_t(i)].phase = 2.0f * kPi * float(i) / float(kNodes - 1);
        nodes[size_t(i)].speed = 4.0f * kPi;
    }
}

PlasmaBeam::~PlasmaBeam() = default;

void PlasmaBeam::setBeam(float length, float /*intensity*/, bool hit) {
    // Set before the early return, so that a change of hit shows even when the length stays the
    // same.
    strip()->pTexture = hit ? noiseTexture : smoothTexture;
    if (length == strip()->width)
        return;
    bulge = shapeStrip(length, nodes.data(), kNodes);
    for (int i = 0; i < kNodes; ++i) {
        const float f = float(i) / float(kNodes - 1);
        Node& node = nodes[size_t(i)];
        node.amplitude = length * std::sin(kPi * f) / 16.0f;
        node.restY = 0.0f;
    }
    strip()->setOrigin(4);
    invalidate();
}

void PlasmaBeam::tick(double time, double dt) {
    if (bHidden)
        return;
    // Two repeats of the texture a second.
    const float offset = float(std::fmod(2.0 * time, 1.0));
    animateStrip(nodes.data(), kNodes, bulge, dt, false, offset);
}
