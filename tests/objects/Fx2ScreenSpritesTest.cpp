// Screen sprites and camera moves: a fading sprite's wait, fades and end; the logo's
// layers, glow and unfolding subtitle; a timed move's progress; and the textures each
// scenery effect draws, in their order, on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/media/Texture.h"
#include "engine/media/Vector.h"
#include "game/objects/BlackHole.h"
#include "game/objects/Exhaust.h"
#include "game/objects/FadingSprite.h"
#include "game/objects/FallingDebris.h"
#include "game/objects/Feather.h"
#include "game/objects/RingEffect.h"
#include "game/objects/Splat.h"
#include "game/objects/Starfield.h"
#include "game/objects/Sun.h"
#include "game/objects/TimedCamera.h"
#include "game/objects/WarningStrip.h"
#include "objects/Fx2Fixture.h"

namespace {

// Widens the access to frame, which is protected in the base, because the factories of the scenery
// cases are lambdas outside the class and reach it through a reference.
class Fx2ScreenSprites : public test::Fx2Fixture {
public:
    using Fx2Fixture::frame; // for the effects a case makes
};

// The 3 s duration includes both fades. At tick 80 elapsed is 17/64 s, 0.531 of the fade in, so
// alpha is 135; at tick 240 it is 177/64 s with 0.234 s left, so 119. Tick 255 lands on exactly 3
// s with alpha 0, and only the next one ends the sprite.
struct FadeCase {
    int ticks; // of 1/64 s
    bool bDrawn;
    int alpha;
    bool bDead;
};

class Fx2Fade : public Fx2ScreenSprites, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(Fx2Fade, WaitsFadesInHoldsFadesOutAndGoes) {
    const FadeCase& c = GetParam();
    FadingSprite sprite;
    sprite.setSkin(frame("logo", 1));
    sprite.delay = 1;
    sprite.fadeIn = 0.5;
    sprite.duration = 3;
    sprite.fadeOut = 0.5;
    run(&sprite, c.ticks);
    // Rendering the sprite directly shows that the end flag alone does not stop it from drawing:
    // at tick 256 it is dead and still makes one draw.
    EXPECT_EQ(drawsOf(&sprite).size(), c.bDrawn ? 1u : 0u);
    // While the sprite waits, the alpha in the case is only a filler, so it is not compared.
    if (c.bDrawn) {
        EXPECT_EQ(sprite.color.alpha(), c.alpha);
    }
    EXPECT_EQ(sprite.bDead, c.bDead);
}

// From tick 64 on, when the delay has run out, elapsed is (ticks - 63) / 64 s.
INSTANTIATE_TEST_SUITE_P(Cases, Fx2Fade,
                         ::testing::Values(FadeCase{32, false, 0, false}, FadeCase{63, false, 0, false},
                                           FadeCase{64, true, 7, false}, FadeCase{80, true, 135, false},
                                           FadeCase{96, true, 255, false}, FadeCase{223, true, 255, false},
                                           FadeCase{240, true, 119, false}, FadeCase{255, true, 0, false},
                                           FadeCase{256, true, 0, true}));

TEST_F(Fx2ScreenSprites, WithoutAFadeInTheSpriteStartsFullyShown) {
    FadingSprite sprite;
    // Starts with alpha 0, so the 255 below can only come from the tick.
    sprite.color = 0x00FFFFFF;
    run(&sprite, 1);
    EXPECT_EQ(sprite.color.alpha(), 255);
}

struct LogoCase {
    bool bSubtitle;
    size_t draws;
};

class Fx2LogoLayers : public Fx2ScreenSprites, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(Fx2LogoLayers, DrawsItsLayersOnlyAndTheSubtitleWhenAsked) {
    Logo logo(GetParam().bSubtitle);
    // Three seconds take the subtitle past its unfolding, so all of its layers have a height to
    // draw.
    run(&logo, 64 * 3);
    // Two draws are the glow and the title; the subtitle and its own glow make four.
    EXPECT_EQ(drawsOf(&logo).size(), GetParam().draws);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2LogoLayers, ::testing::Values(LogoCase{false, 2}, LogoCase{true, 4}));

TEST_F(Fx2ScreenSprites, TheLogosLayersMoveWithItAndTheSubtitleUnfoldsAfterTwoSeconds) {
    Logo logo(true);
    EXPECT_EQ(logo.backGlow.pSkin, frame("logo", 0));
    EXPECT_EQ(logo.title.pSkin, frame("logo", 1));
    EXPECT_EQ(logo.subtitleGlow.pSkin, frame("logo", 2));
    EXPECT_EQ(logo.subtitle.pSkin, frame("logo", 3));
    logo.setPosition(0, 200, 0);
    logo.setScaleXY(0.75f);
    // No tick has run since the setters, so they must pass the new position and scale on to the
    // layers' matrices themselves.
    EXPECT_FLOAT_EQ(logo.title.xform._42, 200.0f);
    // The subtitle hangs 130 units below the logo and the distance scales with it: 200 - 97.5 =
    // 102.5.
    EXPECT_FLOAT_EQ(logo.subtitle.xform._42, 200.0f - 130.0f * 0.75f);
    EXPECT_FLOAT_EQ(logo.title.xform._11, 0.75f);

    run(&logo, 128); // two seconds: still flat
    EXPECT_EQ(logo.subtitle.scale.y, 0.0f);
    EXPECT_EQ(logo.subtitleGlow.scale.y, 0.0f);
    run(&logo, 32); // half a second into the unfolding
    // Halfway through, the height is already 0.75, since the unfolding starts fast and slows down:
    // 1 - 0.5 squared. This is the layer's own scale; the logo's 0.75 is not in it, as the final
    // value of 1 shows.
    EXPECT_FLOAT_EQ(logo.subtitle.scale.y, 0.75f);
    run(&logo, 32);
    EXPECT_FLOAT_EQ(logo.subtitle.scale.y, 1.0f);
}

TEST_F(Fx2ScreenSprites, TheLogosGlowPulsesBetweenHalfAndFull) {
    Logo logo(true);
    logo.color = 0xFF102030;
    const double quarter = M_PI / 4; // sin(2 t) = 1
    // A zero step is enough, because the pulse depends on the absolute time only.
    logo.tick(quarter, 0);
    // The title and the subtitle take the logo's colour, while the glows stay white and change
    // only their alpha.
    EXPECT_EQ(uint32_t(logo.title.color), 0xFF102030u);
    EXPECT_EQ(uint32_t(logo.subtitle.color), 0xFF102030u);
    EXPECT_EQ(logo.backGlow.color.alpha(), 255);
    EXPECT_EQ(uint32_t(logo.backGlow.color) & 0xFFFFFF, 0xFFFFFFu);
    logo.tick(3 * quarter, 0); // sin(2 t) = -1
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(logo.backGlow.color.alpha(), 127);
    EXPECT_EQ(logo.subtitleGlow.color.alpha(), 127);
}

TEST_F(Fx2ScreenSprites, ATimedMoveStartsWithItsDefaults) {
    TimedCamera move;
    EXPECT_EQ(move.curve, 5);
    EXPECT_EQ(move.duration, 1.0);
    EXPECT_EQ(move.elapsed, 0.0);
    EXPECT_EQ(move.progress, 0.0f);
    EXPECT_EQ(move.delay, 0.0);
}

// Elapsed stops with the progress: 200 ticks of a 2 s move still read 2.0. A duration of zero is
// complete after one tick, with that single tick of 1/64 s counted.
struct MoveCase {
    double duration;
    int ticks;
    float progress;
    double elapsed;
};

class Fx2Move : public Fx2ScreenSprites, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Fx2Move, ProgressCountsOverTheDurationAndStopsAtOne) {
    TimedCamera move;
    move.duration = GetParam().duration;
    // Kept to show that ticking the move changes its progress but not its own position.
    const D3DXVECTOR3 before = move.position;
    run(&move, GetParam().ticks);
    EXPECT_FLOAT_EQ(move.progress, GetParam().progress);
    EXPECT_DOUBLE_EQ(move.elapsed, GetParam().elapsed);
    EXPECT_EQ(move.position, before); // it moves no camera itself
}

INSTANTIATE_TEST_SUITE_P(Cases, Fx2Move,
                         ::testing::Values(MoveCase{2.0, 64, 0.5f, 1.0}, MoveCase{2.0, 128, 1.0f, 2.0},
                                           MoveCase{2.0, 200, 1.0f, 2.0}, MoveCase{0.5, 16, 0.5f, 0.25},
                                           MoveCase{0.0, 1, 1.0f, 1.0 / 64}));

TEST_F(Fx2ScreenSprites, TheCurveOfAMoveEasesTheBlend) {
    // The blending camera eases from the point reached toward the move's position
    // along the move's curve: curve 5 is the sine in-out.
    TimedCamera move;
    move.duration = 2;
    run(&move, 32);
    float eased = 0;
    // The result comes back through the last argument, so it may be used only when the call
    // reports success.
    ASSERT_TRUE(easingCurve(move.curve, move.progress, eased));
    // A quarter of the way gives 0.5 + 0.5 sin(1.75 pi) = 0.146, less than the linear 0.25, as the
    // move starts gently.
    EXPECT_NEAR(eased, 0.5f + 0.5f * std::sin(0.25f * float(M_PI) + 1.5f * float(M_PI)), 1e-6f);
}

// Each effect alone in the scene after `ticks` frames at a detail level: the textures
// of its draws in order, a run of draws of one texture written once, and the number
// of draws.
struct SceneryCase {
    const char* name;
    // A factory instead of an object: the cases are built before a test's SetUp runs, when the
    // textures that the effects look up are not registered yet.
    std::function<QelBase*(Fx2ScreenSprites&)> make;
    int ticks;
    int32_t detail;
    std::vector<std::string> textures;
    size_t draws; // 0: any number
};

// Lets the test framework print a case by its name in place of the raw bytes of the struct.
void PrintTo(const SceneryCase& c, std::ostream* os) { *os << c.name; }

class Fx2SceneryDraws : public Fx2ScreenSprites, public ::testing::WithParamInterface<SceneryCase> {
protected:
    // Finds the name by comparing texture pointers; one outside the list, such as the font's,
    // comes back as "other".
    std::string textureName(const IDirect3DBaseTexture8* t) {
        for (const char* name : {"exhaust", "exhaustSpaceship", "circleBlur", "ring2", "warningStrip", "splatWhite",
                                 "splatYolk", "feather", "blackHole", "energyPull", "sun", "sunCorona", "logo",
                                 "starfield", "starfieldHyperspace"})
            if (static_cast<Texture*>(qel->resourceManager->find(name))->dxTexture == t) return name;
        return "other";
    }
};

TEST_P(Fx2SceneryDraws, DrawsItsTexturesInItsOrder) {
    const SceneryCase& c = GetParam();
    // Comes before the factory call, so that an effect that reads the detail while it is built
    // sees the case's value.
    settings.detailLevel = c.detail;
    QelBase* effect = c.make(*this);
    // The exhausts are their owners' parts, ticked and drawn by them.
    const bool bOwned = dynamic_cast<Exhaust*>(effect) || dynamic_cast<ExhaustSpaceship*>(effect);
    // The scene then ticks and draws the effect and keeps it; an exhaust never joins the scene, so
    // this test ticks, renders and deletes it.
    if (!bOwned) scene->append(effect);
    for (int i = 0; i < c.ticks; ++i) {
        advance();
        if (bOwned) {
            // The test hands an exhaust the running clock itself, as no scene does it.
            effect->tick(clock, kFrame);
        } else {
            scene->tickFrame(0, 0);
        }
        clock += kFrame;
    }
    const std::vector<plat::null::DrawRecord> draws = bOwned ? drawsOf(effect) : drawsOf();
    std::vector<std::string> runs;
    for (const plat::null::DrawRecord& d : draws) {
        const std::string name = textureName(d.texture);
        // A name is added only when it differs from the last one, so sixteen star tiles give one
        // entry, while a return to an earlier texture would give a new one.
        if (runs.empty() || runs.back() != name) runs.push_back(name);
    }
    EXPECT_EQ(runs, c.textures);
    // A case with zero skips the count. The hyperspace field at detail 0 is still held to no draws
    // at all by its empty texture list.
    if (c.draws) {
        EXPECT_EQ(draws.size(), c.draws);
    }
    if (bOwned) delete effect;
}

// The tick counts leave each effect alive and showing: 64 ticks, a full second, give the ship's
// puffs time to appear, and 16 ticks give the black hole its first swirls. The stream's 20 draws
// are its particles, which are drawn from the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fx2SceneryDraws,
    ::testing::Values(
        // 256-unit tiles over the view from (-400, -300) to (400, 300): 4 x 4.
        SceneryCase{"Starfield", [](Fx2ScreenSprites&) { return new Starfield(false); }, 1, 0, {"starfield"}, 16},
        SceneryCase{"HyperspaceStarfield", [](Fx2ScreenSprites&) { return new Starfield(true); }, 1, 1,
                    {"starfieldHyperspace"}, 16},
        SceneryCase{"HyperspaceStarfieldAtDetail0", [](Fx2ScreenSprites&) { return new Starfield(true); }, 1, 0, {},
                    0},
        SceneryCase{"Ring",
                    [](Fx2ScreenSprites&) {
                        // At rate 1 the ring lasts 64 ticks, so after 8 it is still growing.
                        return new RingEffect(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFF, 300, 0.5, 1.0);
                    },
                    8, 1, {"ring2"}, 1},
        SceneryCase{"WarningStrip",
                    [](Fx2ScreenSprites&) {
                        // After 8 ticks the strip is still fading in, but it already draws, and
                        // its caption follows as its child.
                        return new WarningStrip(D3DXVECTOR3(50, 0, 0), 100, 0xFFFFAD00, "Danger");
                    },
                    8, 1, {"warningStrip", "other"}, 0}, // then its caption in the font
        SceneryCase{"SplatWhiteUnderYolk", [](Fx2ScreenSprites&) { return new Splat(D3DXVECTOR3(-50, 0, 0), 1.0f); },
                    4, 1, {"splatWhite", "splatYolk"}, 2},
        SceneryCase{"Feather", [](Fx2ScreenSprites&) { return new Feather(D3DXVECTOR3(0, 50, 0), 1.0f, 40); }, 4, 1,
                    {"feather"}, 1},
        SceneryCase{"FallingPiece",
                    [](Fx2ScreenSprites& f) { return new FallingPiece(f.frame("logo", 0), D3DXVECTOR3(0, 0, 0)); },
                    4, 1, {"logo"}, 1},
        SceneryCase{"BlackHoleOverItsSwirls",
                    [](Fx2ScreenSprites&) { return new BlackHole(D3DXVECTOR3(100, 100, 0)); }, 16, 1,
                    {"energyPull", "blackHole"}, 0},
        SceneryCase{"SunOverItsCorona", [](Fx2ScreenSprites&) { return new Sun; }, 4, 1, {"sunCorona", "sun"}, 2},
        SceneryCase{"SunAtDetail0", [](Fx2ScreenSprites&) { return new Sun; }, 4, 0, {"sun"}, 1},
        // The flame first; the puffs once the first has aged to 1, within 1/1.3 s.
        SceneryCase{"ShipExhaust", [](Fx2ScreenSprites&) { return new ExhaustSpaceship; }, 64, 1,
                    {"exhaustSpaceship", "circleBlur"}, 0},
        SceneryCase{"Exhaust", [](Fx2ScreenSprites&) { return new Exhaust; }, 4, 1, {"exhaust"}, 20}),
    [](const ::testing::TestParamInfo<SceneryCase>& info) { return std::string(info.param.name); });

} // namespace
