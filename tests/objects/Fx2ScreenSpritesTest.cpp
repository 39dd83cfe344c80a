// Screen sprites and camera moves: a fading sprite's wait, fades and end; the logo's
// layers, glow and unfolding subtitle; a timed move's progress; and every effect
// drawn once in a scene on the null device.
#include <gtest/gtest.h>

#include <cmath>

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

class Fx2ScreenSprites : public test::Fx2Fixture {};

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
    EXPECT_EQ(drawsOf(&sprite).size(), c.bDrawn ? 1u : 0u);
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
    run(&logo, 64 * 3);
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
    EXPECT_FLOAT_EQ(logo.title.xform._42, 200.0f);
    EXPECT_FLOAT_EQ(logo.subtitle.xform._42, 200.0f - 130.0f * 0.75f);
    EXPECT_FLOAT_EQ(logo.title.xform._11, 0.75f);

    run(&logo, 128); // two seconds: still flat
    EXPECT_EQ(logo.subtitle.scale.y, 0.0f);
    EXPECT_EQ(logo.subtitleGlow.scale.y, 0.0f);
    run(&logo, 32); // half a second into the unfolding
    EXPECT_FLOAT_EQ(logo.subtitle.scale.y, 0.75f);
    run(&logo, 32);
    EXPECT_FLOAT_EQ(logo.subtitle.scale.y, 1.0f);
}

TEST_F(Fx2ScreenSprites, TheLogosGlowPulsesBetweenHalfAndFull) {
    Logo logo(true);
    logo.color = 0xFF102030;
    const double quarter = M_PI / 4; // sin(2 t) = 1
    logo.tick(quarter, 0);
    EXPECT_EQ(uint32_t(logo.title.color), 0xFF102030u);
    EXPECT_EQ(uint32_t(logo.subtitle.color), 0xFF102030u);
    EXPECT_EQ(logo.backGlow.color.alpha(), 255);
    EXPECT_EQ(uint32_t(logo.backGlow.color) & 0xFFFFFF, 0xFFFFFFu);
    logo.tick(3 * quarter, 0); // sin(2 t) = -1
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
    ASSERT_TRUE(easingCurve(move.curve, move.progress, eased));
    EXPECT_NEAR(eased, 0.5f + 0.5f * std::sin(0.25f * float(M_PI) + 1.5f * float(M_PI)), 1e-6f);
}

TEST_F(Fx2ScreenSprites, EveryEffectDrawsInASceneOnTheNullDevice) {
    scene->append(new Starfield(false));
    scene->append(new Starfield(true));
    scene->append(new RingEffect(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFF, 300, 0.5, 1.0));
    scene->append(new WarningStrip(D3DXVECTOR3(50, 0, 0), 100, 0xFFFFAD00, "Danger"));
    scene->append(new Splat(D3DXVECTOR3(-50, 0, 0), 1.0f));
    scene->append(new Feather(D3DXVECTOR3(0, 50, 0), 1.0f, 40));
    scene->append(new FallingPiece(frame("logo", 0), D3DXVECTOR3(0, 0, 0)));
    scene->append(new BlackHole(D3DXVECTOR3(100, 100, 0)));
    scene->append(new Sun);
    scene->append(new Logo(true));
    auto* sprite = new FadingSprite;
    sprite->setSkin(frame("logo", 1));
    scene->append(sprite);
    ExhaustSpaceship flame;
    Exhaust stream;
    for (int i = 0; i < 32; ++i) {
        advance();
        scene->tickFrame(0, 0);
        flame.tick(clock, kFrame);
        stream.tick(clock, kFrame);
        clock += kFrame;
        EXPECT_FALSE(drawsOf().empty());
        EXPECT_FALSE(drawsOf(&flame).empty());
        EXPECT_FALSE(drawsOf(&stream).empty());
    }
}

} // namespace
