// What the game controller's calls show and play on the client: messages on the five
// messengers and their clearing, the tip pairs and when they stay away, the music each
// state asks for (its number on every host, its stream on the client), the screen
// shake and the zone markers, which the server's own copy never shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/media/QelInput.h"
#include "game/menus/ContextBlender.h"
#include "game/session/ContextSpace.h"
#include "session/SessionTextFixture.h"

namespace {

using test::markersOf;
using test::radiusOf;
using test::SessionTextFixture;

// Each test starts in a joined session that is held in play. Calls go to the server's controller
// through onServer(), and the outcome is read from the client's controller, its text lines,
// markers and cameras, or from the process's one audio object. The server's own copy is checked
// where it must show nothing.
class SessionEffectsTest : public SessionTextFixture {
protected:
    void SetUp() override {
        SessionTextFixture::SetUp();
        startAndJoin();
        holdPlaying();
    }
    void onServer(const std::function<void()>& f) {
        // The client has to catch up before a test looks at it; otherwise the checks would read
        // its state from before the call.
        harness->onServer(f);
        syncClient();
    }
};

// Index into clientLines() by messenger number.
size_t lineOf(int32_t messenger) {
    // Messengers 1, 2, 3 map to 0, 1, 2 and 8, 9 map to 3, 4. Only these five numbers may be
    // passed: 4 would wrap round to a huge index and 5 would land on messenger 1's line.
    return messenger <= 3 ? size_t(messenger - 1) : size_t(messenger - 5);
}

TEST_F(SessionEffectsTest, EachMessengerShowsALanguageTextOrAGivenTextAndAnEmptyOneClearsIt) {
    // Runs parallel to the messenger numbers through i, so the two lists must keep the same order
    // and length. A centred line is compared in the form asLetters() gives.
    const bool centred[] = {true, true, true, false, false};
    int i = 0;
    for (int32_t m : {1, 2, 3, 8, 9}) {
        SCOPED_TRACE(m);
        auto reads = [&](const std::string& text) { return centred[i] ? test::asLetters(text) : text; };
        // A text id other than 0 picks the language text; the calls below pass id 0, which makes
        // the given string count, and an empty string then clears the line.
        onServer([&] { gcServer()->setMessage(m, TEXT_GAMEOVER, "", 3.0f); });
        EXPECT_EQ(clientLines()[lineOf(m)], reads(languageText(TEXT_GAMEOVER)));
        // The server's copy shows nothing: messages are for clients.
        ContextHUD& serverHud = *gcServer()->hud;
        for (const TextMessage* shownThere :
             {&serverHud.messenger1, &serverHud.messenger2, &serverHud.messenger3, &serverHud.messenger8,
              &serverHud.messenger9})
            EXPECT_EQ(shownThere->firstChild, nullptr);
        onServer([&] { gcServer()->setMessage(m, 0, "Hold on", 3.0f); });
        EXPECT_EQ(clientLines()[lineOf(m)], reads("Hold on"));
        onServer([&] { gcServer()->setMessage(m, 0, "", 3.0f); });
        EXPECT_EQ(clientLines()[lineOf(m)], "");
        ++i;
    }
    // The loop looks at one line at a time; this makes sure that no later message has left text on
    // an earlier messenger.
    for (const std::string& line : clientLines())
        EXPECT_EQ(line, "");
}

TEST_F(SessionEffectsTest, ATipPairShowsOnlyTheLinesItHasAndNothingWithoutTheTutorial) {
    struct Case {
        bool bTutorial;
        int32_t id2;
        const char* message2;
        bool bFirst;  // messenger 8 shows TIPOVERHEAT1
        bool bSecond; // messenger 9 changes
    };
    // The second line comes from its id, then from the given string, then is missing altogether;
    // the last row has both lines but the tutorial is off, so neither may appear.
    for (const Case& c : {Case{true, TEXT_TIPOVERHEAT2, "", true, true}, Case{true, 0, "Second", true, true},
                          Case{true, 0, "", true, false}, Case{false, TEXT_TIPOVERHEAT2, "", false, false}}) {
        SCOPED_TRACE(c.id2);
        clearClientLines();
        // Put there directly on the client so that a line left alone can be told from a cleared
        // one: without a second tip, messenger 9 must still read "before".
        gcClient()->hud->messenger9.show("before", 5.0);
        // Both roles share this one settings object, so the switch holds for server and client
        // alike.
        global->settings->bTutorial = c.bTutorial;
        onServer([&] { gcServer()->showTipPair(TEXT_TIPOVERHEAT1, "", c.id2, c.message2, 5.0f); });
        const std::vector<std::string> lines = clientLines();
        EXPECT_EQ(lines[3], c.bFirst ? languageText(TEXT_TIPOVERHEAT1) : "");
        const std::string second = c.id2 ? languageText(c.id2) : c.message2;
        EXPECT_EQ(lines[4], c.bSecond ? second : "before");
    }
}

TEST_F(SessionEffectsTest, TheHyperspaceFlightShowsTheTipPairOfTheSystemAhead) {
    // The missile tip names the key bound to alternate fire, so the expected text is built from
    // the current binding instead of a fixed key name.
    const std::string altFire =
        qel->input->keyNames[global->settings->keyBindings[GameSettings::CONTROL_ALTFIRE][0]];
    std::string missiles = languageText(TEXT_TIPMISSILES2);
    // If the language text had no "%s", find() would return npos and replace() would throw, so the
    // test cannot go on with an unfilled text.
    missiles.replace(missiles.find("%s"), 2, altFire);
    struct Case {
        int32_t planet;
        std::string first;
        std::string second;
    };
    // Systems 1 to 5 each have a pair; 6 and 11 stand for those without one.
    const Case cases[] = {{1, languageText(TEXT_TIPAUTOFIRE1), languageText(TEXT_TIPAUTOFIRE2)},
                          {2, languageText(TEXT_TIPMISSILES1), missiles},
                          {3, languageText(TEXT_TIPOVERHEAT1), languageText(TEXT_TIPOVERHEAT2)},
                          {4, languageText(TEXT_TIPWEAKNESS1), languageText(TEXT_TIPWEAKNESS2)},
                          {5, languageText(TEXT_TIPSLOWFIRE1), languageText(TEXT_TIPSLOWFIRE2)},
                          {6, "", ""},
                          {11, "", ""}};
    ASSERT_FALSE(altFire.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planet);
        // Without this the pair of system 5 could still be on screen when system 6 expects empty
        // lines.
        clearClientLines();
        enterAt(GameController::STATE_HYPERSPACE, c.planet, 0);
        EXPECT_EQ(clientLines()[3], c.first);
        EXPECT_EQ(clientLines()[4], c.second);
    }
}

TEST_F(SessionEffectsTest, EachStarSystemStartsItsMusicAndTheClientPlaysIt) {
    global->settings->bInGameMusic = true;
    // Star system 0 sets none, so it goes first, after the Prologue's fight music ended.
    onServer([&] { gcServer()->fadeOutMusic(0.5f); });
    // Indexed by star system. Neighbouring numbers always differ, so a system that failed to
    // change the music would be caught holding its predecessor's number, for example 3 instead of
    // 1 at system 4.
    const int32_t music[13] = {0, 1, 2, 3, 1, 6, 2, 3, 1, 2, 6, 3, 7};
    for (int32_t planet = 0; planet <= 12; ++planet) {
        SCOPED_TRACE(planet);
        enterAt(GameController::STATE_SYSTEM_START, planet, 0);
        EXPECT_EQ(gcServer()->currentMusic, music[planet]);
        EXPECT_EQ(gcClient()->currentMusic, music[planet]);
        EXPECT_EQ(qel->audio->currentMusic, music[planet] ? stream(music[planet]) : nullptr);
    }
}

TEST_F(SessionEffectsTest, BossWavesPlayTheFightMusicTheYolkItsOwnAndTheEndFadesItOut) {
    global->settings->bInGameMusic = true;
    struct Case {
        int32_t state;
        int32_t planet;
        int32_t waveInPlanet;
        int32_t music;
    };
    // The order matters: both rows expecting 0 follow one that started music, so they prove that
    // it was ended and not merely never begun. Waves count from 0, which makes 9 the tenth wave of
    // a system.
    for (const Case& c :
         {Case{GameController::STATE_WAVE_START, 3, 9, 4},
          Case{GameController::STATE_WAVE_CLEARED, 3, 8, 0}, // the boss wave is next
          Case{GameController::STATE_WAVE_START, 12, 9, 5}, Case{GameController::STATE_GAME_LOST, 12, 9, 0},
          Case{GameController::STATE_WAVE_START, 0, 0, 4}}) {
        // Keeps rows of the same system apart in a failure message: state 4 in system 12 would
        // read 412.
        SCOPED_TRACE(c.state * 100 + c.planet);
        enterAt(c.state, c.planet, c.waveInPlanet);
        EXPECT_EQ(gcServer()->currentMusic, c.music);
        EXPECT_EQ(gcClient()->currentMusic, c.music);
        EXPECT_EQ(qel->audio->currentMusic, c.music ? stream(c.music) : nullptr);
    }
}

TEST_F(SessionEffectsTest, WithTheMusicOffTheNumberStillChangesButNothingPlays) {
    global->settings->bInGameMusic = false;
    enterAt(GameController::STATE_SYSTEM_START, 12, 0);
    EXPECT_EQ(gcServer()->currentMusic, 7);
    EXPECT_EQ(gcClient()->currentMusic, 7);
    EXPECT_EQ(qel->audio->currentMusic, nullptr);
    // The number must return to 0 on both hosts even though no stream is playing that could fade.
    onServer([&] { gcServer()->fadeOutMusic(2.0f); });
    EXPECT_EQ(gcServer()->currentMusic, 0);
    EXPECT_EQ(gcClient()->currentMusic, 0);
}

TEST_F(SessionEffectsTest, AShakeMovesTheClientsSpaceAndBlenderCamerasOnly) {
    onServer([&] { gcServer()->shakeScreen(3.0f, 0.5f); });
    // The cast gives both list entries one common pointer type, which the braced list needs.
    for (ContextBlender* c : {static_cast<ContextBlender*>(gcClient()->space), gcClient()->blender}) {
        EXPECT_DOUBLE_EQ(c->blenderCamera()->shakeMagnitude, 3.0);
        EXPECT_DOUBLE_EQ(c->blenderCamera()->shakeDuration, 0.5);
    }
    for (ContextBlender* c : {static_cast<ContextBlender*>(gcServer()->space), gcServer()->blender})
        EXPECT_EQ(c->blenderCamera()->shakeMagnitude, 0.0);
}

TEST_F(SessionEffectsTest, AZoneMarkerIsGreenForSafeOrangeForDangerAtAWholeNumberCentre) {
    struct Case {
        D3DXVECTOR3 centre;
        float radius;
        bool bSafe;
        D3DXVECTOR3 shownAt;
        uint32_t colour;
        int32_t caption;
    };
    // The centre loses its fraction towards zero, neither rounded nor floored: -20.9 becomes -20
    // where flooring would give -21, and 99.5 becomes 99 where rounding would give 100.
    for (const Case& c : {Case{{10.7f, -20.9f, 0}, 120.0f, true, {10, -20, 0}, 0x00FF00, TEXT_SAFEZONE},
                          Case{{-0.5f, 99.5f, 0}, 64.0f, false, {0, 99, 0}, 0xFFAD00, TEXT_DANGERZONE}}) {
        SCOPED_TRACE(c.bSafe);
        // The first case's marker may still be there in the second, so the check is for one more
        // than before, with the newest last.
        const size_t before = markersOf(gcClient()).size();
        onServer([&] { gcServer()->showZone(c.centre, c.radius, c.bSafe); });
        const std::vector<ZoneMarker*> markers = markersOf(gcClient());
        ASSERT_EQ(markers.size(), before + 1);
        const ZoneMarker& z = *markers.back();
        EXPECT_EQ(z.position, c.shownAt);
        EXPECT_FLOAT_EQ(radiusOf(z), c.radius);
        // Compares only the low 24 bits, so the top byte of the colour may hold anything.
        EXPECT_EQ(uint32_t(z.color) & 0xFFFFFF, c.colour);
        EXPECT_EQ(z.caption->text, languageText(c.caption));
        EXPECT_TRUE(markersOf(gcServer()).empty());
    }
}

TEST_F(SessionEffectsTest, TheFirstCometWaveMarksTheBottomOfTheScreenAsDangerous) {
    enterAt(GameController::STATE_WAVE_START, 5, 0);
    const std::vector<ZoneMarker*> markers = markersOf(gcClient());
    // Stops the test here when the count is wrong, since the lines below index the first marker.
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->position, D3DXVECTOR3(0, -270.0f, 0));
    // Around a centre at y = -270 this radius reaches up to y = 50.
    EXPECT_FLOAT_EQ(radiusOf(*markers[0]), 320.0f);
    EXPECT_EQ(markers[0]->caption->text, languageText(TEXT_DANGERZONE));
    // The next comet wave shows none.
    enterAt(GameController::STATE_WAVE_START, 5, 1);
    EXPECT_EQ(markersOf(gcClient()).size(), 1u);
}

} // namespace
