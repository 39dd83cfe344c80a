// Shock rings and warning strips: segment counts by detail, the two edges of the
// ring over its life, the tape's repeats, the strip's three-second fade and the zone
// markers' captions and colours.
#include <gtest/gtest.h>

#include <cmath>

#include "game/menus/TextLabel.h"
#include "game/objects/RingEffect.h"
#include "game/objects/RingQuad.h"
#include "game/objects/WarningStrip.h"
#include "language/Language.h"
#include "objects/Fx2Fixture.h"

namespace {

// The radii of the ring's first vertex pair: its outer (texture top) and inner edge.
float edge(const RingQuad& ring, int vertex) {
    // Vertices come in pairs, even index outside and odd index inside, in coordinates around the
    // ring's own centre, so the distance from zero is the radius.
    const Vertex& v = ring.vbuffer.pVertices[vertex];
    return std::hypot(v.x, v.y);
}

class Fx2Ring : public test::Fx2Fixture {};

struct DetailCase {
    int detail;
    int segments;
};

class Fx2RingDetail : public Fx2Ring, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(Fx2RingDetail, SegmentsFollowTheDetailSetting) {
    // Written before the ring and the strip are built, because their segment counts are read with
    // no tick between.
    settings.detailLevel = GetParam().detail;
    RingEffect ring(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFF, 100, 0.5, 1.0);
    EXPECT_EQ(ring.ring->segments, GetParam().segments);
    WarningStrip strip(D3DXVECTOR3(0, 0, 0), 100, 0xFFFFFFFF, "x");
    EXPECT_EQ(strip.ring->segments, GetParam().segments);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2RingDetail,
                         ::testing::Values(DetailCase{0, 32}, DetailCase{1, 64}, DetailCase{2, 64}));

// With t = age / 2 the outer radius is 800 t, and the inner one 800 (t - innerDelay) / (1 -
// innerDelay), held at 0 before the delay. For a delay of 0.5 and an age of 1.5, t is 0.75: outer
// 600, inner 400, and alpha 111.6 cut to 111.
struct EdgeCase {
    double innerDelay;
    double age; // seconds at rate 0.5
    float outer;
    float inner;
    int alpha;
};

class Fx2RingEdges : public Fx2Ring, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(Fx2RingEdges, OuterEdgeGrowsAndInnerCatchesUpAtTheEnd) {
    const EdgeCase& c = GetParam();
    RingEffect ring(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFF, 800, c.innerDelay, 0.5);
    // The whole age goes in as one step, so the edges must follow from the accumulated time and
    // not from the number of ticks.
    ring.tick(0, c.age);
    EXPECT_NEAR(edge(*ring.ring, 0), c.outer, 1e-2f);
    EXPECT_NEAR(edge(*ring.ring, 1), c.inner, 1e-2f);
    EXPECT_EQ(ring.color.alpha(), c.alpha);
    EXPECT_FALSE(ring.bDead);
}

// t = 0.5 x age; alpha = 255 (1 - t^2).
INSTANTIATE_TEST_SUITE_P(Cases, Fx2RingEdges,
                         ::testing::Values(EdgeCase{0.0, 0.5, 200, 200, 239}, EdgeCase{0.0, 1.0, 400, 400, 191},
                                           EdgeCase{0.5, 0.5, 200, 0, 239}, EdgeCase{0.5, 1.0, 400, 0, 191},
                                           EdgeCase{0.5, 1.5, 600, 400, 111}, EdgeCase{0.75, 1.75, 700, 400, 59}));

TEST_F(Fx2Ring, ARingEndsAfterOneOverRateSeconds) {
    RingEffect ring(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFF, 800, 0.75, 0.5);
    // At rate 0.5 the ring lasts 2 s, or 128 ticks, and it ends on the tick that reaches t = 1,
    // not on the one after.
    run(&ring, 127);
    EXPECT_FALSE(ring.bDead);
    run(&ring, 1);
    EXPECT_TRUE(ring.bDead);
}

// The circumference over 256 is rounded down to a quarter: radius 100 gives 628.3 / 256 = 2.45, so
// 2.25; radius 41 gives 1.006, so 1; radius 10 gives 0.245, so 0.
struct RepeatCase {
    float radius;
    float repeats;
};

class Fx2TapeRepeats : public Fx2Ring, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(Fx2TapeRepeats, TheTapeRepeatsPerQuarterOf256UnitsOfCircumference) {
    EXPECT_FLOAT_EQ(WarningStrip::tapeRepeats(GetParam().radius), GetParam().repeats);
    WarningStrip strip(D3DXVECTOR3(0, 0, 0), GetParam().radius, 0xFFFFFFFF, "x");
    const RingQuad& ring = *strip.ring;
    // The pair at index 2 x segments closes the ring at the place of the first pair, so the
    // difference between their u values is the number of repeats all the way round.
    EXPECT_FLOAT_EQ(ring.vbuffer.pVertices[2 * ring.segments].u - ring.vbuffer.pVertices[0].u, GetParam().repeats);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2TapeRepeats,
                         ::testing::Values(RepeatCase{100, 2.25f}, RepeatCase{41, 1.0f}, RepeatCase{10, 0.0f}));

TEST_F(Fx2Ring, TheStripIsABandOfTheTapesHeightAroundTheRadius) {
    WarningStrip strip(D3DXVECTOR3(0, 0, 0), 100, 0xFFFFFFFF, "x");
    const float h = frame("warningStrip", 0)->height;
    // The tape is centred on the radius, half of its height outside and half inside.
    EXPECT_NEAR(edge(*strip.ring, 0), 100 + h / 2, 1e-3f);
    EXPECT_NEAR(edge(*strip.ring, 1), 100 - h / 2, 1e-3f);
}

TEST_F(Fx2Ring, TheStripFadesInHoldsFadesOutAndGoesAfterThreeSeconds) {
    WarningStrip strip(D3DXVECTOR3(10, 20, 0), 100, 0xFFFFAD00, "x");
    struct Sample {
        int frames; // total ticks of 1/64 s
        int alpha;
    };
    int done = 0;
    // Alpha follows the time before the current tick. After 16 ticks that is 15/64 s of the 0.5 s
    // fade, 0.469 x 255 = 119; after 176 it is 175/64 s, with 0.266 s left, which gives 135.
    for (const Sample s : {Sample{16, 119}, Sample{33, 255}, Sample{160, 255}, Sample{176, 135}}) {
        // The samples hold totals, so only the ticks still missing are run.
        run(&strip, s.frames - done);
        done = s.frames;
        EXPECT_EQ(strip.color.alpha(), s.alpha) << "after " << s.frames << " ticks";
        EXPECT_FALSE(strip.bDead);
    }
    // The turn counts every tick: 0.125 radians a second over 2.75 s is 0.344.
    EXPECT_NEAR(strip.rotation.z, 0.125 * 176 / 64.0, 1e-5);
    run(&strip, 192 - done);
    EXPECT_FALSE(strip.bDead);
    // Tick 193 is the first that starts with the full 3 s elapsed, so the strip outlives tick 192.
    run(&strip, 1);
    EXPECT_TRUE(strip.bDead);
}

TEST_F(Fx2Ring, TheCaptionIsACentredShadowlessLabelInTheStripsColour) {
    WarningStrip strip(D3DXVECTOR3(10, 20, 0), 100, 0xFF00FF00, "Look out");
    ASSERT_EQ(strip.count(), 1u);
    const TextLabel& caption = *strip.caption;
    // Compares addresses, to show that the caption pointer and the strip's only child are one
    // object.
    EXPECT_EQ(static_cast<const BasicLink*>(&caption), strip.firstChild);
    EXPECT_EQ(caption.text, "Look out");
    EXPECT_EQ(caption.font, font);
    EXPECT_EQ(caption.position, D3DXVECTOR3(10, 20, 0));
    EXPECT_EQ(caption.alignFlags, 5u | 0x10u);
    EXPECT_EQ(uint32_t(caption.color), 0xFF00FF00u);
    EXPECT_FALSE(caption.bDropShadow);
    // The same life and fades as the strip's own, so that caption and band come and go together.
    EXPECT_EQ(caption.lifetime, 3.0);
    EXPECT_EQ(caption.fadeInTime, 0.5);
    EXPECT_EQ(caption.fadeOutTime, 0.5);
}

struct ZoneCase {
    bool bSafe;
    int language;
    int32_t key;
    uint32_t colour;
};

class Fx2Zone : public Fx2Ring, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(Fx2Zone, ShowsTheCurrentLanguagesCaptionInItsColour) {
    const ZoneCase& c = GetParam();
    // Chosen before the marker is made, as its caption is checked without a tick in between.
    qel->language->setCurrentLanguage(c.language);
    const D3DXVECTOR3 centre(30, -40, 0);
    // The safe marker comes from a static function and the danger one from the constructor; both
    // are heap objects that this test deletes.
    ZoneMarker* marker = c.bSafe ? ZoneMarker::ZoneMarkerSafe(centre, 120) : new ZoneMarker(centre, 120);
    EXPECT_EQ(marker->caption->text, qel->language->text(c.language, c.key));
    EXPECT_EQ(uint32_t(marker->color), c.colour);
    EXPECT_EQ(marker->position, centre);
    delete marker;
}

// Each kind is tried in two languages, and its colour must stay the same in both.
INSTANTIATE_TEST_SUITE_P(Cases, Fx2Zone,
                         ::testing::Values(ZoneCase{false, 0, TEXT_DANGERZONE, 0xFFFFAD00},
                                           ZoneCase{true, 0, TEXT_SAFEZONE, 0xFF00FF00},
                                           ZoneCase{false, 2, TEXT_DANGERZONE, 0xFFFFAD00},
                                           ZoneCase{true, 1, TEXT_SAFEZONE, 0xFF00FF00}));

} // namespace
