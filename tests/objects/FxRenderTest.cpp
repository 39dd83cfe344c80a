// The effects drawn on the null device: every one draws without faults while it lives,
// and the ones with children draw them in their order (sparks under their flare, the
// big flare's inner layer and pulls under it, a laser's flares over its beam).
#include <functional>
#include <numbers>

#include "game/objects/BeamRenderable.h"
#include "game/objects/FlareBig.h"
#include "game/objects/FlareSmall.h"
#include "game/objects/LaserBeam.h"
#include "game/objects/MuzzleFlare.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "objects/FxFixture.h"

namespace {

// Adds an effect to the fixture's layer, ticks it and reads back the null device's draw records,
// which come in drawing order. Textures tell the parts of an effect apart, and the vertex colour
// does so where two parts share a texture. Spark and big flares draw their children before
// themselves, while the laser draws its beam first and its flares over it. A tick has to come
// before the render, as a fresh burst draws nothing.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
const D3DXVECTOR3 kAt(0, 0, 0);

class FxRenderTest : public test::FxFixture {};

// make is a function and not a finished object because the cases are listed before any fixture is
// set up; the effect may only be created inside the running test. For an effect with children the
// first texture can be a child's, such as spark for the spark flare.
struct DrawCase {
    const char* name;
    std::function<QelBase*()> make;
    const char* textureName; // of the first draw
};

class FxDraws : public FxRenderTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(FxDraws, DrawsEveryFrameItLives) {
    const DrawCase& c = GetParam();
    QelBase* effect = add(c.make());
    // The lightning and plasma beams are made without arguments, so they get their shape here,
    // before the first tick.
    if (auto* beam = dynamic_cast<BeamRenderable*>(effect))
        beam->setBeam(300.0f, 0.5f, true);
    // Four ticks of 1/64 s make 0.0625 s, shorter than the life of the effects listed, so each
    // frame must still draw something.
    for (int frame = 0; frame < 4; ++frame) {
        tick();
        const auto draws = renderLayer();
        // Stops the test on an empty list, since front() below needs at least one draw.
        ASSERT_FALSE(draws.empty()) << "frame " << frame;
        EXPECT_EQ(draws.front().texture, deviceTexture(c.textureName)) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FxDraws,
    ::testing::Values(
        DrawCase{"Explosion",
                 [] { return new ExplosionBurst(5, kAt, 10, 50, 0, kTwoPi, 1, 2, 1, 2, 0xFFFFFFFF); },
                 "explosion"},
        DrawCase{"Smoke", [] { return new SmokeBurst(5, kAt, 10, 50, 0, kTwoPi, 1, 2, 1, 2, 0xFF606060); },
                 "smoke"},
        DrawCase{"Glints", [] { return new GlintBurst(2, kAt, 50, 75, 0, kTwoPi, 0xFFFFFFFF, 2.0); },
                 "glint"},
        DrawCase{"Spray", [] { return new ParticleSpray(3, kAt, 50, 100, 0, kTwoPi, 1.0, 0xFF80FF00); },
                 "particle1"},
        DrawCase{"SparkFlare", [] { return new SparkFlare(4, kAt, 50, 100, 0, kTwoPi, 0, 1.0, 2.0f); },
                 "spark"},
        DrawCase{"Muzzle", [] { return new MuzzleFlare(kAt, 0xFF0080FF, 2.0f, 2.0, 1); }, "flareSmall"},
        DrawCase{"BigFlare", [] { return new FlareBig(kAt, 6.0); }, "flareBig"},
        DrawCase{"Twinkle", [] { return new FlareSmall(kAt); }, "flareSmall"},
        DrawCase{"Laser", [] { return new LaserBeam(kAt, 300.0f, 0.3f, 3); }, "laser"},
        DrawCase{"GreenLaser", [] { return new LaserBeamGreen(kAt, 300.0f, 0.3f, 0); }, "laserGreen"},
        DrawCase{"Lightning", [] { return new LightningBeam; }, "lightning"},
        DrawCase{"Plasma", [] { return new PlasmaBeam; }, "plasmaNoise"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FxRenderTest, SparksUnderTheirFlare) {
    add(new SparkFlare(3, kAt, 50, 100, 0, kTwoPi, 0xFF8080FF, 1.0, 2.0f));
    tick();
    const auto draws = renderLayer();
    // Three sparks and one flare. The flare comes last and so covers the sparks where they
    // overlap.
    ASSERT_EQ(draws.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(draws[i].texture, deviceTexture("spark"));
    EXPECT_EQ(draws[3].texture, deviceTexture("flareBig"));
}

TEST_F(FxRenderTest, BigFlareDrawsItsInnerLayerThenPullsThenItself) {
    add(new FlareBig(kAt, 1.0));
    // 40 ticks are 0.625 s, longer than a pull's life of 0.5 s, so the first pull has already been
    // replaced by later ones.
    for (int i = 0; i < 40; ++i)
        tick(); // a few pulls alive, the layers grown
    const auto draws = renderLayer();
    ASSERT_GE(draws.size(), 3u);
    // The inner layer and the flare share the flareBig texture, so only their colours can tell
    // which is first and which is last.
    EXPECT_EQ(draws.front().vertices[0].diffuse, DWORD(FlareBig::kInnerColour));
    EXPECT_EQ(draws.back().vertices[0].diffuse, DWORD(FlareBig::kFlareColour));
    // Leaves out the first and the last draw. The size check above ensures that at least one pull
    // remains between them.
    for (size_t i = 1; i + 1 < draws.size(); ++i)
        EXPECT_EQ(draws[i].texture, deviceTexture("energyPull"));
}

TEST_F(FxRenderTest, LaserDrawsItsBeamThenItsFlaresAsItFades) {
    add(new LaserBeam(kAt, 300.0f, 0.0f, 0));
    tick(0.1);
    tick(0.05); // alpha 191
    const auto draws = renderLayer();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].texture, deviceTexture("laser"));
    // The top byte of the vertex colour is its alpha; 191 of 255 is about three quarters opaque.
    EXPECT_EQ(draws[0].vertices[0].diffuse >> 24, 191u);
    EXPECT_EQ(draws[1].texture, deviceTexture("flareSmall"));
    EXPECT_EQ(draws[2].texture, deviceTexture("flareSmall"));
}

TEST_F(FxRenderTest, BurstParticleDrawsNothingBeforeItsFirstTick) {
    add(new ExplosionBurst(3, kAt, 10, 50, 0, kTwoPi, 1, 2, 1, 2, 0xFFFFFFFF));
    EXPECT_TRUE(renderLayer().empty());
    // One tick is enough to make the particles visible: three draws, one for each particle and
    // none for the burst itself.
    tick();
    EXPECT_EQ(renderLayer().size(), 3u);
}

} // namespace
