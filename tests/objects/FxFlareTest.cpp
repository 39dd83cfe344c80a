// Flares and sparks: the spark flare's looks by colour and its streaks at chosen ages,
// the muzzle flare's skins by size and its flicker, the big flare's pulls and growth,
// the energy pulls' fall into the centre and the small flare's twinkle.
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/media/Vector.h"
#include "game/objects/FlareBig.h"
#include "game/objects/FlareSmall.h"
#include "game/objects/MuzzleFlare.h"
#include "game/objects/SparkFlare.h"
#include "objects/FxFixture.h"

namespace {

// Creates effects through the fixture's add, steps them with tick and compares their public fields
// with numbers worked out by hand. The fixture's layer owns what is added, so a finished effect
// shows up as an empty layer or a missing child. Ages add up from tick to tick, so the steps
// inside a test cannot be reordered or merged without new expected values. Where an effect draws
// random numbers, a test either pins them with equal bounds or checks a range.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
const D3DXVECTOR3 kAt(-30, 40, 0);

class FxFlareTest : public test::FxFixture {};

// Colour 0 selects the default look, an orange flare with white sparks from frame 1. The non-zero
// colour here tints both flare and sparks and takes spark frame 0.
struct LookCase {
    const char* name;
    uint32_t colour;
    uint32_t flareColour;
    const char* sparkSkin;
    uint32_t sparkColour;
};

class FxSparkLook : public FxFlareTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(FxSparkLook, ColourZeroIsTheDefaultLook) {
    const LookCase& c = GetParam();
    // Five sparks with distances from 50 to 100 and angles over the full circle, at rate 2 and
    // flare scale 0.4.
    auto* flare = add(new SparkFlare(5, kAt, 50, 100, 0, kTwoPi, c.colour, 2.0, 0.4f));
    EXPECT_EQ(flare->pSkin, skin("flareBig:0"));
    EXPECT_EQ(flare->color, UColor(c.flareColour));
    const std::vector<SparkParticle*> sparks = childrenOf<SparkParticle>(flare);
    ASSERT_EQ(sparks.size(), 5u);
    for (SparkParticle* s : sparks) {
        EXPECT_EQ(s->pSkin, skin(c.sparkSkin));
        EXPECT_EQ(s->color, UColor(c.sparkColour));
        EXPECT_EQ(s->rotation.z, s->angle);
        EXPECT_DOUBLE_EQ(s->rate, 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FxSparkLook,
                         ::testing::Values(LookCase{"Default", 0, 0xFFFF4000, "spark:1", 0xFFFFFFFF},
                                           LookCase{"Tinted", 0xFF8080FF, 0xFF8080FF, "spark:0", 0xFF8080FF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxFlareTest, FlareShrinksToNothingInAQuarterSecond) {
    auto* flare = add(new SparkFlare(0, kAt, 50, 100, 0, kTwoPi, 0, 1.0, 2.0f));
    // 0.0625 s is a quarter of the flare's 0.25 s, which leaves 0.75 of the starting scale 2. The
    // second tick reaches the halfway point and leaves 1.0.
    tick(0.0625);
    EXPECT_FLOAT_EQ(flare->scale.x, 2.0f * 0.75f);
    EXPECT_FLOAT_EQ(flare->scale.y, 2.0f * 0.75f);
    tick(0.0625);
    EXPECT_FLOAT_EQ(flare->scale.x, 1.0f);
}

TEST_F(FxFlareTest, SparkStreakIsTheGapBetweenHeadAndTail) {
    // Equal distance bounds pin the random distance to exactly 100, so the head and tail below can
    // be given as plain numbers.
    auto* flare = add(new SparkFlare(1, kAt, 100, 100, 0, kTwoPi, 0xFF8080FF, 1.0, 1.0f));
    SparkParticle* spark = childrenOf<SparkParticle>(flare).front();
    EXPECT_FLOAT_EQ(spark->distance, 100.0f);
    const float width = spark->pSkin->width;

    // dt is the step since the previous entry, not the age. Head and tail are distances from the
    // centre; the heads fit 100 x (1 - (1 - t)^2), giving 43.75 at t = 0.25 and 75 at t = 0.5.
    struct Age {
        double dt;
        float head;
        float tail;
    };
    // t = 0.25: the tail has not started; t = 0.5: head 75, tail 1.25 x 100 x 0.4375.
    for (const Age& a : {Age{0.25, 43.75f, 0.0f}, Age{0.25, 75.0f, 54.6875f}}) {
        tick(a.dt);
        // The spark's angle is random, so only its distance from the centre can be predicted, not
        // its x and y.
        EXPECT_NEAR(distanceSquared(spark->position, kAt), a.head * a.head, 1e-2);
        const float length = (a.head - a.tail) / width;
        EXPECT_NEAR(spark->scale.x, length, 1e-4);
        // The thickness is half the length but stops at 0.25, so a very short streak stays
        // visible.
        EXPECT_NEAR(spark->scale.y, std::max(0.5f * length, 0.25f), 1e-4);
    }
}

TEST_F(FxFlareTest, SparkNeverThinnerThanAQuarter) {
    auto* flare = add(new SparkFlare(1, kAt, 10, 10, 0, kTwoPi, 0, 1.0, 1.0f));
    SparkParticle* spark = childrenOf<SparkParticle>(flare).front();
    tick(0.0625);
    // Confirms that the floor is really at work: with a reach of only 10 the head has moved about
    // 1.2 units, and half that length would give a thinner streak than 0.25.
    EXPECT_LT(0.5f * spark->scale.x, 0.25f);
    EXPECT_EQ(spark->scale.y, 0.25f);
}

TEST_F(FxFlareTest, SparkWhoseFirstTickHasNoTimeGoesAtOnce) {
    auto* flare = add(new SparkFlare(3, kAt, 50, 100, 0, kTwoPi, 0, 1.0, 1.0f));
    // With no time passed the head and tail coincide, so the streak has no length and the sparks
    // end in this very tick.
    tick(0.0);
    EXPECT_EQ(flare->firstChild, nullptr);
    EXPECT_EQ(layer->firstChild, flare); // the flare has its quarter second still
}

// A size up to and including 2 keeps its value and uses the small flare's given frame. Beyond 2
// the big flare is used at half the size, so 2.5 is stored as 1.25.
struct MuzzleCase {
    const char* name;
    float size;
    int32_t frame;
    const char* skinName;
    float storedSize;
};

class FxMuzzleSize : public FxFlareTest, public ::testing::WithParamInterface<MuzzleCase> {};

TEST_P(FxMuzzleSize, SmallFrameUpToTwoBigFlareAtHalfBeyond) {
    const MuzzleCase& c = GetParam();
    auto* flare = add(new MuzzleFlare(kAt, 0xFF0080FF, c.size, 4.0, c.frame));
    EXPECT_EQ(flare->pSkin, skin(c.skinName));
    EXPECT_FLOAT_EQ(flare->size, c.storedSize);
    EXPECT_EQ(flare->color, UColor(0xFF0080FF));
    EXPECT_EQ(flare->position, kAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, FxMuzzleSize,
                         ::testing::Values(MuzzleCase{"ExactlyTwo", 2.0f, 0, "flareSmall:0", 2.0f},
                                           MuzzleCase{"SmallFrameThree", 1.0f, 3, "flareSmall:3", 1.0f},
                                           MuzzleCase{"TwoAndAHalf", 2.5f, 0, "flareBig:0", 1.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxFlareTest, MuzzleFlareFlickersAsItShrinks) {
    auto* flare = add(new MuzzleFlare(kAt, 0xFFFFFFFF, 2.0f, 4.0, 0));
    std::vector<float> flickers;
    // The bases are 1.5, 1.0 and 0.5. A fourth tick would bring the base to 0 and the division
    // below would mean nothing.
    for (int i = 1; i <= 3; ++i) {
        tick(0.0625); // progress 0.25 a tick
        const float base = 2.0f * (1.0f - 0.25f * float(i));
        const float flicker = flare->scale.x / base;
        EXPECT_GE(flicker, 0.75f);
        EXPECT_LT(flicker, 1.25f);
        // One random factor serves both axes, so the flare changes size without being stretched.
        EXPECT_EQ(flare->scale.y, flare->scale.x);
        flickers.push_back(flicker);
    }
    EXPECT_NE(flickers[0], flickers[1]); // a fresh draw every tick
}

TEST_F(FxFlareTest, MuzzleFlareAtTwelveIsGoneAfterATwelfthOfASecond) {
    add(new MuzzleFlare(kAt, 0xFFFFFFFF, 1.0f, 12.0, 0));
    // Ticks of 0.03 s: 0.09 s is the first age past 1/12 s.
    EXPECT_EQ(ticksUntilEmpty(0.03), 3);
}

TEST_F(FxFlareTest, BigFlareKeepsUpToTheSquareOfItsAgeInPulls) {
    auto* flare = add(new FlareBig(kAt, 1.0));
    EXPECT_EQ(flare->pSkin, skin("flareBig:0"));
    EXPECT_EQ(flare->inner.pSkin, skin("flareBig:0"));
    EXPECT_EQ(flare->color, UColor(0xFF00C0FF));
    EXPECT_EQ(flare->inner.color, UColor(0xFF0080FF));
    for (int i = 0; i < 3 * 64; ++i) {
        // Read before the tick, because the allowance is worked out from the age the flare had
        // going in. At age 0 that is (0 + 1)^2 = 1 pull.
        const double age = flare->stateBase.timeInState;
        const uint32_t before = flare->count();
        tick();
        const uint32_t allowed = uint32_t((age + 1.0) * (age + 1.0));
        EXPECT_LE(flare->count(), allowed) << "age " << age;
        // However large the allowance has grown, one tick adds no more than one pull.
        EXPECT_LE(flare->count(), before + 1);
    }
    // Each pull lives 0.5 s (32 ticks) and one comes a tick while fewer are alive, so
    // the count keeps up with the allowance: 15 before the last tick.
    EXPECT_GE(flare->count(), 14u);
    for (EnergyPull* pull : childrenOf<EnergyPull>(flare)) {
        // The pulls are children of the flare, yet their centre is held in the same coordinates as
        // the flare's own position.
        EXPECT_EQ(pull->centre, kAt);
        EXPECT_GE(pull->distance, 50.0f);
        EXPECT_LT(pull->distance, 300.0f);
    }
}

TEST_F(FxFlareTest, BigFlareNeverHoldsMoreThanFiftyPulls) {
    auto* flare = add(new FlareBig(kAt, 100.0));
    uint32_t most = 0;
    for (int i = 0; i < 200; ++i) {
        // The short tick matters. A pull lives 0.5 s, which is 128 ticks of 1/256 s, so one new
        // pull a tick would pass 50 without the limit. At 1/64 s only about 32 could be alive
        // together and the limit would never be met.
        tick(1.0 / 256);
        most = std::max(most, flare->count());
    }
    EXPECT_EQ(most, 50u);
}

TEST_F(FxFlareTest, BigFlareGrowsForTwoSecondsWhileItsLayersTurnApart) {
    auto* flare = add(new FlareBig(kAt, 1.0));
    // Scale and turn both equal the age here, the inner layer turning the opposite way.
    // Half-second steps are exact in binary, which is why plain equality works.
    tick(0.5);
    EXPECT_EQ(flare->scale, D3DXVECTOR3(0.5f, 0.5f, 1));
    EXPECT_EQ(flare->inner.scale, D3DXVECTOR3(0.5f, 0.5f, 1));
    EXPECT_EQ(flare->rotation.z, 0.5f);
    EXPECT_EQ(flare->inner.rotation.z, -0.5f);
    for (int i = 0; i < 6; ++i)
        tick(0.5);
    // At 3.5 s the scale has stopped at 2 while the rotation has gone on to 3.5.
    EXPECT_EQ(flare->scale.x, 2.0f);
    EXPECT_EQ(flare->inner.scale.x, 2.0f);
    EXPECT_EQ(flare->rotation.z, 3.5f);
}

TEST_F(FxFlareTest, EnergyPullFallsInThenItsTailFollows) {
    const float angle = 0.7f;
    auto* pull = add(new EnergyPull(kAt, 200.0f, angle));
    EXPECT_EQ(pull->pSkin, skin("energyPull:0"));
    // The extra half turn points the sprite back towards the centre, the way the pull travels.
    EXPECT_FLOAT_EQ(pull->rotation.z, angle + kPi);
    const float width = pull->pSkin->width;
    const D3DXVECTOR3 direction(std::cos(angle), std::sin(angle), 0);

    // Distances from the centre that fit 200 x (1 - a^2) for the head and 200 x (1 - b^2) for the
    // tail. The lengths are therefore 50, 200 and 150: the streak stretches first, then shortens
    // from behind.
    struct Age {
        float head;
        float tail;
    };
    // Ticks of 0.125 s: a = 0.5 then 1, b = 0 then 0.5.
    for (const Age& a : {Age{150.0f, 200.0f}, Age{0.0f, 200.0f}, Age{0.0f, 150.0f}}) {
        tick(0.125);
        const D3DXVECTOR3 expected = kAt + direction * a.head;
        EXPECT_NEAR(pull->position.x, expected.x, 1e-3);
        EXPECT_NEAR(pull->position.y, expected.y, 1e-3);
        EXPECT_FLOAT_EQ(pull->scale.x, (a.tail - a.head) / width);
        EXPECT_FLOAT_EQ(pull->scale.y, 0.5f * (a.tail - a.head) / width);
    }
    // The fourth tick brings the age to 0.5 s, where the tail reaches the centre too and the pull
    // is removed.
    tick(0.125);
    EXPECT_EQ(layer->firstChild, nullptr);
}

TEST_F(FxFlareTest, SmallFlareTwinklesOnceInASecond) {
    auto* flare = add(new FlareSmall(kAt));
    EXPECT_EQ(flare->pSkin, skin("flareSmall:2"));
    // The scale is already 0 before the first tick, so the flare does not flash at full size. It
    // then follows sin(pi x age): 1 at 0.5 s, about 0.707 at 0.75 s and the end at 1 s.
    EXPECT_EQ(flare->scale.x, 0.0f);
    tick(0.5);
    EXPECT_FLOAT_EQ(flare->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(flare->rotation.z, 2.5f);
    tick(0.25);
    EXPECT_NEAR(flare->scale.y, std::sin(0.75f * kPi), 1e-6);
    tick(0.25);
    EXPECT_EQ(layer->firstChild, nullptr);
}

} // namespace
