// The game object's own work outside the start-up run (which the archive tests
// cover): the settings applied to the engine, the font check over the texts of the
// first four languages, the number format and the shared geometry helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/CRandom.h"
#include "engine/core/Rect.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "game/app/GameSettings.h"
#include "qelplat/bass_mixer.h"
#include "support/ScreenStackFixture.h"
#include "support/TextTableOverride.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The fixture hands each test the game object `settings`, whose settings record stays null until
// record() makes it. Tests change fields of that record, call applySettings() and then read the
// engine's own objects.
class GlobalTest : public test::ScreenStackFixture {
protected:
    void TearDown() override {
        // The record is freed and its pointer cleared before the base TearDown() runs, so nothing
        // there can meet a dangling pointer. In a test that never called record() the delete gets
        // a null, which is harmless.
        delete settings.settings;
        settings.settings = nullptr;
        ScreenStackFixture::TearDown();
    }
    // The game object's settings record, made on first use.
    GameSettings& record() {
        // Later calls return the same record, so a field set in one loop pass keeps its value in
        // the next unless that pass sets it again.
        if (!settings.settings)
            settings.settings = new GameSettings;
        return *settings.settings;
    }
};

TEST_F(GlobalTest, WithoutAStackTheGameKeepsRunning) {
    EXPECT_EQ(settings.contextManager, nullptr);
    EXPECT_FALSE(Global::quitRequested());
    // Now there is no game object at all to ask, and the static function must still answer no
    // instead of following the null pointer.
    theGlobal = nullptr;
    EXPECT_FALSE(Global::quitRequested());
}

// The first six fields go into the settings record, the others are what applySettings() must leave
// in the engine. The cases are filled by position, so the order of the fields matters.
struct ApplyCase {
    int32_t maxFps, soundQuality, soundVolume, musicVolume, detail, mouseSensitivity;
    double frameDuration;
    int32_t frequency, sampleVolume, musicLibraryVolume;
    bool shadows;
    double sensitivity;
};

TEST_F(GlobalTest, SettingsReachTheEngine) {
    // The frame duration is 1 / maxFps: 50 gives 0.02. A volume is a number of 24ths of 10000, cut
    // to a whole number: 12 gives 5000 and 7 gives 70000 / 24 = 2916. The sensitivity is 0.5 plus
    // a quarter per step, so 4 gives 1.5.
    const ApplyCase cases[] = {
        {50, 0, 12, 6, 0, 4, 0.02, 11025, 5000, 2500, false, 1.5},
        {100, 2, 24, 7, 1, 2, 0.01, 44100, 10000, 2916, true, 1.0},
        {25, 1, 0, 23, 1, 0, 0.04, 22050, 0, 9583, true, 0.5},
    };
    for (const ApplyCase& c : cases) {
        GameSettings& s = record();
        s.maxFps = c.maxFps;
        s.soundQuality = c.soundQuality;
        s.soundVolume = c.soundVolume;
        s.musicVolume = c.musicVolume;
        s.detail = c.detail;
        s.mouseSensitivity = c.mouseSensitivity;
        // With this flag off, the detail setting alone decides about the shadows.
        qel->graphics->bBrokenAlphaOp = false;
        settings.applySettings();
        EXPECT_DOUBLE_EQ(qel->timer.frameDuration, c.frameDuration) << c.maxFps;
        EXPECT_EQ(qel->timer.clock, qel->timer.prevClock);
        EXPECT_EQ(qel->audio->frequency, c.frequency);
        EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_SAMPLE), c.sampleVolume);
        // BASS keeps separate global volumes for streams and for music modules, so the music
        // setting has to reach both, while the sound setting goes to the samples.
        EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_STREAM), c.musicLibraryVolume);
        EXPECT_EQ(plat::null::globalVolume(BASS_CONFIG_GVOL_MUSIC), c.musicLibraryVolume);
        EXPECT_EQ(qel->graphics->bTextShadows, c.shadows);
        EXPECT_DOUBLE_EQ(qel->input->mouseSensitivity, c.sensitivity);
    }
    // A device that cannot blend vertex alpha draws no shadows at any detail.
    qel->graphics->bBrokenAlphaOp = true;
    // The last case left detail at 1, which gave shadows a moment ago, so a false here can come
    // only from the flag.
    settings.applySettings();
    EXPECT_FALSE(qel->graphics->bTextShadows);
}

// ---- The font check, over a small text table of its own. ----

class FontCheckTest : public GlobalTest {
protected:
    void SetUp() override {
        GlobalTest::SetUp();
        font = new FontQuad;
        glyph = new Quad;
        // Characters outside a to z are left without a glyph, which is what the failing tests
        // need. The 26 entries share one Quad.
        for (uint16_t c = 'a'; c <= 'z'; ++c) font->symbolData[c].pQuad = glyph;
    }
    // The shared glyph is freed once, by itself, because 26 symbol entries point to it. The text
    // table is put back before the base fixture goes.
    void TearDown() override {
        table.restore();
        delete font;
        delete glyph;
        GlobalTest::TearDown();
    }
    test::TextTableOverride table;
    FontQuad* font = nullptr;
    Quad* glyph = nullptr; // every glyph of the font
};

// A failed check ends the process, so getting back from the call is the whole proof and there is
// nothing to assert.
TEST_F(FontCheckTest, TextsTheFontCanDrawPass) {
    struct Case {
        int language, key;
        const char* text;
    };
    // The last two texts hold characters this font lacks, so they pass only because their
    // languages are skipped. The literal "a\x1e" "b" is split because b is a hex digit and would
    // otherwise be taken into the escape.
    const Case cases[] = {
        {0, 7, "plain words"},        // the space has no glyph and needs none
        {3, 9, "a\x1e" "b"},          // nor the zero-width separator
        {4, 11, "se\xf1or"},          // Spanish is not checked
        {6, 12, "\x1f\x02\x2c"},      // nor are the code-page languages
    };
    for (const Case& c : cases) {
        test::TextTableOverride one;
        one.set(c.language, c.key, c.text);
        Global::verifyFontCompleteness(font); // returns
    }
}

TEST_F(FontCheckTest, ALatinTextNeedingAMissingGlyphIsFatal) {
    table.set(1, 7, "caf\xe9");
    // The call runs in a child process and the pattern is matched against its error output. The
    // text is named as language-key, so 1-7 is the entry set above.
    EXPECT_EXIT(Global::verifyFontCompleteness(font), ::testing::ExitedWithCode(255),
                "Font is missing character .* \\(0xe9\\), needed for string 1-7 \\(caf(.|\n)*"
                "Function: Global::verifyFontCompleteness\\(\\)\n File: Global\n Line: 428");
}

TEST_F(FontCheckTest, AnExtendedCodeIsCheckedAsOneCharacter) {
    // 0x1F, 0x02, 0x2C is code 256 + 2 * 128 + 44.
    table.set(2, 1249, "ab\x1f\x02\x2c");
    // The message gives the joined code, not its three bytes. The comma in the pattern is 0x2C,
    // the low byte of 0x22C. The letters a and b before it have glyphs and pass.
    EXPECT_EXIT(Global::verifyFontCompleteness(font), ::testing::ExitedWithCode(255),
                "Font is missing character , \\(0x22c\\), needed for string 2-1249");
}

// The video mode of the record picks the size; its full-screen, filter and
// vertical-sync flags go with it, each on its own.
TEST_F(GlobalTest, TheVideoModeAndItsFlagsReachTheGraphics) {
    // Modes 1 and 3 come twice, with full screen and vertical sync reversed the second time, so a
    // flag derived from the mode would fail one of the pair.
    const struct {
        int32_t mode;
        bool fullScreen, filter, vsync;
        int32_t width, height;
    } cases[] = {
        {0, false, true, false, 320, 240},   {1, false, false, true, 640, 480},
        {2, true, true, true, 800, 600},     {3, true, false, false, 1024, 768},
        {3, false, false, true, 1024, 768},  {1, true, true, false, 640, 480},
    };
    QelGraphics* graphics = qel->graphics;
    for (const auto& c : cases) {
        GameSettings& s = record();
        s.videoMode = c.mode;
        s.bFullScreen = c.fullScreen;
        s.bBilinearFilter = c.filter;
        s.bVSync = c.vsync;
        settings.applySettings();
        EXPECT_EQ(graphics->screenWidth, c.width) << c.mode;
        EXPECT_EQ(graphics->screenHeight, c.height) << c.mode;
        EXPECT_EQ(graphics->bFullScreen, c.fullScreen) << c.mode;
        EXPECT_EQ(graphics->bBilinearFilter, c.filter) << c.mode;
        EXPECT_EQ(graphics->bUseVSync, c.vsync) << c.mode;
    }
}

// Two registered classes of one name stop the start-up before anything is loaded.
TEST_F(GlobalTest, ARepeatedClassNameIsFatalBeforeLoading) {
    // The second "Sound" class is made inside the statement, thus in the child process, and does
    // not disturb the class registry of the tests that follow.
    EXPECT_EXIT(
        {
            RuntimeClass twin(*RuntimeClassManager::getInstance(), stringHash("Sound"), "Sound", nullptr, nullptr);
            Global game{Global::WithoutRecords{}};
            game.initPreLoader();
        },
        ::testing::ExitedWithCode(255),
        "Assertion failed.\n Statement: !m->bBadClasses\n Function: Global::initPreLoader\\(\\)\n File: Global\n "
        "Line: 81");
}

// ---- Shared helpers. ----

TEST_F(GlobalTest, NumbersGetTheLanguagesThousandsSeparator) {
    // The sign does not count as a digit: -123 gets no separator, -1234 does. INT_MIN is included
    // because its positive value does not fit in an int32_t, so simply negating it would overflow.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},         {1000, "1,000"}, {1000000, "1,000,000"}, {123456, "123,456"},
        {-123, "-123"},    {-1234, "-1,234"},    {INT_MAX, "2,147,483,647"}, {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Global::formatNumber(value), text) << value;
    qel->language->setCurrentLanguage(2); // German: a space
    EXPECT_EQ(Global::formatNumber(1234567), "1 234 567");
}

TEST_F(GlobalTest, BrightColoursHaveAFullChannelButAreNeverWhite) {
    // The fixed seed makes the 2000 draws the same in every run.
    qelSrand(7);
    for (int i = 0; i < 2000; ++i) {
        const UColor c = randomBrightColor();
        ASSERT_EQ(c.alpha(), 255);
        // Three full channels would be white and none would not be bright, so one or two are
        // allowed. The others must be 0, 32, 64, 96 or 128.
        const int full = (c.red() == 255) + (c.green() == 255) + (c.blue() == 255);
        ASSERT_TRUE(full == 1 || full == 2) << std::hex << c.argb;
        for (uint8_t channel : {c.red(), c.green(), c.blue()})
            ASSERT_TRUE(channel == 255 || (channel % 32 == 0 && channel <= 128)) << std::hex << c.argb;
    }
}

TEST_F(GlobalTest, AngleDifferenceTakesTheShorterWay) {
    // From 0.1 to 6.2 the plain difference 6.1 is more than half a turn, so a full turn comes off:
    // 6.1 - 6.283 = -0.183. Whole turns vanish, as in the case with 4 * kPi. An exact half turn
    // comes out with its sign reversed: 0 to kPi gives -kPi.
    const struct {
        float from, to, expected;
    } cases[] = {
        {0.1f, 6.2f, 6.2f - 0.1f - 2 * kPi}, {6.2f, 0.1f, 0.1f - 6.2f + 2 * kPi}, {1.0f, 2.0f, 1.0f},
        {2.0f, 1.0f, -1.0f},                 {1.0f, 1.0f + 4 * kPi, 0.0f},          {-0.5f, 0.5f, 1.0f},
        {0.0f, kPi, -kPi},                   {kPi, 0.0f, kPi},
    };
    for (const auto& c : cases) EXPECT_NEAR(angleDifference(c.from, c.to), c.expected, 1e-5f) << c.from << " " << c.to;
    EXPECT_NEAR(angleDifference(0.1f, 6.2f), -0.183f, 1e-3f);
}

TEST_F(GlobalTest, RaysLeaveTheRectangleThroughTheRightEdge) {
    const Rect field{-400, 300, 400, -300}; // left, top, right, bottom
    // The result is an offset from the start point, not a position: from x = 100 the right edge at
    // 400 is 300 away. At kPi / 4 the ray meets the top edge at 300 before it could reach the
    // right one at 400.
    const struct {
        float x, y, angle, ex, ey;
    } cases[] = {
        {0, 0, 0, 400, 0},           {0, 0, kPi / 2, 0, 300},      {0, 0, kPi / 4, 300, 300},
        {0, 0, kPi, -400, 0},        {0, 0, -kPi / 2, 0, -300},    {0, 0, 3 * kPi / 2, 0, -300},
        {100, 100, 0, 300, 0},       {0, 0, -kPi / 4, 300, -300},
    };
    for (const auto& c : cases) {
        // The start has z = 5, so the zero expected below shows that z is not carried over.
        const D3DXVECTOR3 v = rayToRectangleEdge(D3DXVECTOR3(c.x, c.y, 5), c.angle, field);
        EXPECT_NEAR(v.x, c.ex, 1e-3f) << c.angle;
        EXPECT_NEAR(v.y, c.ey, 1e-3f) << c.angle;
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(GlobalTest, WorldMapPointsAndDirectionsAreInverse) {
    const D3DXVECTOR3 ahead = longitudeLatitudeToDirection(0, 0);
    EXPECT_NEAR(ahead.x, 0, 1e-6f);
    EXPECT_NEAR(ahead.y, 0, 1e-6f);
    EXPECT_NEAR(ahead.z, -1, 1e-6f);
    // The pairs stay within half a turn of longitude and short of the poles. Outside that range
    // one direction has several longitudes, and the way back could not return the same numbers.
    for (const auto& [lon, lat] : {std::pair{0.0f, 0.0f}, {1.0f, 0.5f}, {-2.5f, -1.0f}, {3.0f, 1.2f}}) {
        const D3DXVECTOR3 d = longitudeLatitudeToDirection(lon, lat);
        EXPECT_NEAR(d.x, std::cos(lat) * std::sin(lon), 1e-5f);
        EXPECT_NEAR(d.y, std::sin(lat), 1e-5f);
        EXPECT_NEAR(d.z, -std::cos(lat) * std::cos(lon), 1e-5f);
        float backLon = 0, backLat = 0;
        directionToLongitudeLatitude(d, backLon, backLat);
        EXPECT_NEAR(backLon, lon, 1e-4f);
        EXPECT_NEAR(backLat, lat, 1e-4f);
    }
}

} // namespace
