// Bursts and sprays: the fan rule with its order of random draws, the particles'
// frames and eased motion at chosen ages, and the glint and spray particles' own
// shapes over their lives.
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/media/Vector.h"
#include "game/objects/ParticleBurst.h"
#include "objects/FxFixture.h"

namespace {

// Each test builds a burst under the fixture's layer, collects its particles as children, and
// ticks the layer to chosen ages. Everything random is settled at construction, so a test either
// reseeds the generator and replays the draws, or passes equal minimum and maximum values to make
// the outcome fixed. Ticks then only advance a particle's progress t, its age times its rate, from
// which frame, position and size follow. Particles are still there at t = 1 and go with their
// burst on the next tick, so their pointers must not be used after that.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
const D3DXVECTOR3 kAt(10, 20, 0);

// Each call consumes one draw, so the order of the calls in a test is part of what it checks. A
// draw of 16384 gives 0.5.
float u() {
    return float(qelRand()) * (1.0f / 32768.0f);
}

float distanceBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return std::sqrt(distanceSquared(a, b));
}

class FxBurstTest : public test::FxFixture {};

struct FanCase {
    const char* name;
    // The whole opening angle in radians, half of it to either side of the axis.
    float spread;
    bool shortened; // a fan narrower than a full circle
};

class FxBurstFan : public FxBurstTest, public ::testing::WithParamInterface<FanCase> {};

// Replays the draws in their order: angle, distance, rate, size, then the roll.
TEST_P(FxBurstFan, DrawsAngleDistanceRateSizeThenRoll) {
    const FanCase& c = GetParam();
    const float angle = 0.5f;
    qelSrand(777);
    // Here the sizes (2 to 4) come before the colour and the rates (1 to 3) come last, the reverse
    // of the named bursts further down.
    auto* burst = add(new ParticleBurst(6, kAt, 10, 50, angle, c.spread, 2.0f, 4.0f, 0xFF102030,
                                        texture("explosion"), 1.0, 3.0));
    // Seeding again rewinds the generator to where the constructor began. Each particle takes five
    // draws, so one draw more or fewer in the constructor would shift all the particles after it.
    qelSrand(777);
    const std::vector<BurstParticle*> particles = childrenOf<BurstParticle>(burst);
    ASSERT_EQ(particles.size(), 6u);
    for (BurstParticle* p : particles) {
        const float s = 2.0f * u() - 1.0f;
        const float a = angle + s * c.spread / 2.0f;
        float d = 10.0f + u() * 40.0f;
        // The factor uses s and not the angle, so it applies even to a fan of zero spread. For s =
        // 0.5 a drawn distance of 30 becomes about 21.2.
        if (c.shortened)
            d *= std::cos(s * kPi / 2.0f);
        const float rate = 1.0f + u() * 2.0f;
        const float size = 2.0f + u() * 2.0f;
        const float roll = kTwoPi * u();

        const D3DXVECTOR3 end = kAt + D3DXVECTOR3(std::cos(a), std::sin(a), 0) * d;
        EXPECT_NEAR(p->end.x, end.x, 1e-3);
        EXPECT_NEAR(p->end.y, end.y, 1e-3);
        EXPECT_EQ(p->start, kAt);
        EXPECT_FLOAT_EQ(float(p->rate), rate);
        EXPECT_EQ(p->scale, D3DXVECTOR3(size, size, 1));
        EXPECT_FLOAT_EQ(p->rotation.z, roll);
        EXPECT_EQ(p->color, UColor(0xFF102030));
        EXPECT_TRUE(p->bSkipVisibility);
        EXPECT_EQ(p->pSkin, nullptr); // until the first tick picks a frame
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FxBurstFan,
                         ::testing::Values(FanCase{"FullCircle", kTwoPi, false},
                                           FanCase{"WiderThanACircle", 7.0f, false},
                                           FanCase{"HalfFan", kPi, true}, FanCase{"Line", 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxBurstTest, HalfFanEdgesBarelyMove) {
    // In a half fan the travel shrinks with the angle off the axis: cos(s pi / 2).
    auto* burst =
        add(new ParticleBurst(200, kAt, 100, 100, 0.0f, kPi, 1, 1, 0xFFFFFFFF, texture("smoke"), 1, 1));
    for (BurstParticle* p : childrenOf<BurstParticle>(burst)) {
        const D3DXVECTOR3 d = p->end - kAt;
        // The axis is at angle 0, so atan2 gives the offset from it directly. A particle 60
        // degrees off the axis travels only 50 of the 100 units.
        const float off = std::atan2(d.y, d.x); // s pi / 2
        EXPECT_LE(std::fabs(off), kPi / 2.0f);
        EXPECT_NEAR(distanceBetween(p->end, kAt), 100.0f * std::cos(off), 1e-2);
    }
}

struct FrameCase {
    const char* name;
    int frames;
    // The expected frame is t x (frames - 1) rounded down. With 8 frames, t = 0.25 gives 1.75 and
    // so frame 1, and the last frame appears only at t = 1.
    std::vector<int> frameAtQuarter; // the frame after each 0.25 s tick, rate 1
};

class FxBurstFrames : public FxBurstTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FxBurstFrames, RunsThroughTheFramesAndEasesOutToItsEnd) {
    const FrameCase& c = GetParam();
    const test::FxFixture::TextureSpec spec{"frames", c.frames, 16, 16, -1};
    // The fixture keeps the texture and deletes it after the layer, so it outlives the particles
    // that point to its frames.
    Texture* frames = addTexture(spec);
    // A full circle with equal distances: every particle travels exactly 80.
    auto* burst = add(new ParticleBurst(1, kAt, 80, 80, 0, kTwoPi, 1, 1, 0xFFFFFFFF, frames, 1.0, 1.0));
    BurstParticle* p = childrenOf<BurstParticle>(burst).front();
    EXPECT_NEAR(distanceBetween(p->end, kAt), 80.0f, 1e-3);

    for (size_t i = 0; i < c.frameAtQuarter.size(); ++i) {
        tick(0.25);
        const float t = 0.25f * float(i + 1);
        // This has to be an ASSERT: if the burst had gone early, the lines below would read a
        // destroyed particle.
        ASSERT_EQ(layer->firstChild, burst) << "t " << t;
        EXPECT_EQ(p->pSkin, frames->skins[size_t(c.frameAtQuarter[i])]) << "t " << t;
        // The motion starts fast and slows down: 35, 60, 75 and 80 units at the four quarters.
        const float eased = 1.0f - (1.0f - t) * (1.0f - t);
        EXPECT_NEAR(distanceBetween(p->position, kAt), 80.0f * eased, 1e-3) << "t " << t;
    }
    tick(0.25); // past t = 1
    EXPECT_EQ(layer->firstChild, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FxBurstFrames,
                         ::testing::Values(FrameCase{"EightFrames", 8, {1, 3, 5, 7}},
                                           FrameCase{"FourFramesLastOnlyAtTheEnd", 4, {0, 1, 2, 3}},
                                           FrameCase{"OneFrameThroughout", 1, {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxBurstTest, FirstFrameAtBirth) {
    auto* burst =
        add(new ParticleBurst(3, kAt, 10, 20, 0, kTwoPi, 1, 1, 0xFFFFFFFF, texture("explosion"), 1, 1));
    // A step of zero picks the frame without using up any life, so the particles still stand at
    // their start.
    tick(0.0);
    for (BurstParticle* p : childrenOf<BurstParticle>(burst)) {
        EXPECT_EQ(p->pSkin, texture("explosion")->skins[0]);
        EXPECT_EQ(p->position, kAt);
    }
}

TEST_F(FxBurstTest, NamedBurstsUseTheirTexturesWithRatesBeforeSizes) {
    // Rate 3 and size 5 differ on purpose in the check below: arguments passed on in the wrong
    // order would show up as swapped values.
    auto* explosion = add(new ExplosionBurst(1, kAt, 10, 10, 0, kTwoPi, 3.0, 3.0, 5.0f, 5.0f, 0xFF00FF00));
    auto* smoke = add(new SmokeBurst(1, kAt, 10, 10, 0, kTwoPi, 3.0, 3.0, 5.0f, 5.0f, 0xFF00FF00));
    tick(0.0);
    // The casts give both pairs the same type, which the braced list needs in order to be looped
    // over.
    for (auto [burst, name] :
         {std::pair{(QelBase*)explosion, "explosion"}, std::pair{(QelBase*)smoke, "smoke"}}) {
        BurstParticle* p = childrenOf<BurstParticle>(burst).front();
        EXPECT_EQ(p->frames, texture(name));
        EXPECT_EQ(p->pSkin, texture(name)->skins[0]);
        EXPECT_FLOAT_EQ(float(p->rate), 3.0f);
        EXPECT_EQ(p->scale, D3DXVECTOR3(5, 5, 1));
    }
}

TEST_F(FxBurstTest, GlintsShrinkFromOneAndAHalfAndSpinFourRadians) {
    auto* burst = add(new GlintBurst(3, kAt, 50, 75, 0, kTwoPi, 0xFFFFFFFF, 2.0));
    const std::vector<GlintParticle*> glints = childrenOf<GlintParticle>(burst);
    std::vector<float> spins;
    for (GlintParticle* g : glints) {
        EXPECT_EQ(g->pSkin, skin("glint:0"));
        EXPECT_DOUBLE_EQ(g->rate, 2.0);
        // The spin is noted before the first tick, as the angle from which the turn of four
        // radians is measured.
        spins.push_back(g->spin);
    }
    tick(0.0);
    for (GlintParticle* g : glints)
        EXPECT_EQ(g->scale, D3DXVECTOR3(1.5f, 1.5f, 1));
    tick(0.25); // t = 0.5
    for (GlintParticle* g : glints) {
        // At half life the size factor is 1 - 0.5 x 0.5 = 0.75, which gives 1.125. The eased
        // distance also comes to 0.75 at this age, though the size falls slowly at first while the
        // motion starts fast.
        EXPECT_FLOAT_EQ(g->scale.x, 1.5f * 0.75f);
        EXPECT_NEAR(distanceBetween(g->position, g->start), 0.75f * distanceBetween(g->end, g->start), 1e-3);
    }
    tick(0.25); // t = 1
    for (size_t i = 0; i < glints.size(); ++i) {
        EXPECT_EQ(glints[i]->scale.x, 0.0f);
        EXPECT_FLOAT_EQ(glints[i]->rotation.z, spins[i] + 4.0f);
        EXPECT_NEAR(glints[i]->position.x, glints[i]->end.x, 1e-4);
    }
}

TEST_F(FxBurstTest, SprayEndsSmallTwentyUnitsOffItsEndPoint) {
    auto* spray = add(new ParticleSpray(4, kAt, 50, 100, 1.0f, kPi, 1.0, 0xFF80FF00));
    const std::vector<SprayParticle*> particles = childrenOf<SprayParticle>(spray);
    ASSERT_EQ(particles.size(), 4u);
    for (SprayParticle* p : particles) {
        EXPECT_EQ(p->pSkin, skin("particle1:0"));
        EXPECT_EQ(p->color, UColor(0xFF80FF00));
    }
    tick(0.0);
    for (SprayParticle* p : particles) {
        EXPECT_FLOAT_EQ(p->scale.x, 1.4f);
        EXPECT_EQ(p->position, kAt);
    }
    tick(0.5);
    // Two halves add up to exactly 1 in binary, so the particles are seen at the very end of their
    // life and not just past it.
    tick(0.5); // t = 1
    for (SprayParticle* p : particles) {
        EXPECT_FLOAT_EQ(p->scale.x, 0.15f);
        EXPECT_NEAR(distanceBetween(p->position, p->end), 20.0f, 1e-3);
        // On the circle at the spin angle around the end point.
        EXPECT_NEAR(p->position.x, p->end.x + 20.0f * std::cos(p->spin), 1e-3);
    }
    // The smallest step past t = 1 is enough to end the spray, since the rate is 1 and no particle
    // lives longer than another.
    tick(0.01);
    EXPECT_EQ(layer->firstChild, nullptr);
}

} // namespace
