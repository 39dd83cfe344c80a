// Saved-game files: their names, the digest guarding them, the flag that says one
// exists (set only by a complete write, cleared by a save that cannot be used), the
// size limits, and the content readers' say before a game starts from a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/Packet.h"
#include "engine/core/Util.h"
#include "game/app/SavedGame.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace {

// Lines the tests expect from SavedGame::load(), in order: FOUND once the flag is set and
// something exists at the path, then one outcome. CORRUPTED stands for a digest that does not
// match, INVALID for a size out of range, an unreadable file or refused content. The tests compare
// the whole new log text, so wording and the trailing \r\n must match exactly.
constexpr const char* FOUND = "ProfileData::loadSavegamePacket(): Found saved game. Loading...\r\n";
constexpr const char* DONE = "ProfileData::loadSavegamePacket(): Done.\r\n";
constexpr const char* CORRUPTED = "ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding.\r\n";
constexpr const char* INVALID = "ProfileData::loadSavegamePacket(): Invalid saved game. Discarding.\r\n";

// A stand-in for the game session's and the player's parts: a few values of the
// controller, then the player's eight ints (type 0) or two (type 1).
struct Progress {
    // The defaults pass playable() for both types, for example nextExtraLife 200000 lies above
    // score 123456. Tests that need a bad save change one field, so a refusal has a single cause.
    int32_t wave = 17;
    int32_t difficulty = 2;
    bool bCheckpoint = false;
    int32_t score = 123456, lives = 3, food = 12, superWeapons = 2, nextExtraLife = 200000, extraLifeStep = 100000;
    int32_t weaponType = 4, powerLevel = 7;

    // The same code writes and reads: the packet's direction decides whether a field is stored or
    // filled. The order of the calls is therefore the data format. The six ints in the middle
    // exist only for WAVE, so the two types differ in length.
    void serialize(int type, Packet& p) {
        p.doInt(wave);
        p.doInt(difficulty);
        p.doBool(bCheckpoint);
        if (type == SavedGame::WAVE) {
            p.doInt(score);
            p.doInt(lives);
            p.doInt(food);
            p.doInt(superWeapons);
            p.doInt(nextExtraLife);
            p.doInt(extraLifeStep);
        }
        p.doInt(weaponType);
        p.doInt(powerLevel);
    }
    // The player's values are judged only for WAVE, since a checkpoint does not carry them and
    // they would just hold their defaults.
    bool playable(int type) const {
        const bool player = type != SavedGame::WAVE ||
                            (lives >= 0 && food >= 0 && food < 50 && extraLifeStep > 0 && nextExtraLife > score);
        return wave >= 0 && difficulty >= 0 && difficulty <= 2 && player && weaponType >= 0 && weaponType <= 6 &&
               powerLevel >= 0;
    }
};

// Reads the stand-in content; `strict` also judges its values.
class FakeContent : public SavedGameContent {
public:
    explicit FakeContent(bool strict_) : strict(strict_) {}
    // Reads into a fresh Progress and does not look at whether the packet ran short or has bytes
    // left. With strict off it accepts everything, so a refusal then must come from load() itself.
    bool check(int type, Packet& packet) const override {
        ++calls;
        Progress read;
        read.serialize(type, packet);
        return !strict || read.playable(type);
    }
    bool strict;
    // Mutable because check() is const. Tests compare it with 1 to prove that load() asked the
    // reader exactly once.
    mutable int calls = 0;
};

// Takes the progress by value because serialize() needs a modifiable object. The packet comes back
// still in writing mode, with its cursor behind the last field.
std::unique_ptr<Packet> written(Progress progress, int type) {
    auto packet = std::make_unique<Packet>();
    progress.serialize(type, *packet);
    return packet;
}

std::vector<uint8_t> dataOf(const Packet& p) { return std::vector<uint8_t>(p.buffer, p.buffer + p.getLength()); }

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SavedGameTest : public ::testing::Test {
protected:
    // The logger is created after the root member it hangs on, and the destructor body deletes it
    // and clears the pointer before that member is destroyed.
    SavedGameTest() { root.root->logger = new Logger(); }
    ~SavedGameTest() override {
        delete root.root->logger;
        root.root->logger = nullptr;
    }

    std::string path(int type, uint32_t id = 0x00c0ffee) const {
        return SavedGame::fileName(root.dir.file("TQZ.pro"), id, type);
    }
    // The log lines written since the last call, without their time stamps.
    std::string newLog() {
        const std::string all = test::slurp(root.dir.file("TQZ.log"));
        // The start is capped at the current size because substr() throws when it lies past the
        // end, as it would if the log had become shorter.
        std::string fresh = all.substr(std::min(seen, all.size()));
        seen = all.size();
        std::string lines;
        for (size_t at = 0; at < fresh.size();) {
            size_t end = fresh.find('\n', at);
            // The end is one past the newline, so the line break stays in the result; a last line
            // without one runs to the end of the text.
            end = end == std::string::npos ? fresh.size() : end + 1;
            const size_t tab = fresh.find('\t', at);
            // Drops everything up to the line's first tab, so "stamp\tDone.\r\n" becomes
            // "Done.\r\n". A tab found at or past the end belongs to a later line, and npos is
            // larger than any end, so a line without a tab is kept whole.
            lines += fresh.substr(tab < end ? tab + 1 : at, end - (tab < end ? tab + 1 : at));
            at = end;
        }
        return lines;
    }
    std::unique_ptr<Packet> load(int type, uint8_t& flag, const SavedGameContent* content = nullptr) {
        // Uses up the lines logged earlier, such as those of a preceding save, so that the next
        // newLog() returns only what this load wrote.
        newLog();
        return SavedGame::load(path(type), type, flag, content);
    }
    // Writes the bytes directly, past SavedGame::save(), so tests can place files that save()
    // would not produce and must set the flag themselves.
    void writeFile(int type, const std::vector<uint8_t>& bytes) { test::spit(path(type), textOf(bytes)); }

    test::TestRoot root;
    size_t seen = 0;
};

// The suffix is W for WAVE or P for CHECKPOINT, then the id as eight lowercase hex digits padded
// with zeros: id 0 gives P00000000.
TEST(SavedGameNames, SitBesideTheProfilesFileNamedByTypeAndId) {
    struct Case {
        uint32_t id;
        int type;
        const char* name;
    } cases[] = {
        {0x00c0ffee, SavedGame::WAVE, "/data/TQZ.pro.W00c0ffee"},
        {0x00c0ffee, SavedGame::CHECKPOINT, "/data/TQZ.pro.P00c0ffee"},
        {0xDEADBEEF, SavedGame::WAVE, "/data/TQZ.pro.Wdeadbeef"},
        {0, SavedGame::CHECKPOINT, "/data/TQZ.pro.P00000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(SavedGame::fileName("/data/TQZ.pro", c.id, c.type), c.name);
}

TEST(SavedGameNames, AnyOtherTypeIsFatal) {
    for (int type : {2, -1}) {
        // The call runs in a child process, so its exit with code 255 does not end the test run.
        // The pattern is matched against the child's error output, and (.|\n)* lets it span
        // several lines.
        EXPECT_EXIT(SavedGame::fileName("/data/TQZ.pro", 1, type), ::testing::ExitedWithCode(255),
                    "Should not be here\\.(.|\n)*Function: ProfileData::getSavegameFile\\(\\)(.|\n)*File: "
                    "ProfileData(.|\n)*Line: 65")
            << type;
    }
}

TEST_F(SavedGameTest, WhatIsSavedLoadsBackAtItsStartAndTheFlagIsSet) {
    Progress progress;
    std::unique_ptr<Packet> packet = written(progress, SavedGame::WAVE);
    uint8_t flag = 0;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::WAVE), *packet, flag));
    EXPECT_EQ(flag, 1);

    // Digest over the key's little-endian bytes and the data, then the data.
    const std::string file = test::slurp(path(SavedGame::WAVE));
    const std::vector<uint8_t> data = dataOf(*packet);
    ASSERT_EQ(file.size(), 16 + data.size());
    EXPECT_EQ(file.substr(16), textOf(data));
    // The digest is computed here again from the packet's data rather than taken from
    // SavedGame::image(), so the file layout is checked independently.
    const Digest16 digest = md5WithKey(data.data(), int(data.size()), SavedGame::KEY);
    EXPECT_EQ(file.substr(0, 16), std::string(digest.bytes, digest.bytes + 16));

    FakeContent strict(true);
    std::unique_ptr<Packet> loaded = load(SavedGame::WAVE, flag, &strict);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(strict.calls, 1);
    EXPECT_FALSE(loaded->bWriting);
    // The content reader has already gone through the data at this point, yet the caller must get
    // the packet at its start.
    EXPECT_EQ(loaded->cursor, loaded->buffer);
    EXPECT_EQ(loaded->size, int32_t(data.size()));
    Progress back;
    // A new Progress already holds the expected values, so these are spoiled first; otherwise a
    // field that was never read would still compare equal.
    back.wave = back.score = back.weaponType = -5;
    back.serialize(SavedGame::WAVE, *loaded);
    EXPECT_FALSE(loaded->isFailed());
    EXPECT_TRUE(loaded->isExhausted());
    EXPECT_EQ(back.wave, progress.wave);
    EXPECT_EQ(back.score, progress.score);
    EXPECT_EQ(back.weaponType, progress.weaponType);
    EXPECT_EQ(back.powerLevel, progress.powerLevel);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(newLog(), std::string(FOUND) + DONE);
}

TEST_F(SavedGameTest, AReadingPacketIsSavedWhole) {
    std::unique_ptr<Packet> packet = written(Progress{}, SavedGame::CHECKPOINT);
    packet->rewindToRead();
    int32_t skipped = 0;
    packet->doInt(skipped); // the cursor does not limit what is saved
    uint8_t flag = 0;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::CHECKPOINT), *packet, flag));
    // The expected data runs to the packet's size, not to the cursor, which stands behind the
    // first int here.
    EXPECT_EQ(test::slurp(path(SavedGame::CHECKPOINT)).substr(16),
              std::string(packet->buffer, packet->buffer + packet->size));
}

TEST_F(SavedGameTest, AnyChangedByteDiscardsTheSaveAndClearsItsFlag) {
    std::unique_ptr<Packet> packet = written(Progress{}, SavedGame::CHECKPOINT);
    uint8_t flag = 0;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::CHECKPOINT), *packet, flag));
    const std::string good = test::slurp(path(SavedGame::CHECKPOINT));
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        // Flips the lowest bit of one byte, going through the 16 digest bytes as well as the data.
        // The length stays valid, so the outcome is CORRUPTED and not INVALID.
        bad[at] = char(bad[at] ^ 0x01);
        test::spit(path(SavedGame::CHECKPOINT), bad);
        // The previous round's load cleared the flag, and with a clear flag load() would not look
        // at the file at all.
        flag = 1;
        EXPECT_EQ(load(SavedGame::CHECKPOINT, flag), nullptr) << at;
        EXPECT_EQ(flag, 0) << at;
        EXPECT_EQ(newLog(), std::string(FOUND) + CORRUPTED) << at;
        // The damaged file stays until the next save replaces it.
        EXPECT_EQ(test::slurp(path(SavedGame::CHECKPOINT)), bad) << at;
    }
}

TEST_F(SavedGameTest, SizesAtAndPastTheLimits) {
    // Builds a file whose digest is right for n data bytes, so only its size can decide the
    // outcome.
    auto withDigest = [](size_t n) {
        const std::vector<uint8_t> data(n, 0x5A);
        return SavedGame::image(data.data(), int32_t(n));
    };
    // A file is a 16-byte digest plus the data. 15 bytes cannot hold the digest, 16 bytes are a
    // valid save with no data, and 16 + MAX_DATA_SIZE is the largest accepted.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t size; // -1: refused as invalid
    } cases[] = {
        {"empty file", {}, -1},
        {"15 bytes", std::vector<uint8_t>(15, 0), -1},
        {"digest of the key alone", withDigest(0), 0},
        {"largest data", withDigest(SavedGame::MAX_DATA_SIZE), SavedGame::MAX_DATA_SIZE},
        {"one byte too many", withDigest(SavedGame::MAX_DATA_SIZE + 1), -1},
    };
    for (const Case& c : cases) {
        writeFile(SavedGame::WAVE, c.file);
        uint8_t flag = 1;
        // No content reader is passed, so even the save without data is accepted on size and
        // digest alone.
        std::unique_ptr<Packet> loaded = load(SavedGame::WAVE, flag);
        if (c.size < 0) {
            EXPECT_EQ(loaded, nullptr) << c.what;
            EXPECT_EQ(flag, 0) << c.what;
            EXPECT_EQ(newLog(), std::string(FOUND) + INVALID) << c.what;
        } else {
            ASSERT_NE(loaded, nullptr) << c.what;
            EXPECT_EQ(loaded->size, c.size) << c.what;
            EXPECT_FALSE(loaded->bWriting) << c.what;
            EXPECT_EQ(flag, 1) << c.what;
        }
    }
}

TEST_F(SavedGameTest, AClearFlagLeavesAnExistingFileUnread) {
    // The file is valid, a digest over no data, so the clear flag is the only thing that keeps it
    // from loading.
    writeFile(SavedGame::WAVE, SavedGame::image(nullptr, 0));
    uint8_t flag = 0;
    EXPECT_EQ(load(SavedGame::WAVE, flag), nullptr);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(newLog(), "");
}

TEST_F(SavedGameTest, AFlagWithoutItsFileIsClearedQuietly) {
    uint8_t flag = 1;
    EXPECT_EQ(load(SavedGame::WAVE, flag), nullptr);
    EXPECT_EQ(flag, 0);
    // Not even FOUND is logged, because that line needs something to exist at the path.
    EXPECT_EQ(newLog(), "");
}

TEST_F(SavedGameTest, AFileThatCannotBeReadIsDiscardedNotFatal) {
    // A folder at the path passes the check for existence but cannot be read as a file, which
    // leads to FOUND followed by INVALID.
    std::filesystem::create_directory(path(SavedGame::WAVE));
    uint8_t flag = 1;
    EXPECT_EQ(load(SavedGame::WAVE, flag), nullptr);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(newLog(), std::string(FOUND) + INVALID);
}

TEST_F(SavedGameTest, SavingOneTypeLeavesTheOther) {
    uint8_t flags[2] = {0, 0};
    Progress wave;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::WAVE), *written(wave, SavedGame::WAVE), flags[0]));
    const std::string waveFile = test::slurp(path(SavedGame::WAVE));
    Progress checkpoint;
    checkpoint.wave = 40;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::CHECKPOINT), *written(checkpoint, SavedGame::CHECKPOINT), flags[1]));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(test::slurp(path(SavedGame::WAVE)), waveFile);
}

TEST_F(SavedGameTest, AnotherProfileIdDoesNotSeeTheFiles) {
    uint8_t mine = 0;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::WAVE, 0x11111111), *written(Progress{}, SavedGame::WAVE), mine));
    // A profile made again in that slot draws a new id.
    uint8_t theirs = 1;
    // The id is part of the file name, so this load finds nothing and clears only the flag it was
    // given; the other profile's file stays.
    EXPECT_EQ(SavedGame::load(path(SavedGame::WAVE, 0x22222222), SavedGame::WAVE, theirs), nullptr);
    EXPECT_EQ(theirs, 0);
    EXPECT_TRUE(std::filesystem::exists(path(SavedGame::WAVE, 0x11111111)));
}

TEST_F(SavedGameTest, AFailedWriteLeavesTheFlagAndTheOldFile) {
    uint8_t flag = 0;
    ASSERT_TRUE(SavedGame::save(path(SavedGame::WAVE), *written(Progress{}, SavedGame::WAVE), flag));
    const std::string before = test::slurp(path(SavedGame::WAVE));

    // Too large for the reader: nothing is written.
    Packet large(Packet::FLAG_DEFAULT, SavedGame::MAX_DATA_SIZE + 16);
    // One byte over the limit. The packet above has room for 16 more than the limit, so it holds
    // them all and the refusal comes from save().
    std::vector<uint8_t> bytes(SavedGame::MAX_DATA_SIZE + 1, 7);
    large.doBytes(bytes.data(), int32_t(bytes.size()));
    EXPECT_FALSE(SavedGame::save(path(SavedGame::WAVE), large, flag));
    // The flag stays 1 because the earlier save is still in place and can be loaded.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(test::slurp(path(SavedGame::WAVE)), before);
    EXPECT_NE(newLog().find("too large"), std::string::npos);

    // A folder that does not exist, and a folder standing where the file goes.
    const std::string nowhere = root.dir.file("missing/TQZ.pro.W00000001");
    const std::string blocked = root.dir.file("TQZ.pro.P00000001");
    std::filesystem::create_directory(blocked);
    for (const std::string& target : {nowhere, blocked}) {
        // Starts at 0 for each target, so a flag set by a failed write would show.
        uint8_t unset = 0;
        EXPECT_FALSE(SavedGame::save(target, *written(Progress{}, SavedGame::WAVE), unset)) << target;
        EXPECT_EQ(unset, 0) << target;
        EXPECT_NE(newLog().find("Could not write saved game '" + target + "'."), std::string::npos) << target;
    }
    // A failed save must not leave a file behind, nor replace the folder that blocks it.
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

// What the content readers make of a save whose digest is right.
TEST_F(SavedGameTest, ContentTheGameCannotStartFromIsDiscarded) {
    Progress hang; // an extra-life step of 0 would never end the score loop
    hang.extraLifeStep = 0;
    Progress badWeapon;
    badWeapon.weaponType = 7;
    Progress badDifficulty;
    badDifficulty.difficulty = -1;
    struct Case {
        const char* what;
        Progress progress;
        // When writtenAs and readAs differ, the data has the wrong length for the reader: a
        // checkpoint read as WAVE lacks six ints, and a wave save read as CHECKPOINT has data left
        // over.
        int writtenAs;
        int readAs;
        bool strict;
        bool accepted;
    } cases[] = {
        {"playable", Progress{}, SavedGame::WAVE, SavedGame::WAVE, true, true},
        {"extra-life step 0", hang, SavedGame::WAVE, SavedGame::WAVE, true, false},
        {"weapon type 7", badWeapon, SavedGame::CHECKPOINT, SavedGame::CHECKPOINT, true, false},
        {"difficulty -1", badDifficulty, SavedGame::CHECKPOINT, SavedGame::CHECKPOINT, true, false},
        // The container's own checks, whatever the reader says.
        {"reads past the end", Progress{}, SavedGame::CHECKPOINT, SavedGame::WAVE, false, false},
        {"bytes left over", Progress{}, SavedGame::WAVE, SavedGame::CHECKPOINT, false, false},
    };
    for (const Case& c : cases) {
        uint8_t flag = 0;
        // The data is stored under the name of the type it will be read as. The digest covers only
        // the key and the data, so the mismatch gets past it and is left to the content check.
        ASSERT_TRUE(SavedGame::save(path(c.readAs), *written(c.progress, c.writtenAs), flag)) << c.what;
        FakeContent content(c.strict);
        std::unique_ptr<Packet> loaded = load(c.readAs, flag, &content);
        // The reader is asked once in each case, also where the save is then refused for its
        // length.
        EXPECT_EQ(content.calls, 1) << c.what;
        EXPECT_EQ(loaded != nullptr, c.accepted) << c.what;
        EXPECT_EQ(flag, c.accepted ? 1 : 0) << c.what;
        EXPECT_EQ(newLog(), std::string(FOUND) + (c.accepted ? DONE : INVALID)) << c.what;
    }
}

} // namespace
