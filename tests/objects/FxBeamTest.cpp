// Beam renderables: the laser beam's texel-mapped quad, flares, scrolling and fade;
// the lightning and plasma strips before and after setBeam, their sag, their
// unchanged shape for an unchanged length, and their animation.
#include <cmath>
#include <numbers>

#include "engine/media/Quad.h"
#include "game/objects/BeamRenderable.h"
#include "game/objects/LaserBeam.h"
#include "objects/FxFixture.h"

namespace {

// Each test hangs a beam under the fixture's layer, drives it with explicit time steps and reads
// the results back from its fields and its skin's vertex buffer. A laser is complete once
// constructed, so its tests only tick it. A strip beam gets its length and sag from setBeam, which
// fills the nodes, and a later tick turns those nodes into vertex pairs. Tests that compare states
// therefore copy the nodes first, then call setBeam or tick, and then read.
constexpr float kPi = std::numbers::pi_v<float>;
const D3DXVECTOR3 kMuzzle(50, -100, 0);

class FxBeamTest : public test::FxFixture {
protected:
    // The cast is unchecked, so this may only be used on renderables whose skin really is a Quad.
    static Quad* quadOf(Renderable* r) { return static_cast<Quad*>(r->pSkin); }
    static const Vertex& vertex(Renderable* r, int i) { return quadOf(r)->vbuffer.pVertices[i]; }
};

struct LaserCase {
    const char* name;
    bool green;
    int32_t level;
    const char* textureName;
    const char* flareSkin;
    uint32_t flareColour;
    float widthFactor;
};

class FxLaserLook : public FxBeamTest, public ::testing::WithParamInterface<LaserCase> {};

TEST_P(FxLaserLook, QuadRunsFromTheMuzzleWithAFlareAtEachEnd) {
    const LaserCase& c = GetParam();
    const float length = 300.0f;
    const float angle = 0.5f;
    // Both arms convert to LaserBeam*, so the checks below run unchanged on either class.
    LaserBeam* beam = c.green ? new LaserBeamGreen(kMuzzle, length, angle, c.level)
                              : new LaserBeam(kMuzzle, length, angle, c.level);
    add(beam);
    EXPECT_FLOAT_EQ(beam->widthFactor, c.widthFactor);
    EXPECT_TRUE(beam->bOwnsSkin);
    EXPECT_EQ(beam->rotation.z, angle);

    const Quad* quad = quadOf(beam);
    // The level picks the frame: in the fixture's four-frame laser textures, level 2 is the third
    // frame, texels 128 to 192.
    const Quad* frame = static_cast<const Quad*>(texture(c.textureName)->skins[size_t(c.level)]);
    EXPECT_EQ(quad->pTexture, texture(c.textureName));
    EXPECT_TRUE(quad->bTexCoordsFromPosition);
    EXPECT_EQ(quad->width, length);
    EXPECT_EQ(quad->height, frame->height);
    EXPECT_EQ(quad->origin, D3DXVECTOR3(-length / 2, 0, 0)); // anchor 4
    // The random phase lies within one frame width.
    EXPECT_GE(quad->texOffset.x, -frame->width / 2);
    // With 64-texel frames the phase runs from -32 up to, but not including, 32.
    EXPECT_LT(quad->texOffset.x, frame->width / 2);
    // The frame's rows map onto the beam's height.
    const float texHeight = float(quad->pTexture->coordHeight);
    EXPECT_FLOAT_EQ(vertex(beam, 0).v, float(frame->pixelRect.top) / texHeight);
    EXPECT_FLOAT_EQ(vertex(beam, 2).v, float(frame->pixelRect.bottom) / texHeight);
    // One texel per unit along the beam.
    const float texWidth = float(quad->pTexture->coordWidth);
    // Taking the difference of two u values cancels the random phase. A 300-unit beam must span
    // 300 texels, well over one 64-texel frame, so the texture repeats instead of stretching.
    EXPECT_FLOAT_EQ((vertex(beam, 1).u - vertex(beam, 0).u) * texWidth, length);

    // The beam is the flares' parent, yet their positions hold the muzzle and end coordinates
    // themselves, not offsets from the beam.
    for (Renderable* flare : {beam->startFlare, beam->endFlare}) {
        EXPECT_EQ(flare->parent, beam);
        EXPECT_EQ(flare->pSkin, skin(c.flareSkin));
        EXPECT_EQ(flare->color, UColor(c.flareColour));
    }
    EXPECT_EQ(beam->startFlare->position, kMuzzle);
    // For length 300 and angle 0.5 the end lies near (313.3, 43.8): 50 + 300 x 0.878 and -100 +
    // 300 x 0.479.
    EXPECT_NEAR(beam->endFlare->position.x, kMuzzle.x + length * std::cos(angle), 1e-3);
    EXPECT_NEAR(beam->endFlare->position.y, kMuzzle.y + length * std::sin(angle), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FxLaserLook,
    ::testing::Values(LaserCase{"RedLevel0", false, 0, "laser", "flareSmall:2", 0xFFFFFFFF, 0.5f},
                      LaserCase{"RedLevel2", false, 2, "laser", "flareSmall:2", 0xFFFFFFFF, 1.5f},
                      LaserCase{"GreenLevel0", true, 0, "laserGreen", "flareSmall:0", 0xFF00FF00, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxBeamTest, LaserFlaresStartAtTheirSizesAndFlicker) {
    auto* beam = add(new LaserBeam(kMuzzle, 200.0f, 0.0f, 0));
    tick();
    // Level 0: start (0.5 + 0.8) x flicker, end 2 x 0.5 x flicker.
    const float startFlicker = beam->startFlare->scale.x / 1.3f;
    const float endFlicker = beam->endFlare->scale.x / 1.0f;
    // Dividing out the nominal size leaves the bare random factor, so one range serves both
    // flares. The start flare itself may measure from 0.975 to just under 1.625.
    for (float f : {startFlicker, endFlicker}) {
        EXPECT_GE(f, 0.75f);
        EXPECT_LT(f, 1.25f);
    }
    EXPECT_EQ(beam->startFlare->scale.y, beam->startFlare->scale.x);
}

TEST_F(FxBeamTest, LaserScrollsItsTextureByHalfItsWidthFactor) {
    // Level 2: 0.75 texture widths a second.
    auto* beam = add(new LaserBeam(kMuzzle, 200.0f, 0.0f, 2));
    float before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = vertex(beam, i).u;
    tick(0.125);
    // All four corners must shift by the same 0.09375, so the texture slides along the beam
    // without stretching.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(vertex(beam, i).u, before[i] - 0.75f * 0.125f);
}

TEST_F(FxBeamTest, LaserFadesOutInAFifthOfASecond) {
    auto* beam = add(new LaserBeam(kMuzzle, 200.0f, 0.0f, 1));
    tick(0.1);
    EXPECT_EQ(beam->color.alpha(), 255); // a from the age before the tick: 0
    tick(0.05);
    // 191 is 255 x (1 - 0.5 x 0.5) rounded down; a linear fade would give 127 here.
    EXPECT_EQ(beam->color.alpha(), 191); // a = 0.5
    EXPECT_EQ(beam->color.argb & 0x00FFFFFF, 0x00FFFFFFu);
    tick(0.05);
    ASSERT_EQ(layer->firstChild, beam);
    // This tick removes the beam, so from here on the test looks only at the layer and no longer
    // follows the beam pointer.
    tick(0.05); // the age before this tick is 0.2 s
    EXPECT_EQ(layer->firstChild, nullptr);
}

// The vertex count is two per node: 7 nodes for lightning, 16 for plasma.
struct StripCase {
    const char* name;
    bool plasma;
    int vertices;
};

class FxStripBeam : public FxBeamTest, public ::testing::WithParamInterface<StripCase> {
protected:
    // The cast on one arm gives the conditional a common type, since pointers to two sibling
    // classes do not convert to each other. The caller still has to add the result to the layer.
    BeamRenderable* make() {
        return GetParam().plasma ? static_cast<BeamRenderable*>(new PlasmaBeam) : new LightningBeam;
    }
};

TEST_P(FxStripBeam, HasNoSizeBeforeItsFirstShape) {
    const StripCase& c = GetParam();
    BeamRenderable* beam = add(make());
    EXPECT_TRUE(beam->bSkipVisibility);
    EXPECT_TRUE(beam->bOwnsSkin);
    const Quad* quad = quadOf(beam);
    ASSERT_EQ(quad->vbuffer.vertices, c.vertices);
    const Quad* frame = static_cast<const Quad*>(quad->pTexture->skins[0]);
    // With every corner at the same point the strip covers no area, so drawing it before setBeam
    // shows nothing. Only v already has its final value, top for even vertices and bottom for odd
    // ones.
    for (int i = 0; i < c.vertices; ++i) {
        const Vertex& v = quad->vbuffer.pVertices[i];
        EXPECT_EQ(v.x, -1.0f);
        EXPECT_EQ(v.y, -1.0f);
        EXPECT_EQ(v.u, -1.0f);
        EXPECT_EQ(v.v, i % 2 == 0 ? frame->vTop : frame->vBottom);
        EXPECT_EQ(v.color, UColor(0xFFFFFFFF));
    }
    EXPECT_EQ(quad->width, 0.0f);
    tick();
    renderLayer(); // and draws without faults
}

TEST_P(FxStripBeam, LaysItsPairsAlongTheLengthFromTheLeftEdge) {
    BeamRenderable* beam = add(make());
    beam->setBeam(400.0f, 0.0f, false);
    // The vertices are written by the tick, not left over from setBeam; a step of zero writes them
    // without advancing any phase.
    tick(0.0);
    const Quad* quad = quadOf(beam);
    const int pairs = quad->vbuffer.vertices / 2;
    EXPECT_EQ(quad->width, 400.0f);
    EXPECT_EQ(quad->height, 32.0f);
    EXPECT_EQ(quad->origin, D3DXVECTOR3(-200, 0, 0));
    // Bulge 0.5 + 0.5 x 400 / 64: the pairs are widest in the middle.
    const float bulge = 0.5f + 0.5f * 400.0f / 64.0f;
    for (int i = 0; i < pairs; ++i) {
        const Vertex* pair = &quad->vbuffer.pVertices[2 * i];
        const float f = float(i) / float(pairs - 1);
        // The bulge is 3.625 here, so a pair is 16 units wide at either end, where the sine is 0,
        // and would be 74 wide at the exact middle. Lightning's fourth pair sits there; plasma has
        // an even number of pairs and none at the centre.
        const float halfWidth = 32.0f * 0.5f * (0.5f + 0.5f * bulge * std::sin(kPi * f));
        EXPECT_NEAR(pair[0].y - pair[1].y, 2 * halfWidth, 1e-3) << i;
        // Equal x and u within a pair keep each cut square across the beam, even where its node
        // has wobbled.
        EXPECT_EQ(pair[0].x, pair[1].x);
        EXPECT_EQ(pair[0].u, pair[1].u);
    }
    // The texture repeats once per frame width: 400 / 64 repeats end to end.
    const float uFirst = quad->vbuffer.pVertices[0].u;
    const float uLast = quad->vbuffer.pVertices[2 * (pairs - 1)].u;
    // That makes 6.25 repeats for 400 units. The difference also cancels any offset shared by the
    // whole strip.
    EXPECT_NEAR(uLast - uFirst, (quad->uRight - quad->uLeft) * 400.0f / 64.0f, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, FxStripBeam,
                         ::testing::Values(StripCase{"Lightning", false, 14}, StripCase{"Plasma", true, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxBeamTest, LightningSagsSidewaysByItsIntensity) {
    auto* beam = add(new LightningBeam);
    beam->setBeam(400.0f, 0.0f, true);
    for (const BeamRenderable::Node& n : beam->nodes)
        EXPECT_EQ(n.restY, 0.0f);
    // The length is unchanged, so a length comparison alone must not stop the new sag from being
    // applied.
    beam->setBeam(400.0f, 1.0f, true);
    // The middle node sags by an eighth of the length at full intensity, 400 / 8 = 50, towards
    // negative y. The ends stay on the axis.
    EXPECT_FLOAT_EQ(beam->nodes[3].restY, -50.0f);
    EXPECT_NEAR(beam->nodes[0].restY, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(beam->nodes[0].restX, 200.0f);
    EXPECT_FLOAT_EQ(beam->nodes[6].restX, -200.0f);
    // The wobble: up to twice L sin(pi f) / 14 x 0.25.
    const float most = 400.0f / 14.0f * 0.25f;
    // The sine is 1 at the middle node, so its amplitude lies from about 7.14 up to just under
    // 14.29.
    EXPECT_GE(beam->nodes[3].amplitude, most);
    EXPECT_LT(beam->nodes[3].amplitude, 2 * most);
}

TEST_F(FxBeamTest, LightningKeepsItsShapeForTheSameStraightBeam) {
    auto* beam = add(new LightningBeam);
    beam->setBeam(300.0f, 0.0f, true);
    // This has to be a copy; a reference would compare the nodes with themselves after the next
    // call.
    const auto nodes = beam->nodes;
    // The last argument differs from the first call, and that alone must not draw new wobbles.
    beam->setBeam(300.0f, 0.0f, false);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(beam->nodes[i].amplitude, nodes[i].amplitude);
    // A bent beam is reshaped with fresh wobbles every call.
    beam->setBeam(300.0f, 0.5f, true);
    EXPECT_NE(beam->nodes[3].amplitude, nodes[3].amplitude);
}

TEST_F(FxBeamTest, LightningNodesCircleTheirRestAndTheTextureJumps) {
    auto* beam = add(new LightningBeam);
    beam->setBeam(400.0f, 0.5f, true);
    const auto before = beam->nodes;
    tick(0.125);
    const Quad* quad = quadOf(beam);
    // The jump is one offset for the whole strip: it is measured on the first pair here and must
    // then fit every other pair in the loop.
    const float jump = quad->vbuffer.pVertices[0].u - beam->nodes[0].restU;
    EXPECT_GE(jump, 0.0f);
    EXPECT_LT(jump, 1.0f);
    for (int i = 0; i < LightningBeam::kNodes; ++i) {
        const BeamRenderable::Node& n = beam->nodes[size_t(i)];
        // The phase is a plain running sum and is not wrapped to one turn. In 0.125 s a node
        // covers between an eighth of a turn and just under a full one.
        EXPECT_FLOAT_EQ(n.phase, before[size_t(i)].phase + n.speed * 0.125f);
        const Vertex* pair = &quad->vbuffer.pVertices[2 * i];
        EXPECT_NEAR(pair[0].x, n.restX + n.amplitude * std::cos(n.phase), 1e-3);
        // Averaging the two corners cancels the half width and leaves the node's own height.
        EXPECT_NEAR((pair[0].y + pair[1].y) / 2, n.restY + n.amplitude * std::sin(n.phase), 1e-3);
        EXPECT_NEAR(pair[1].u - n.restU, jump, 1e-5);
        // Speeds between 2 pi and 16 pi, either way round.
        EXPECT_GE(std::fabs(n.speed), 2 * kPi);
        EXPECT_LT(std::fabs(n.speed), 16 * kPi);
    }
}

TEST_F(FxBeamTest, LightningStandsStillWhileHidden) {
    auto* beam = add(new LightningBeam);
    beam->setBeam(400.0f, 0.0f, true);
    beam->bHidden = true;
    const auto before = beam->nodes;
    tick();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(beam->nodes[i].phase, before[i].phase);
}

TEST_F(FxBeamTest, PlasmaSwitchesItsTextureWithTheHitEvenAtTheSameLength) {
    auto* beam = add(new PlasmaBeam);
    EXPECT_EQ(quadOf(beam)->pTexture, texture("plasmaSmooth"));
    beam->setBeam(600.0f, 0.0f, true);
    EXPECT_EQ(quadOf(beam)->pTexture, texture("plasmaNoise"));
    const auto nodes = beam->nodes;
    // Same length and no sag, so the shape may stay as it is, but the texture must still follow
    // the last argument.
    beam->setBeam(600.0f, 0.0f, false);
    EXPECT_EQ(quadOf(beam)->pTexture, texture("plasmaSmooth"));
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(beam->nodes[i].restU, nodes[i].restU);
}

TEST_F(FxBeamTest, PlasmaCarriesATravellingWaveAndSlidesItsTexture) {
    auto* beam = add(new PlasmaBeam);
    for (int i = 0; i < PlasmaBeam::kNodes; ++i) {
        // The 16 nodes span exactly one wave: node 15 is at 2 pi, in step with node 0. The common
        // speed of two turns a second keeps that spacing, which is what makes the wave travel.
        EXPECT_FLOAT_EQ(beam->nodes[size_t(i)].phase, 2 * kPi * float(i) / 15.0f);
        EXPECT_FLOAT_EQ(beam->nodes[size_t(i)].speed, 4 * kPi);
    }
    beam->setBeam(480.0f, 0.7f, false);
    EXPECT_FLOAT_EQ(beam->nodes[0].amplitude, 0.0f);
    // Node 8 is just past the middle, so its amplitude is about 29.8, slightly under the peak of
    // 480 / 16 = 30.
    EXPECT_NEAR(beam->nodes[8].amplitude, 480.0f * std::sin(kPi * 8 / 15) / 16, 1e-3);
    for (const BeamRenderable::Node& n : beam->nodes)
        EXPECT_EQ(n.restY, 0.0f); // no sag

    // The slide is checked against the running time, so this must be the first tick of the test;
    // an earlier one would change the expected quarter.
    tick(0.125); // the time is now 0.125: the texture has slid a quarter
    const Quad* quad = quadOf(beam);
    for (int i = 0; i < PlasmaBeam::kNodes; ++i) {
        const BeamRenderable::Node& n = beam->nodes[size_t(i)];
        const Vertex* pair = &quad->vbuffer.pVertices[2 * i];
        // Exact equality holds because plasma adds no wobble along the beam, unlike lightning,
        // whose nodes move in circles.
        EXPECT_EQ(pair[0].x, n.restX); // only across the beam
        EXPECT_NEAR((pair[0].y + pair[1].y) / 2, n.amplitude * std::sin(n.phase), 1e-3);
        EXPECT_NEAR(pair[0].u, n.restU + 0.25f, 1e-5);
    }
}

} // namespace
