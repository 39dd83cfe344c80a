// Every local effect ends itself by its dead flag after its life of 1 / rate seconds
// (or the fixed life of its kind), and its layer's walk then destroys it.
#include <algorithm>
#include <functional>
#include <numbers>

#include "game/objects/FlareBig.h"
#include "game/objects/FlareSmall.h"
#include "game/objects/LaserBeam.h"
#include "game/objects/MuzzleFlare.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "objects/FxFixture.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
const D3DXVECTOR3 kAt(10, 20, 0);

struct LifeCase {
    const char* name;
    std::function<QelBase*()> make;
    // Ticks of 1/64 s up to and including the one that ends the effect.
    int ticks;
};

class FxLifetimeTest : public test::FxFixture {};
class FxLifetime : public FxLifetimeTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(FxLifetime, EndsInTheTickItsLifeRunsOut) {
    const LifeCase& c = GetParam();
    QelBase* effect = add(c.make());
    EXPECT_FALSE(effect->isValidUID()); // never registered with a role
    EXPECT_EQ(ticksUntilEmpty(), c.ticks);
}

// A progress that must pass 1 ends one tick after the life; one that must reach 1
// ends in the tick that reaches it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FxLifetime,
    ::testing::Values(
        LifeCase{"ExplosionRate2",
                 [] { return new ExplosionBurst(5, kAt, 10, 50, 0, kTwoPi, 2, 2, 1, 2, 0xFFFFFFFF); }, 33},
        LifeCase{"SmokeRate4",
                 [] { return new SmokeBurst(5, kAt, 10, 50, 0, kTwoPi, 4, 4, 1, 2, 0xFFFFFFFF); }, 17},
        LifeCase{"GlintRate2", [] { return new GlintBurst(2, kAt, 50, 75, 0, kTwoPi, 0xFFFFFFFF, 2.0); }, 33},
        LifeCase{"SprayRate1", [] { return new ParticleSpray(3, kAt, 50, 100, 0, kTwoPi, 1.0, 0xFF80FF00); },
                 65},
        LifeCase{"MuzzleRate8", [] { return new MuzzleFlare(kAt, 0xFFFFFFFF, 1.0f, 8.0, 0); }, 9},
        LifeCase{"FlareSmallOneSecond", [] { return new FlareSmall(kAt); }, 64},
        LifeCase{"SparkFlareWithoutSparks",
                 [] { return new SparkFlare(0, kAt, 50, 100, 0, kTwoPi, 0, 2.0, 1.0f); }, 16},
        LifeCase{"EnergyPullHalfSecond", [] { return new EnergyPull(kAt, 100.0f, 1.0f); }, 32},
        LifeCase{"LaserBeamFifthOfASecond", [] { return new LaserBeam(kAt, 300.0f, 0.5f, 1); }, 14},
        LifeCase{"EmptyBurst",
                 [] { return new ExplosionBurst(0, kAt, 10, 50, 0, kTwoPi, 1, 1, 1, 2, 0xFFFFFFFF); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxLifetimeTest, ExplosionParticlesLiveBetweenTheirRateBounds) {
    // Rates 1 to 2: every particle lives between 0.5 and 1 second.
    auto* burst = add(new ExplosionBurst(20, kAt, 10, 50, 0, kTwoPi, 1.0, 2.0, 1, 2, 0xFFFFFFFF));
    double slowest = 2.0;
    for (BasicLink* p = burst->firstChild; p; p = p->next) {
        const double rate = static_cast<BurstParticle*>(p)->rate;
        EXPECT_GE(rate, 1.0);
        EXPECT_LT(rate, 2.0);
        slowest = std::min(slowest, rate);
    }
    for (int i = 0; i < 32; ++i)
        tick();
    EXPECT_EQ(burst->count(), 20u); // none has gone before 0.5 s
    // The burst goes with its slowest particle, in the first tick past 1 / rate.
    int last = 1;
    while (float(slowest * double(last) * kTick) <= 1.0f)
        ++last;
    EXPECT_EQ(32 + ticksUntilEmpty(), last);
    EXPECT_LE(last, 65);
}

TEST_F(FxLifetimeTest, SparksLiveThreeQuartersOfTheirRate) {
    // Rate 1: the tail catches the head at 0.75 s (48 ticks).
    add(new SparkFlare(10, kAt, 50, 100, 0, kTwoPi, 0xFF8080FF, 1.0, 2.0f));
    for (int i = 0; i < 47; ++i)
        tick();
    ASSERT_NE(layer->firstChild, nullptr);
    EXPECT_NE(layer->firstChild->firstChild, nullptr);
    tick();
    tick();
    EXPECT_EQ(layer->firstChild, nullptr);
}

TEST_F(FxLifetimeTest, BigFlareNeverEndsByItself) {
    auto* flare = add(new FlareBig(kAt, 6.0));
    for (int i = 0; i < 64 * 10; ++i)
        tick();
    EXPECT_EQ(layer->firstChild, flare);
}

} // namespace
