// The settings and high-score record: its first-start defaults, its byte layout in
// the settings file, the high-score table, damaged and hostile files, the play time
// across runs, and the game object reading it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "support/RecordFileFixture.h"

namespace {

using test::Bytes;
using test::readLE;
using test::writeLE;

constexpr int64_t kStart = 1700000000; // the test clock's first reading

int64_t clockNow = kStart;

class GameSettingsTest : public test::RecordFileFixture {
protected:
    GameSettingsTest() {
        clockNow = kStart;
        GameSettings::currentTime = [] { return clockNow; };
    }
    ~GameSettingsTest() override { GameSettings::currentTime = savedClock; }

    static Bytes bytesOf(const GameSettings& s) {
        Bytes b(GameSettings::RECORD_SIZE);
        s.toBytes(b.data());
        return b;
    }
    // Stores these record bytes as a good settings file, digest and all.
    void store(const Bytes& record, const std::string& version = "3.60int") {
        RecordFileFixture::store("TQZ.hst", record, version);
    }
    std::string hstPath() const { return folder() + "/TQZ.hst"; }

    int64_t (*savedClock)() = GameSettings::currentTime;
};

TEST_F(GameSettingsTest, FirstStartHasTheDefaultTableOptionsAndAnInstallationNumber) {
    const GameSettings s;
    EXPECT_FALSE(std::filesystem::exists(hstPath())); // nothing written before the run ends
    EXPECT_NE(s.installationId, 0u);
    for (int k = 0; k < GameSettings::HIGH_SCORE_COUNT; ++k) {
        const HighScoreEntry& e = s.highScores[k];
        EXPECT_EQ(e.score, 100000 - 10000 * k);
        EXPECT_EQ(e.waveReached, 10 - k);
        EXPECT_EQ(e.name[0], 0);
        EXPECT_FALSE(e.bMarked);
        EXPECT_EQ(e.difficulty, 0);
        EXPECT_EQ(e.time, kStart);
    }
    EXPECT_STREQ(s.gameCode, "TQZ");
    EXPECT_STREQ(s.version, "3.60int");
    EXPECT_EQ(std::string(s.countryCode, 2), "--");
    EXPECT_EQ(s.detail, 1);
    EXPECT_EQ(s.videoMode, 2);
    EXPECT_EQ(s.maxFps, 100);
    EXPECT_TRUE(s.bFullScreen);
    EXPECT_TRUE(s.bBilinearFilter);
    EXPECT_FALSE(s.bVSync);
    EXPECT_FALSE(s.bShowFps);
    EXPECT_EQ(s.soundQuality, 1);
    EXPECT_EQ(s.soundVolume, 24);
    EXPECT_EQ(s.musicVolume, 15);
    EXPECT_TRUE(s.bInGameMusic);
    EXPECT_EQ(s.mouseSensitivity, 2);
    EXPECT_TRUE(s.bTutorial);
    EXPECT_FALSE(s.bSwapMouseButtons);
    EXPECT_EQ(s.networkNote[0], 0);
    EXPECT_FALSE(s.bLocationSet);
    EXPECT_EQ(s.connectionType, 0);
    EXPECT_EQ(s.maxPlayers, 2);
    EXPECT_EQ(s.networkValue, 2);
    EXPECT_EQ(s.countryIndex, 0);
    EXPECT_EQ(s.location[2], -1.0f);
    const int32_t keys[GameSettings::CONTROL_COUNT][2] = {{203, 30}, {205, 32}, {200, 17},
                                                          {208, 45}, {57, 42},  {28, 29}};
    EXPECT_EQ(std::memcmp(s.keyBindings, keys, sizeof(keys)), 0);
    EXPECT_EQ(s.chatKey, 20);
    EXPECT_EQ(s.startTime, kStart);
    EXPECT_EQ(s.totalPlaySeconds, 0);
    EXPECT_TRUE(s.bProfilePending);
}

// Where each field lands in the stored bytes, read back at the offsets the file
// format gives (player 1 of a binding pair first, port and address as bytes in
// network order).
TEST_F(GameSettingsTest, FieldsLandAtTheirOffsetsLittleEndian) {
    GameSettings s;
    s.installationId = 0x11223344;
    s.highScores[0].score = 123456;
    s.highScores[9].time = 0x0102030405060708;
    s.highScores[9].difficulty = 2;
    s.maxFps = 250;
    s.bShowFps = true;
    s.musicVolume = 7;
    s.bSwapMouseButtons = true;
    s.externalAddress.sin_port = 0x3930;         // 12345 in network order on this host
    s.externalAddress.sin_addr.s_addr = 0x0100007F; // 127.0.0.1
    s.countryIndex = 42;
    s.location[1] = 1.0f;
    s.keyBindings[GameSettings::CONTROL_FIRE][1] = 54;
    s.chatKey = 21;
    s.startTime = -2;
    s.totalPlaySeconds = 3600;
    s.bProfilePending = false;
    const Bytes b = bytesOf(s);

    struct Field {
        uint32_t offset, width, value;
    };
    const Field fields[] = {
        {0, 4, 0x005A5154},          // "TQZ" and its terminator
        {32, 4, 0x30362E33},         // "3.60"
        {80, 4, 0x11223344},         // installation number
        {84, 2, 0x2D2D},             // "--"
        {88 + 32, 4, 123456},        // score of the first row
        {88 + 36, 4, 10},            // its wave
        {88 + 9 * 56 + 40, 4, 2},    // difficulty of the tenth row
        {88 + 9 * 56 + 48, 4, 0x05060708}, // its time, low word
        {88 + 9 * 56 + 52, 4, 0x01020304}, // and high word
        {648, 4, 1},                 // detail
        {652, 4, 2},                 // video mode
        {656, 4, 250},               // frame-rate limit
        {660, 4, 0x01000101},        // full screen, filtering, no vsync, frame rate shown
        {664, 4, 1},                 // sound quality
        {672, 4, 7},                 // music volume
        {676, 1, 1},                 // in-game music
        {680, 4, 2},                 // sensitivity
        {685, 2, 0x0101},            // tutorial, swapped buttons
        {720, 2, 2},                 // address family
        {722, 2, 0x3930},            // port bytes 0x30 0x39
        {724, 4, 0x0100007F},        // address bytes 127 0 0 1
        {740, 4, 2},                 // maximum players
        {752, 4, 42},                // country position
        {760, 4, 0x3F800000},        // location y = 1.0f
        {764, 4, 0xBF800000},        // location z = -1.0f
        {768, 4, 203},               // player 1 left
        {772, 4, 30},                // player 2 left
        {800, 4, 57},                // player 1 fire
        {804, 4, 54},                // player 2 fire
        {812, 4, 29},                // player 2 alternative fire
        {816, 4, 21},                // chat key
        {824, 4, 0xFFFFFFFE},        // start time -2, low word
        {828, 4, 0xFFFFFFFF},        // high word
        {832, 4, 3600},              // total play time
        {836, 1, 0},                 // profile pending
    };
    for (const Field& f : fields) EXPECT_EQ(readLE(b, f.offset, f.width), f.value) << "offset " << f.offset;
}

TEST_F(GameSettingsTest, SavedRecordComesBackByteForByteUnusedBytesIncluded) {
    Bytes saved;
    uint32_t id = 0;
    {
        GameSettings s;
        s.videoMode = 3;
        s.bVSync = true;
        s.addHighScore("Ada", 55555, 121, 2, true);
        ASSERT_TRUE(s.save());
        saved = bytesOf(s);
        id = s.installationId;
    }
    qelSrand(99); // other random defaults underneath
    const GameSettings back;
    EXPECT_EQ(bytesOf(back), saved);
    EXPECT_EQ(back.videoMode, 3); // 1024 x 768
    EXPECT_EQ(back.installationId, id);
    EXPECT_STREQ(back.highScores[5].name, "Ada");
    EXPECT_EQ(back.highScores[5].waveReached, 121);
    EXPECT_EQ(logText().find("TQZ.hst"), std::string::npos); // a good file is read silently
}

TEST_F(GameSettingsTest, HighScoresEnterBelowEqualScoresAndDropTheTenth) {
    struct Case {
        int32_t score;
        int place;
    };
    const Case cases[] = {{100000, 1}, {10000, -1}, {10001, 9}, {100001, 0}, {-5, -1}};
    for (const Case& c : cases) {
        GameSettings s;
        const Bytes before = bytesOf(s);
        clockNow = kStart + 50;
        EXPECT_EQ(s.addHighScore("Pilot", c.score, 7, 1, true), c.place) << c.score;
        if (c.place < 0) {
            EXPECT_EQ(bytesOf(s), before);
            continue;
        }
        const HighScoreEntry& e = s.highScores[c.place];
        EXPECT_STREQ(e.name, "Pilot");
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.waveReached, 7);
        EXPECT_EQ(e.difficulty, 1);
        EXPECT_EQ(e.time, kStart + 50);
        EXPECT_FALSE(e.bMarked);
        // The rows above stay; the rows below moved down whole; the old tenth is gone.
        for (int k = 0; k < GameSettings::HIGH_SCORE_COUNT; ++k) {
            if (k == c.place) continue;
            const int old = k < c.place ? k : k - 1;
            EXPECT_EQ(std::memcmp(&before[88 + 56 * old], &bytesOf(s)[88 + 56 * k], 56), 0) << k;
        }
    }
}

TEST_F(GameSettingsTest, AGameOutsideTheCareerIsMarkedAndALongNameIsCut) {
    GameSettings s;
    s.highScores[3].zero[4] = 9;
    EXPECT_EQ(s.addHighScore("AVeryLongPilotNameIndeed", 75000, 3, 0, false), 3);
    EXPECT_TRUE(s.highScores[3].bMarked);
    EXPECT_EQ(s.highScores[3].score, 75000);
    EXPECT_EQ(s.highScores[3].zero[4], 0);
    EXPECT_STREQ(s.highScores[3].name, "AVeryLongPilotN"); // 15 bytes and the terminator
    EXPECT_EQ(s.highScores[4].score, 70000);
    EXPECT_EQ(s.highScores[4].zero[4], 9); // the old row moved whole
    EXPECT_EQ(s.addHighScore(nullptr, 200000, 1, 0, true), 0);
    EXPECT_EQ(s.highScores[0].name[0], 0);
}

TEST_F(GameSettingsTest, ResetRestoresTheDefaultTableAndKeepsTheUnusedWord) {
    GameSettings s;
    const Bytes defaults = bytesOf(s);
    clockNow = kStart + 10;
    for (HighScoreEntry& e : s.highScores) {
        e.bMarked = true;
        e.zero[3] = 7;
        e.name[0] = 'Z';
        e.score = 1;
        e.waveReached = 50;
        e.difficulty = 2;
        e.time = 5;
    }
    s.highScores[2].filler[0] ^= 0xFF;
    s.resetHighScores();
    Bytes expected = defaults;
    expected[88 + 2 * 56 + 44] ^= 0xFF; // the unused word is not touched
    for (int k = 0; k < GameSettings::HIGH_SCORE_COUNT; ++k) writeLE(expected, 88 + 56 * k + 48, 4, kStart + 10);
    EXPECT_EQ(bytesOf(s), expected);
}

// Each kind of damage gives the defaults and a log line; the damaged file stays on
// disk until the next save replaces it with a good one, and its bytes stay beside it
// after that (the last damaged file's).
TEST_F(GameSettingsTest, DamagedFileGivesDefaultsIsLoggedKeptAndIsReplacedOnlyBySaving) {
    GameSettings good;
    good.videoMode = 3;
    const Bytes record = bytesOf(good);
    ASSERT_TRUE(good.save());
    const std::string image = test::slurp(hstPath());

    const std::vector<std::pair<const char*, std::function<void()>>> damage = {
        {"flipped byte", [&] { std::string b = image; b[b.size() - 3] ^= 0x40; test::spit(hstPath(), b); }},
        {"truncated", [&] { test::spit(hstPath(), image.substr(0, image.size() - 10)); }},
        {"header only", [&] { test::spit(hstPath(), image.substr(0, 64)); }},
        {"other version", [&] { store(record, "3.59int"); }},
        {"shorter record", [&] { store(Bytes(record.begin(), record.end() - 1)); }},
        {"longer record", [&] { Bytes b = record; b.push_back(0); store(b); }},
    };
    const std::string line = "TQZ.hst' is damaged or of another version; kept as '" + hstPath() +
                             ".damaged', the defaults are used.";
    for (const auto& [what, spoil] : damage) {
        spoil();
        const std::string spoiled = test::slurp(hstPath());
        const size_t lines = logCount(line);
        const GameSettings s;
        EXPECT_EQ(s.videoMode, 2) << what;
        EXPECT_NE(s.installationId, 0u) << what;
        EXPECT_EQ(test::slurp(hstPath()), spoiled) << what;
        EXPECT_EQ(logCount(line), lines + 1) << what;
        ASSERT_TRUE(s.save());
        EXPECT_EQ(GameSettings().videoMode, 2) << what; // a good file again
        EXPECT_EQ(test::slurp(hstPath() + ".damaged"), spoiled) << what;
        good.save();
    }
}

TEST_F(GameSettingsTest, HostileValuesArePutBackInRange) {
    struct Case {
        const char* what;
        uint32_t offset, width, stored;
        std::function<bool(const GameSettings&)> ok;
    };
    const uint32_t row = 88 + 4 * 56;
    const Case cases[] = {
        {"frame limit 0", 656, 4, 0, [](const GameSettings& s) { return s.maxFps == 10; }},
        {"frame limit huge", 656, 4, 50000, [](const GameSettings& s) { return s.maxFps == 1000; }},
        {"video mode 4", 652, 4, 4, [](const GameSettings& s) { return s.videoMode == 2; }},
        {"video mode -1", 652, 4, 0xFFFFFFFF, [](const GameSettings& s) { return s.videoMode == 2; }},
        {"sound quality 3", 664, 4, 3, [](const GameSettings& s) { return s.soundQuality == 1; }},
        {"detail 7", 648, 4, 7, [](const GameSettings& s) { return s.detail == 1; }},
        {"sound volume -3", 668, 4, 0xFFFFFFFD, [](const GameSettings& s) { return s.soundVolume == 0; }},
        {"music volume 25", 672, 4, 25, [](const GameSettings& s) { return s.musicVolume == 24; }},
        {"sensitivity -1", 680, 4, 0xFFFFFFFF, [](const GameSettings& s) { return s.mouseSensitivity == 0; }},
        {"sensitivity 5", 680, 4, 5, [](const GameSettings& s) { return s.mouseSensitivity == 4; }},
        {"key 312", 772, 4, 312, [](const GameSettings& s) { return s.keyBindings[0][1] == 311; }},
        {"key -1", 800, 4, 0xFFFFFFFF, [](const GameSettings& s) { return s.keyBindings[4][0] == 0; }},
        {"chat key huge", 816, 4, 0x7FFFFFFF, [](const GameSettings& s) { return s.chatKey == 311; }},
        {"connection 9", 736, 4, 9, [](const GameSettings& s) { return s.connectionType == 3; }},
        {"players 16", 740, 4, 16, [](const GameSettings& s) { return s.maxPlayers == 4; }},
        {"country 241", 752, 4, 241, [](const GameSettings& s) { return s.countryIndex == 0; }},
        {"location NaN", 760, 4, 0x7FC00000,
         [](const GameSettings& s) { return s.location[0] == 0 && s.location[1] == 0 && s.location[2] == -1; }},
        {"play time -5", 832, 4, 0xFFFFFFFB, [](const GameSettings& s) { return s.totalPlaySeconds == 0; }},
        {"wave 0", row + 36, 4, 0, [](const GameSettings& s) { return s.highScores[4].waveReached == 1; }},
        {"wave 122", row + 36, 4, 122, [](const GameSettings& s) { return s.highScores[4].waveReached == 121; }},
        {"difficulty -1", row + 40, 4, 0xFFFFFFFF, [](const GameSettings& s) { return s.highScores[4].difficulty == 0; }},
        {"difficulty 3", row + 40, 4, 3, [](const GameSettings& s) { return s.highScores[4].difficulty == 2; }},
        {"country code", 84, 2, 0x0A41, [](const GameSettings& s) { return std::string(s.countryCode, 2) == "--"; }},
    };
    for (const Case& c : cases) {
        Bytes record = bytesOf(GameSettings());
        writeLE(record, c.offset, c.width, c.stored);
        store(record);
        const size_t lines = logCount("Corrected 1 out-of-range values of '");
        const GameSettings s;
        EXPECT_TRUE(c.ok(s)) << c.what;
        EXPECT_EQ(logCount("Corrected 1 out-of-range values of '"), lines + 1) << c.what;
    }
}

TEST_F(GameSettingsTest, NamesAndTheNetworkNoteAreTerminatedAndPrintable) {
    Bytes record = bytesOf(GameSettings());
    const uint32_t name0 = 88 + 16, name1 = 88 + 56 + 16;
    std::memset(&record[name0], 'x', 16);                 // no terminator
    std::memcpy(&record[name1], "Al\x1F" "ex\n\0junk", 10); // control bytes, then filler after the end
    std::memset(&record[687], 'n', 32);
    record[687 + 3] = '\x7F';
    store(record);
    const GameSettings s;
    EXPECT_STREQ(s.highScores[0].name, "xxxxxxxxxxxxxxx");
    EXPECT_STREQ(s.highScores[1].name, "Alex");
    EXPECT_EQ(std::strlen(s.networkNote), 30u);
    EXPECT_EQ(s.networkNote[3], 'n');
    // A clean record reads with nothing to correct.
    GameSettings again;
    EXPECT_EQ(again.fromBytes(bytesOf(s).data()), 0);
}

// The run's seconds count once the run ends; a clock that went back, during the run
// or between runs, takes no play time away, and a run whose start lies in the future
// adds none.
TEST_F(GameSettingsTest, PlayTimeCountsOnlyTheSecondsOfEachRun) {
    struct Case {
        const char* what;
        int64_t storedStart;    // of the earlier run, as the file holds it
        int32_t storedTotal;
        int64_t runStart, runEnd; // this run's clock
        int32_t total;
        int64_t start; // the run's start after loading
    };
    const int32_t max = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"plain run", kStart - 500, 100, kStart, kStart + 60, 160, kStart},
        {"clock back during the run", kStart - 500, 100, kStart, kStart - 3600, 100, kStart},
        {"clock back an hour between runs", kStart + 3600, 100, kStart, kStart + 60, 100, kStart + 3600},
        {"start far ahead (would wrap)", kStart + 3000000000LL, 100, kStart, kStart + 60, 100,
         kStart + 3000000000LL},
        {"total at its limit", kStart - 500, max - 10, kStart, kStart + 60, max, kStart},
    };
    for (const Case& c : cases) {
        {
            GameSettings earlier;
            earlier.startTime = c.storedStart;
            earlier.totalPlaySeconds = c.storedTotal;
            ASSERT_TRUE(earlier.save());
        }
        clockNow = c.runStart;
        GameSettings s;
        EXPECT_EQ(s.startTime, c.start) << c.what;
        clockNow = c.runEnd;
        ASSERT_TRUE(s.saveOnExit());
        EXPECT_EQ(GameSettings().totalPlaySeconds, c.total) << c.what;
    }
}

TEST_F(GameSettingsTest, AFailedSaveIsReportedAndKeepsNothingHalfWritten) {
    GameSettings s;
    std::filesystem::create_directories(hstPath()); // a folder where the file should be
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(std::filesystem::is_directory(hstPath()));
    EXPECT_NE(logText().find("Could not write"), std::string::npos);
}

TEST_F(GameSettingsTest, WithoutARecordTheGameObjectGivesTheDefaults) {
    const GameGlobal game{Global::WithoutRecords{}};
    EXPECT_EQ(game.settings, nullptr);
    EXPECT_FALSE(game.showFrameRate());
    EXPECT_EQ(game.maxFrameRate(), Global::kDefaultMaxFrameRate);
    EXPECT_EQ(game.fireKey(1), 42);
    EXPECT_EQ(game.detail(), 1);
}

TEST_F(GameSettingsTest, GameObjectReadsTheRecordAndSavesItWhenItGoes) {
    {
        GameSettings stored;
        stored.bShowFps = true;
        stored.maxFps = 60;
        stored.keyBindings[GameSettings::CONTROL_FIRE][0] = 44;
        stored.keyBindings[GameSettings::CONTROL_FIRE][1] = 45;
        stored.detail = 0;
        ASSERT_TRUE(stored.save());
    }
    auto* game = new GameGlobal; // reads it as it is made
    ASSERT_NE(game->settings, nullptr);
    EXPECT_NE(game->profiles, nullptr);
    EXPECT_TRUE(game->showFrameRate());
    EXPECT_EQ(game->maxFrameRate(), 60);
    EXPECT_EQ(game->fireKey(0), 44);
    EXPECT_EQ(game->fireKey(1), 45);
    EXPECT_EQ(game->detail(), 0);

    clockNow = kStart + 90;
    delete game;
    const GameSettings back;
    EXPECT_EQ(back.maxFps, 60);
    EXPECT_EQ(back.totalPlaySeconds, 90);
}

} // namespace
