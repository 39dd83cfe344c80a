// The profiles record: its byte layout in the profiles file, the statistics sums,
// adding, removing and counting profiles, the unlockable switches, and damaged or
// hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/app/RecordBytes.h"
#include "game/app/SavedGame.h"
#include "support/RecordFileFixture.h"

namespace {

using test::Bytes;
using test::readLE;
using test::writeLE;

constexpr uint32_t kSlot = 8; // offset of slot 0
// The parts of a slot add up as 16 name, 4 id, 4 padding, 96 statistics, 52 medals, 7 earned
// flags, 1 padding, 28 switches, 4 difficulty, 2 save flags, 2 padding, 4 lives and 4 power level,
// together 224. Slot k starts at 8 + 224 * k, so slot 1 starts at 232.
constexpr uint32_t kSlotSize = 224;
// The start of the log line for a change of player. Tests add the name and the closing '...\r\n
// and count the matches, so an empty name shows as two quotes in a row.
constexpr const char* kChanging = "ProfileManager::onCurrentProfileChanged(): Changing profile to '";

// A ProfileManager reads TQZ.pro when it is built and writes it when it is destroyed. Tests
// therefore store a file first and build the manager after it, and use a closing brace to force
// the write before reading back. The helpers go around the class: recordOf() makes raw bytes
// without it, bytesOf() shows what it would write.
class ProfileManagerTest : public test::RecordFileFixture {
protected:
    ProfileManagerTest() : RecordFileFixture(4321) {}

    static Bytes bytesOf(const ProfileManager& m) {
        Bytes b(ProfileManager::RECORD_SIZE, 0xFF); // padding must come out zero
        m.toBytes(b.data());
        return b;
    }
    // The version is stored with the record, and a file of another version is refused, as the
    // damage test shows with 3.59int.
    void store(const Bytes& record, const std::string& version = "3.60int") {
        RecordFileFixture::store("TQZ.pro", record, version);
    }
    // A record of profiles with these names in slots 0, 1, ..., ids 101, 102, ...
    static Bytes recordOf(const std::vector<const char*>& names, int current = 0) {
        Bytes b(ProfileManager::RECORD_SIZE, 0);
        // The head of the record: -1 stands for no high-score place, then comes the index of the
        // current profile.
        writeLE(b, 0, 4, uint32_t(-1));
        writeLE(b, 4, 4, uint32_t(current));
        for (size_t k = 0; k < names.size(); ++k) {
            // The copy leaves out the terminator, and the zero-filled buffer supplies it, so names
            // here must be shorter than 16 bytes. An empty name copies nothing and leaves the slot
            // free, though it still gets an id.
            std::memcpy(&b[kSlot + kSlotSize * k], names[k], std::strlen(names[k]));
            writeLE(b, kSlot + kSlotSize * uint32_t(k) + 16, 4, uint32_t(101 + k));
        }
        return b;
    }
    static std::vector<std::string> names(const ProfileManager& m) {
        std::vector<std::string> out;
        for (const ProfileData& p : m.profiles)
            out.emplace_back(p.name);
        return out;
    }
    std::string proPath() const { return folder() + "/TQZ.pro"; }
};

TEST_F(ProfileManagerTest, FirstStartHasTenFreeSlotsLogsAnEmptyNameAndWritesOnlyAtTheEnd) {
    {
        ProfileManager m;
        EXPECT_EQ(m.countProfiles(), 0);
        EXPECT_EQ(m.currentProfile, 0);
        EXPECT_EQ(m.latestHighScorePlace, -1);
        for (const ProfileData& p : m.profiles) {
            EXPECT_TRUE(p.isFree());
            EXPECT_EQ(p.profileId, 0u);
        }
        // The start reports the current profile even when there is none, so the name in the log
        // line is empty.
        EXPECT_EQ(logCount(std::string(kChanging) + "'...\r\n"), 1u);
        // Building the manager on a first start must not create the file; it appears when the
        // block ends and the manager is destroyed.
        EXPECT_FALSE(std::filesystem::exists(proPath()));
        EXPECT_EQ(getProfilesPath(), proPath());
        m.addProfile("Ada");
    }
    EXPECT_TRUE(std::filesystem::exists(proPath()));
    // This manager is built after the first one is gone, so it can know "Ada" only from the file.
    const ProfileManager back;
    EXPECT_STREQ(back.profiles[0].name, "Ada");
    EXPECT_EQ(back.countProfiles(), 1);
}

// Where each field lands in the stored bytes: 32-bit values little-endian, the
// flight time an IEEE double at offset 24 of the statistics, every padding byte 0.
TEST_F(ProfileManagerTest, FieldsLandAtTheirOffsetsLittleEndianWithZeroPadding) {
    // Slot 1 is filled instead of slot 0 so that the slot size is tested along with the offsets
    // inside a slot. The counters get different numbers, so two swapped fields would show.
    ProfileManager m;
    m.latestHighScorePlace = 3;
    m.currentProfile = 1;
    ProfileData& p = m.profiles[1];
    std::memcpy(p.name, "Pilot", 6);
    p.profileId = 0xA1B2C3D4;
    Statistics& s = p.statistics;
    s.score = 0x01020304;
    s.scoreBillions = 5;
    s.wavesFlown = 6;
    s.flightTime = 1.5; // 0x3FF8000000000000
    s.shotsFired = 7;
    s.healthSpawned = 8;
    s.largestMultikill = 9;
    // The first and the last medal are set, which fixes both ends of the array: offsets 120 and
    // 168 are 48 bytes apart, so there are 13 medals of 4 bytes.
    p.medals[ProfileData::MEDAL_WAVE30MULTIKILL] = 10;
    p.medals[ProfileData::MEDAL_WINDIFFICULTY2] = 11;
    // Earned flags and switches have the same seven entries but different widths: the flags are
    // single bytes at 172 to 178, the switches 32-bit values at 180 to 204.
    p.unlocked[ProfileData::UNLOCKABLE_DIFFICULTY2] = 1;
    p.unlocked[ProfileData::UNLOCKABLE_REDHERRING] = 1;
    p.unlockableOn[ProfileData::UNLOCKABLE_DIFFICULTY2] = 1;
    p.unlockableOn[ProfileData::UNLOCKABLE_REDHERRING] = 1;
    p.difficulty = 2;
    p.savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 1;
    p.savedLives = 4;
    p.savedPowerLevel = 12;
    const Bytes b = bytesOf(m);

    // Slot 1 begins at 8 + 224 = 232. The statistics start 24 bytes into it and the flight time 24
    // bytes into those, at 280, which is a multiple of 8 as a double wants it; the padding fields
    // in the table come from that.
    const uint32_t at = kSlot + kSlotSize;
    struct Field {
        uint32_t offset, width, value;
    };
    // Values are read back as little-endian numbers, so the first four letters of "Pilot" appear
    // reversed: 0x50 'P' is the lowest byte of 0x6F6C6950. For the same reason the low word of the
    // double comes before its high word.
    const Field fields[] = {
        {0, 4, 3},                   // latest high-score place
        {4, 4, 1},                   // current profile
        {at, 4, 0x6F6C6950},         // "Pilo"
        {at + 4, 2, 0x0074},         // "t" and the terminator
        {at + 16, 4, 0xA1B2C3D4},    // id
        {at + 20, 4, 0},             // padding before the statistics
        {at + 24, 4, 0x01020304},    // score
        {at + 28, 4, 5},             // billions
        {at + 40, 4, 6},             // waves flown
        {at + 44, 4, 0},             // padding before the time
        {at + 48, 4, 0},             // flight time, low word
        {at + 52, 4, 0x3FF80000},    // and high word
        {at + 56, 4, 7},             // shots fired
        {at + 24 + 80, 4, 8},        // health spawned
        {at + 24 + 88, 4, 9},        // largest multikill
        {at + 116, 4, 0},            // padding closing the statistics
        {at + 120, 4, 10},           // first medal
        {at + 168, 4, 11},           // last medal
        {at + 172, 1, 1},            // first unlockable earned
        {at + 178, 1, 1},            // last unlockable earned
        {at + 179, 1, 0},            // padding
        {at + 180, 4, 1},            // first switch
        {at + 204, 4, 1},            // last switch
        {at + 208, 4, 2},            // difficulty
        {at + 212, 2, 0x0100},       // saved-game flags: no wave save, a checkpoint
        {at + 214, 2, 0},            // padding
        {at + 216, 4, 4},            // saved lives
        {at + 220, 4, 12},           // saved power level
        {at + kSlotSize + 16, 4, 0}, // the next slot is free
    };
    for (const Field& f : fields)
        EXPECT_EQ(readLE(b, f.offset, f.width), f.value) << "offset " << f.offset;
}

TEST_F(ProfileManagerTest, SavedRecordComesBackFieldForField) {
    Bytes saved;
    {
        ProfileManager m;
        m.addProfile("Ada");
        m.addProfile("Grace");
        // The profile added last is the current one, so this is "Grace" in slot 1.
        ProfileData& p = m.getCurrentProfile();
        p.statistics.score = 123456;
        p.statistics.flightTime = 3601.25;
        p.medals[4] = 2;
        p.unlocked[3] = 1;
        p.unlockableOn[3] = 1;
        p.difficulty = 1;
        p.savedGame[0] = 1;
        p.savedLives = 3;
        p.savedPowerLevel = 5;
        m.latestHighScorePlace = 2;
        ASSERT_TRUE(m.save());
        saved = bytesOf(m);
    }
    // The generator is moved away from the sequence that gave the ids, so ids drawn anew during
    // the load would not match the stored ones.
    qelSrand(99);
    // The log already has this line from adding "Grace", so the test compares the count before and
    // after the load.
    const size_t greeted = logCount(std::string(kChanging) + "Grace'...\r\n");
    const ProfileManager back;
    Bytes expected = saved;
    writeLE(expected, 0, 4, uint32_t(-1)); // the profile change at start forgets the place
    EXPECT_EQ(bytesOf(back), expected);
    EXPECT_EQ(back.currentProfile, 1);
    EXPECT_EQ(back.profiles[1].statistics.flightTime, 3601.25);
    EXPECT_EQ(logCount(std::string(kChanging) + "Grace'...\r\n"), greeted + 1);
    EXPECT_EQ(logText().find("TQZ.pro'"), std::string::npos); // a good file is read silently
}

TEST(StatisticsTest, AddCarriesTheScoreHalvesTheHealthSumsAndKeepsTheLargerMultikill) {
    // Each sum has a starting value and an added one, followed by the results wanted after
    // a.add(b). The rows are filled by position.
    struct Case {
        const char* what;
        int32_t score, billions, addScore, addBillions, health, addHealth, damage, addDamage, multikill,
            addMultikill;
        int32_t wantScore, wantBillions, wantHealth, wantDamage, wantMultikill;
    };
    const int32_t max = std::numeric_limits<int32_t>::max();
    // A score of a thousand million or more carries: 600000000 + 600000000 becomes 200000000 and
    // one billion more, 2 + 0 + 1 = 3. When the health sum passes 1000000000, health and damage
    // are both halved: 1100000000 gives 550000000, and the damage of 650000000 gives 325000000. A
    // sum of exactly 1000000000 is left alone. Sums too large for an int32_t stop at its maximum.
    const Case cases[] = {
        {"carry", 600000000, 2, 600000000, 0, 0, 0, 0, 0, 30, 12, 200000000, 3, 0, 0, 30},
        {"exactly a thousand million", 400000000, 0, 600000000, 0, 0, 0, 0, 0, 1, 5, 1000000000, 0, 0, 0, 5},
        {"billions summed, then carry", 999999999, 1, 2, 4, 0, 0, 0, 0, 0, 0, 1, 6, 0, 0, 0},
        {"halving", 0, 0, 0, 0, 900000000, 200000000, 550000000, 100000000, 0, 0, 0, 0, 550000000, 325000000,
         0},
        {"halving toward zero", 0, 0, 0, 0, 1000000001, 0, 7, 0, 0, 0, 0, 0, 500000000, 3, 0},
        {"no halving at the limit", 0, 0, 0, 0, 999999999, 1, 5, 0, 0, 0, 0, 0, 1000000000, 5, 0},
        {"hostile sums stay in range", max, max, max, max, max, max, max, max, 0, 0, max, max, max, max, 0},
    };
    for (const Case& c : cases) {
        Statistics a, b;
        a.score = c.score;
        a.scoreBillions = c.billions;
        a.healthSpawned = c.health;
        a.damageDealt = c.damage;
        a.largestMultikill = c.multikill;
        b.score = c.addScore;
        b.scoreBillions = c.addBillions;
        b.healthSpawned = c.addHealth;
        b.damageDealt = c.addDamage;
        b.largestMultikill = c.addMultikill;
        a.add(b);
        EXPECT_EQ(a.getScore(), c.wantScore) << c.what;
        EXPECT_EQ(a.getScoreBillions(), c.wantBillions) << c.what;
        EXPECT_EQ(a.getHealthSpawned(), c.wantHealth) << c.what;
        EXPECT_EQ(a.getDamageDealt(), c.wantDamage) << c.what;
        EXPECT_EQ(a.getLargestMultikill(), c.wantMultikill) << c.what;
    }
}

TEST(StatisticsTest, TheOtherCountersAndTheTimeAreSummedAndResetClearsAll) {
    Statistics a, b;
    // The counters that are simply added, as member pointers, so one loop can treat them alike.
    // The order matters further down, where shotsFired is expected to be the fourth.
    int32_t Statistics::*const counters[] = {
        &Statistics::missionsFlown,  &Statistics::missionsCompleted, &Statistics::wavesFlown,
        &Statistics::shotsFired,     &Statistics::shotsImpacted,     &Statistics::missilesUsed,
        &Statistics::livesLost,      &Statistics::powerupsSpawned,   &Statistics::powerupsCollected,
        &Statistics::foodSpawned,    &Statistics::foodCollected,     &Statistics::coinsSpawned,
        &Statistics::coinsCollected, &Statistics::enemiesSpawned,    &Statistics::enemiesKilled};
    int k = 0;
    for (auto counter : counters) {
        // Counter k gets 1000 * k in a and k in b, so its sum is 1001 * k. Each counter has a sum
        // of its own, and one added into another would show.
        a.*counter = 1000 * ++k;
        b.*counter = k;
    }
    a.setFlightTime(10.5);
    b.addFlightTime(2.25);
    a.add(b);
    k = 0;
    for (auto counter : counters) {
        ++k;
        EXPECT_EQ(a.*counter, 1001 * k) << k;
    }
    EXPECT_EQ(a.getFlightTime(), 12.75);
    a.addShotsFired(5);
    // As the fourth counter, shotsFired holds 4 * 1001 = 4004 after the sum.
    EXPECT_EQ(a.getShotsFired(), 4004 + 5);
    a.setShotsFired(std::numeric_limits<int32_t>::max());
    a.addShotsFired(1);
    // At the largest value the counter stays put instead of wrapping to a negative number.
    EXPECT_EQ(a.getShotsFired(), std::numeric_limits<int32_t>::max());

    // largestMultikill is not among the counters above, so it is set by hand to give reset()
    // something to clear.
    a.largestMultikill = 3;
    a.reset();
    // The buffer starts as 0xFF, so the zeros expected below must have been written by transfer(),
    // padding included. The last argument of RecordBytes selects writing.
    Bytes stored(Statistics::SIZE, 0xFF);
    RecordBytes out(stored.data(), Statistics::SIZE, true);
    a.transfer(out);
    EXPECT_EQ(stored, Bytes(Statistics::SIZE, 0));
}

TEST_F(ProfileManagerTest, AddingFillsTheFirstFreeSlotWithAFreshProfileAndMakesItCurrent) {
    ProfileManager m;
    m.addProfile("One");
    m.addProfile("Two");
    m.addProfile("Three");
    // These marks belong to "Two" and must go with it when its slot is removed and the next
    // profile moves in.
    ProfileData& two = m.profiles[1];
    two.statistics.score = 5;
    two.savedGame[1] = 1;
    two.medals[0] = 3;
    m.removeProfile(1); // "Three" moves to slot 1
    // Slot 2 is free now and holds nothing of "Three"; the new profile goes there.
    m.profiles[2].statistics.score = 77; // stale bytes in a free slot
    // A second stale value, in another part of the slot, so that clearing just the statistics
    // would not be enough.
    m.profiles[2].unlocked[0] = 1;
    const size_t lines = logCount(std::string(kChanging) + "A name much lon'...\r\n");
    m.latestHighScorePlace = 4;
    m.addProfile("A name much longer than fifteen");
    EXPECT_EQ(m.currentProfile, 2);
    const ProfileData& p = m.profiles[2];
    // A name field has 16 bytes including the terminator, so 15 characters of the name are kept.
    EXPECT_STREQ(p.name, "A name much lon");
    EXPECT_EQ(p.statistics.score, 0);
    EXPECT_EQ(p.unlocked[0], 0);
    EXPECT_NE(p.profileId, 0u);
    // The high-score place belonged to the player before, so a change of profile resets it from 4
    // to -1.
    EXPECT_EQ(m.latestHighScorePlace, -1);
    EXPECT_EQ(logCount(std::string(kChanging) + "A name much lon'...\r\n"), lines + 1);

    // The ids of all profiles differ.
    for (int k = 3; k < ProfileManager::PROFILE_COUNT; ++k)
        m.addProfile(("P" + std::to_string(k)).c_str());
    EXPECT_EQ(m.countProfiles(), 10);
    std::set<uint32_t> ids;
    // A set drops duplicates, so ten entries from ten slots mean ten different ids.
    for (const ProfileData& q : m.profiles)
        ids.insert(q.profileId);
    EXPECT_EQ(ids.size(), 10u);

    // No free slot: nothing happens.
    m.currentProfile = 4;
    // The current profile was moved to 4, away from the last one added, so an attempt that still
    // changed the player would show in these bytes.
    const Bytes full = bytesOf(m);
    m.addProfile("Eleven");
    EXPECT_EQ(bytesOf(m), full);
}

// The id the new profile would draw is taken already: it draws another.
TEST_F(ProfileManagerTest, ANewProfileNeverSharesAnotherProfilesId) {
    ProfileManager m;
    // The generator is seeded, asked for its next number and seeded again. The following draw
    // repeats that number, which is given to slot 0, so the first id drawn for "New" is already
    // taken.
    qelSrand(777);
    const uint32_t next = qelRandBits32();
    qelSrand(777);
    std::memcpy(m.profiles[0].name, "Old", 4);
    m.profiles[0].profileId = next;
    m.addProfile("New");
    EXPECT_NE(m.profiles[1].profileId, next);
    EXPECT_NE(m.profiles[1].profileId, 0u);
    EXPECT_EQ(m.profiles[0].profileId, next);
}

TEST_F(ProfileManagerTest, RemovingShiftsTheLaterSlotsLeavesTheLastFreeAndFollowsTheCurrentPlayer) {
    struct Case {
        const char* what;
        int count, current, index;
        std::vector<std::string> left;
        std::string currentName;
    };
    // Removing another profile keeps the same player current, even when that player moves down a
    // slot: index 2 is still "C" after slot 0 goes. Removing the current one keeps the index, so
    // the next player slides into it; if that slot is now free, slot 0 becomes current. An index
    // outside the slots changes nothing.
    const Case cases[] = {
        {"another, after the current", 4, 1, 2, {"A", "B", "D"}, "B"},
        {"another, before the current", 4, 2, 0, {"B", "C", "D"}, "C"},
        {"the current, in the middle", 4, 1, 1, {"A", "C", "D"}, "C"},
        {"the current, the last used", 3, 2, 2, {"A", "B"}, "A"},
        {"the only one", 1, 0, 0, {}, ""},
        {"ten profiles, the last", 10, 9, 9, {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, "A"},
        {"ten profiles, the first", 10, 9, 0, {"B", "C", "D", "E", "F", "G", "H", "I", "J"}, "J"},
        {"index out of range", 3, 1, 10, {"A", "B", "C"}, "B"},
        {"negative index", 3, 1, -1, {"A", "B", "C"}, "B"},
    };
    const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    for (const Case& c : cases) {
        // The previous case's manager wrote its own result to the file when it was destroyed, so
        // each case stores a new one before building its manager.
        store(recordOf(std::vector<const char*>(letters, letters + c.count), c.current));
        ProfileManager m;
        // A current index on a free slot would be put back to 0 on loading, so this makes sure the
        // case starts where its row says.
        ASSERT_EQ(m.currentProfile, c.current) << c.what;
        m.removeProfile(c.index);
        std::vector<std::string> want = c.left;
        // The shortened list is filled up with empty names, which is how the free slots at the end
        // read back.
        want.resize(ProfileManager::PROFILE_COUNT);
        EXPECT_EQ(names(m), want) << c.what;
        EXPECT_STREQ(m.getCurrentProfile().name, c.currentName.c_str()) << c.what;
        EXPECT_EQ(m.countProfiles(), int(c.left.size())) << c.what;
        // Each profile keeps its own id; a freed last slot holds nothing.
        for (int k = 0; k < ProfileManager::PROFILE_COUNT; ++k) {
            const ProfileData& p = m.profiles[k];
            if (p.isFree()) {
                EXPECT_EQ(p.profileId, 0u) << c.what << " slot " << k;
                continue;
            }
            // The ids were given as 101 for "A", 102 for "B" and so on, so the expected id follows
            // from the name: "C" must still have 103 after moving to another slot.
            EXPECT_EQ(p.profileId, uint32_t(101 + (p.name[0] - 'A'))) << c.what << " slot " << k;
        }
    }
}

// Adding fills the first free slot and removing closes the gap, so slots like these come from a
// stored file. Counting must go on past a free slot: three names in slots 0, 2 and 9 give 3.
TEST_F(ProfileManagerTest, CountingLooksAtEverySlot) {
    store(recordOf({"A", "", "C", "", "", "", "", "", "", "J"}, 2));
    const ProfileManager m;
    EXPECT_EQ(m.countProfiles(), 3);
    EXPECT_EQ(m.currentProfile, 2);
}

TEST_F(ProfileManagerTest, SavedGameFlags) {
    ProfileData p;
    EXPECT_FALSE(p.hasSavedGame());
    p.savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 1;
    EXPECT_TRUE(p.hasSavedGame());
    p.clearSavedGame(); // the wave save's flag only
    EXPECT_TRUE(p.hasSavedGame());
    p.savedGame[ProfileData::SAVEDGAME_WAVE] = 1;
    // The checkpoint flag is cleared by hand because clearSavedGame() leaves it alone; from here
    // the wave flag alone decides.
    p.savedGame[ProfileData::SAVEDGAME_CHECKPOINT] = 0;
    EXPECT_TRUE(p.hasSavedGame());
    p.clearSavedGame();
    EXPECT_FALSE(p.hasSavedGame());
}

// Switches count in a local game only, whether earned or not.
TEST_F(ProfileManagerTest, UnlockablesAreActiveByTheirSwitchInALocalGameOnly) {
    // One unlockable is switched on but not earned, the other earned but not switched on. Their
    // different answers below show that the switch counts and the earned flag does not.
    ProfileData p;
    p.unlockableOn[ProfileData::UNLOCKABLE_ALTERNATIVESUPER] = 1;
    p.unlocked[ProfileData::UNLOCKABLE_POINTSINDICATOR] = 1;
    EXPECT_FALSE(p.isUnlockableActive(ProfileData::UNLOCKABLE_ALTERNATIVESUPER)); // no game
    NetRole role(true);
    // Building the role also makes it the global one that the profile asks. Without this the
    // checks below would run as if there were no game.
    ASSERT_EQ(THEROLE, &role);
    EXPECT_TRUE(p.isUnlockableActive(ProfileData::UNLOCKABLE_ALTERNATIVESUPER));
    EXPECT_FALSE(p.isUnlockableActive(ProfileData::UNLOCKABLE_POINTSINDICATOR)); // earned, switched off
    // An index outside the array gives false and must not lead to a read beyond the switches.
    EXPECT_FALSE(p.isUnlockableActive(-1));
    EXPECT_FALSE(p.isUnlockableActive(ProfileData::UNLOCKABLE_COUNT));
    role.gameType = NetRole::GAME_PLAYBACK;
    EXPECT_FALSE(p.isUnlockableActive(ProfileData::UNLOCKABLE_ALTERNATIVESUPER));
    role.gameType = 1; // a network game
    EXPECT_FALSE(p.isUnlockableActive(ProfileData::UNLOCKABLE_ALTERNATIVESUPER));
}

// Each kind of damage gives ten free slots and a log line; the damaged file stays on
// disk until a save replaces it with a good one, and its bytes stay beside it after
// that (the last damaged file's).
TEST_F(ProfileManagerTest, DamagedFileGivesFreeSlotsIsLoggedKeptAndIsReplacedOnlyBySaving) {
    // Two profiles with the second one current, so that a count of 0 and a current index of 0
    // cannot be left over from the stored record.
    const Bytes record = recordOf({"Ada", "Grace"}, 1);
    store(record);
    // The complete file as written, with what the file format puts around the record; several
    // kinds of damage are cut or changed from this copy.
    const std::string image = test::slurp(proPath());
    const std::string line = "TQZ.pro' is damaged or of another version; kept as '" + proPath() +
                             ".damaged', the defaults are used.";

    // The flipped bit leaves the length unchanged, so the content has to be checked. The cut files
    // end too early. The last three are written properly by store() and are refused for their
    // version or for a record one byte too short or too long.
    const std::vector<std::pair<const char*, std::function<void()>>> damage = {
        {"flipped byte",
         [&] {
             std::string b = image;
             b[b.size() - 3] ^= 0x40;
             test::spit(proPath(), b);
         }},
        {"truncated", [&] { test::spit(proPath(), image.substr(0, image.size() - 10)); }},
        {"header only", [&] { test::spit(proPath(), image.substr(0, 64)); }},
        {"empty", [&] { test::spit(proPath(), ""); }},
        {"other version", [&] { store(record, "3.59int"); }},
        {"shorter record", [&] { store(Bytes(record.begin(), record.end() - 1)); }},
        {"longer record",
         [&] {
             Bytes b = record;
             b.push_back(0);
             store(b);
         }},
    };
    for (const auto& [what, spoil] : damage) {
        spoil();
        // Read before the manager exists, since this is what must still be on disk after loading
        // and later in the copy with the .damaged ending.
        const std::string spoiled = test::slurp(proPath());
        // The log text is the same for every case, so each one looks for exactly one line more
        // than before.
        const size_t lines = logCount(line);
        {
            ProfileManager m;
            EXPECT_EQ(m.countProfiles(), 0) << what;
            EXPECT_EQ(m.currentProfile, 0) << what;
            EXPECT_EQ(test::slurp(proPath()), spoiled) << what;
            EXPECT_EQ(logCount(line), lines + 1) << what;
            m.addProfile("Fresh");
        } // saved at the end
        const ProfileManager again;
        EXPECT_STREQ(again.profiles[0].name, "Fresh") << what;
        EXPECT_EQ(test::slurp(proPath() + ".damaged"), spoiled) << what;
        store(record);
    }
}

TEST_F(ProfileManagerTest, HostileValuesArePutBackInRange) {
    // Each case overwrites one field of a good record, given by offset and width, and `ok` tells
    // whether the loaded manager holds the corrected value.
    struct Case {
        const char* what;
        uint32_t offset, width, stored;
        std::function<bool(const ProfileManager&)> ok;
    };
    const uint32_t b = kSlot + kSlotSize; // slot 1, "B"
    // The const reference keeps the temporary lambda alive to the end of the test, so the checks
    // below may capture it by reference.
    const auto& slot1 = [](const ProfileManager& m) -> const ProfileData& { return m.profiles[1]; };
    // Numbers below the range go to its lower end and difficulty 3 to the upper one, 2. A flag or
    // switch that is not 0 becomes 1. A bad current index becomes 0, a bad place -1. For the time
    // only the high word at offset 52 is written, and the low word stays zero: 0xBFF00000 makes
    // -1.0 and 0x7FF80000 makes a NaN.
    const Case cases[] = {
        {"current 10", 4, 4, 10, [](const ProfileManager& m) { return m.currentProfile == 0; }},
        {"current -1", 4, 4, uint32_t(-1), [](const ProfileManager& m) { return m.currentProfile == 0; }},
        {"current on a free slot", 4, 4, 5, [](const ProfileManager& m) { return m.currentProfile == 0; }},
        {"difficulty -1", b + 208, 4, uint32_t(-1),
         [&](const ProfileManager& m) { return slot1(m).difficulty == 0; }},
        {"difficulty 3", b + 208, 4, 3, [&](const ProfileManager& m) { return slot1(m).difficulty == 2; }},
        {"earned 5", b + 172 + 2, 1, 5, [&](const ProfileManager& m) { return slot1(m).unlocked[2] == 1; }},
        {"switch -7", b + 180 + 4 * 6, 4, uint32_t(-7),
         [&](const ProfileManager& m) { return slot1(m).unlockableOn[6] == 1; }},
        {"save flag 2", b + 213, 1, 2, [&](const ProfileManager& m) { return slot1(m).savedGame[1] == 1; }},
        {"lives -1", b + 216, 4, uint32_t(-1),
         [&](const ProfileManager& m) { return slot1(m).savedLives == 0; }},
        {"power -3", b + 220, 4, uint32_t(-3),
         [&](const ProfileManager& m) { return slot1(m).savedPowerLevel == 0; }},
        {"time NaN", b + 52, 4, 0x7FF80000,
         [&](const ProfileManager& m) { return slot1(m).statistics.flightTime == 0.0; }},
        {"time -1", b + 52, 4, 0xBFF00000,
         [&](const ProfileManager& m) { return slot1(m).statistics.flightTime == 0.0; }},
        {"place 10", 0, 4, 10, [](const ProfileManager& m) { return m.latestHighScorePlace == -1; }},
    };
    for (const Case& c : cases) {
        // The current profile is 1, so a fall back to 0 can be told from a value left alone.
        Bytes record = recordOf({"A", "B", "C"}, 1);
        writeLE(record, c.offset, c.width, c.stored);
        store(record);
        const size_t lines = logCount("Corrected 1 out-of-range values of '");
        ProfileManager m;
        EXPECT_TRUE(c.ok(m)) << c.what;
        // The high-score place is -1 after loading in any case, because the change of profile at
        // the start resets it. For that row the logged correction is the proof that the stored
        // value was checked.
        EXPECT_EQ(logCount("Corrected 1 out-of-range values of '"), lines + 1) << c.what;
        // fromBytes() returns the number of values it corrected. Its own output must need none, or
        // each start would correct and log the same file again.
        EXPECT_EQ(m.fromBytes(bytesOf(m).data()), 0) << c.what; // nothing left to correct
    }
}

TEST_F(ProfileManagerTest, NamesAreTerminatedAndKeepOnlyPrintableBytes) {
    Bytes record = recordOf({"A", "B"});
    // The whole 16-byte field is filled, so the load has to put the terminator into the last byte,
    // which leaves 15 letters.
    std::memset(&record[kSlot], 'x', 16); // no terminator
    // The length of 11 is given because the text has a zero inside. The name ends there, so "junk"
    // is not part of it; 0x1F and the line feed are dropped.
    std::memcpy(&record[kSlot + kSlotSize],
                "J\x1F"
                "o\xE9l\n\0junk",
                11); // control bytes, then junk
    store(record);
    const ProfileManager m;
    EXPECT_STREQ(m.profiles[0].name, "xxxxxxxxxxxxxxx");
    EXPECT_STREQ(m.profiles[1].name, "Jo\xE9l"); // a Latin-1 letter stays
    // The count goes by name, not by byte: two names were changed, although the second lost
    // several bytes.
    EXPECT_EQ(logCount("Corrected 2 out-of-range values of '"), 1u);
}

// Two profiles of one id would share their saved games: the first keeps them, the
// second gets a new id and none. A profile without an id gets one too.
TEST_F(ProfileManagerTest, DuplicateOrZeroIdsAreRedrawnAndLoseTheirSaveFlags) {
    Bytes record = recordOf({"A", "B", "C", "D"}, 2);
    writeLE(record, kSlot + 2 * kSlotSize + 16, 4, 101); // C takes A's id
    writeLE(record, kSlot + 3 * kSlotSize + 16, 4, 0);   // D has none
    // Both save flags of the first four profiles are set, so it shows who keeps them: "A" and "B"
    // do, "C" with the repeated id and "D" without one do not.
    for (int k = 0; k < 4; ++k)
        writeLE(record, kSlot + kSlotSize * k + 212, 2, 0x0101);
    writeLE(record, kSlot + 5 * kSlotSize + 16, 4, 101); // a free slot's stale id does not count
    store(record);
    const ProfileManager m;
    EXPECT_EQ(m.profiles[0].profileId, 101u);
    EXPECT_TRUE(m.profiles[0].hasSavedGame());
    EXPECT_EQ(m.profiles[1].profileId, 102u);
    EXPECT_TRUE(m.profiles[1].hasSavedGame());
    for (int k : {2, 3}) {
        EXPECT_FALSE(m.profiles[k].hasSavedGame()) << k;
        EXPECT_NE(m.profiles[k].profileId, 0u) << k;
    }
    std::set<uint32_t> ids;
    for (int k = 0; k < 4; ++k)
        ids.insert(m.profiles[k].profileId);
    EXPECT_EQ(ids.size(), 4u);
    // "C" stays the current player although its id was redrawn, because the current profile is
    // stored as a slot index.
    EXPECT_EQ(m.currentProfile, 2);
    // One correction is counted for each of the two profiles, although an id and two flags change
    // in each. A third would mean that the free slot's stale id was counted.
    EXPECT_EQ(logCount("Corrected 2 out-of-range values of '"), 1u);
}

TEST_F(ProfileManagerTest, TheGameObjectSavesItsProfilesWhenItGoes) {
    // Made on the heap so that the delete decides when the profiles are written, before `back`
    // reads the file.
    auto* global = new Global;
    global->profiles->addProfile("Kept");
    delete global;
    const ProfileManager back;
    EXPECT_STREQ(back.profiles[0].name, "Kept");
}

// The saved games of the game's current profile, as the game session saves and finds
// them: the flags follow the files, in memory and in the profiles file.
class ProfileSavedGameTest : public ProfileManagerTest {
protected:
    ProfileSavedGameTest() {
        // This game object is built without records, so it gets its ProfileManager here, once the
        // fixture's folder is in place.
        game.profiles = new ProfileManager;
        game.profiles->addProfile("Ada");
        game.profiles->addProfile("Grace"); // slot 1, current
        // With theGlobal set, these profiles count as the game's own, and a saved game also
        // updates the profiles file. A profile of another manager does not do that.
        theGlobal = &game;
    }
    // The destructor body runs before the member `game` is destroyed, so theGlobal is cleared
    // while the object it points to still exists.
    ~ProfileSavedGameTest() override { theGlobal = nullptr; }

    ProfileData& profile() { return game.profiles->getCurrentProfile(); }
    // A writing packet of these ints.
    static std::unique_ptr<Packet> packetOf(std::vector<int32_t> values) {
        auto p = std::make_unique<Packet>();
        // doInt() takes a reference because the same call writes or reads, depending on the
        // packet. The values are therefore taken by copy, as variables it may refer to.
        for (int32_t& v : values)
            p->doInt(v);
        return p;
    }
    static std::vector<int32_t> intsOf(Packet& p, size_t n) {
        // The list starts with -1, so a number that was not read does not pass for a zero from the
        // packet.
        std::vector<int32_t> values(n, -1);
        for (int32_t& v : values)
            p.doInt(v);
        return values;
    }
    // Slot 1's two saved-game flags as the profiles file on disk holds them.
    std::vector<int> flagsOnDisk() {
        // Reads the file directly, without a ProfileManager, which would correct values on
        // loading. The flags of slot 1 are at 8 + 224 + 212 = 444 and the byte after it. If the
        // file cannot be read, the empty list returned matches neither expected pair.
        Bytes b(ProfileManager::RECORD_SIZE);
        if (!root.root->fileManager->loadBlob(ProfileManager::RECORD_SIZE, b.data(), folder(), "TQZ.pro", "3.60int"))
            return {};
        return {int(b[kSlot + kSlotSize + 212]), int(b[kSlot + kSlotSize + 213])};
    }

    Global game{Global::WithoutRecords{}};
};

TEST_F(ProfileSavedGameTest, EachTypeIsWrittenBesideTheProfilesFileAndFoundAgainByType) {
    ProfileData& p = profile();
    // The name is the profiles file's path, then .W or .P, then the profile's id as eight hex
    // digits, so an id of 0x1A2B would end in .W00001a2b. The id and not the slot is used, so the
    // files still fit after a removal has moved the profile.
    const std::string wave = proPath() + format(".W%08x", p.profileId);
    const std::string checkpoint = proPath() + format(".P%08x", p.profileId);
    EXPECT_EQ(p.getSavegameFile(ProfileData::SAVEDGAME_WAVE), wave);
    EXPECT_EQ(p.getSavegameFile(ProfileData::SAVEDGAME_CHECKPOINT), checkpoint);

    ASSERT_TRUE(p.saveSavegamePacket(ProfileData::SAVEDGAME_WAVE, *packetOf({17, 2, 123456})));
    EXPECT_EQ(p.savedGame[ProfileData::SAVEDGAME_WAVE], 1);
    EXPECT_EQ(p.savedGame[ProfileData::SAVEDGAME_CHECKPOINT], 0);
    EXPECT_EQ(flagsOnDisk(), (std::vector<int>{1, 0})); // written again at once
    EXPECT_TRUE(std::filesystem::exists(wave));
    EXPECT_FALSE(std::filesystem::exists(checkpoint));
    // No checkpoint has been saved yet, so asking for one gives null and must not return the wave
    // save.
    EXPECT_EQ(p.loadSavegamePacket(ProfileData::SAVEDGAME_CHECKPOINT), nullptr);

    ASSERT_TRUE(p.saveSavegamePacket(ProfileData::SAVEDGAME_CHECKPOINT, *packetOf({40, 1})));
    EXPECT_EQ(flagsOnDisk(), (std::vector<int>{1, 1}));
    std::unique_ptr<Packet> w = p.loadSavegamePacket(ProfileData::SAVEDGAME_WAVE);
    std::unique_ptr<Packet> c = p.loadSavegamePacket(ProfileData::SAVEDGAME_CHECKPOINT);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(c, nullptr);
    // A packet that was written comes back as a reading one, so the same doInt() calls now take
    // the numbers out.
    EXPECT_FALSE(w->bWriting);
    EXPECT_EQ(intsOf(*w, 3), (std::vector<int32_t>{17, 2, 123456}));
    // Nothing may be left after the three numbers, so the packet has exactly the length that was
    // saved.
    EXPECT_TRUE(w->isExhausted());
    EXPECT_EQ(intsOf(*c, 2), (std::vector<int32_t>{40, 1}));
    EXPECT_TRUE(c->isExhausted());
    // The two successful loads are logged; the earlier request that found nothing is not.
    EXPECT_EQ(logCount("ProfileData::loadSavegamePacket(): Done."), 2u);

    // The other profile has its own id and sees none of them.
    ProfileData& ada = game.profiles->profiles[0];
    // The flag is set by hand with no file behind it. The load fails and takes the flag back, so
    // the game stops offering a save that does not exist.
    ada.savedGame[ProfileData::SAVEDGAME_WAVE] = 1;
    EXPECT_EQ(ada.loadSavegamePacket(ProfileData::SAVEDGAME_WAVE), nullptr);
    EXPECT_EQ(ada.savedGame[ProfileData::SAVEDGAME_WAVE], 0);
}

TEST_F(ProfileSavedGameTest, TheFlagIsSetOnlyWhenTheFileIsComplete) {
    // Saved once first, so there is a profiles file to compare with after the two failures.
    ASSERT_TRUE(game.profiles->save());
    const std::string before = test::slurp(proPath());
    ProfileData& p = profile();

    // Too large for the reader, then a folder standing where the file goes.
    Packet large(Packet::FLAG_DEFAULT, SavedGame::MAX_DATA_SIZE + 16);
    std::vector<uint8_t> bytes(SavedGame::MAX_DATA_SIZE + 1, 7);
    large.doBytes(bytes.data(), int32_t(bytes.size()));
    EXPECT_FALSE(p.saveSavegamePacket(ProfileData::SAVEDGAME_WAVE, large));
    // A folder with the file's name makes the write itself fail, whatever the size of the data.
    std::filesystem::create_directory(p.getSavegameFile(ProfileData::SAVEDGAME_CHECKPOINT));
    EXPECT_FALSE(p.saveSavegamePacket(ProfileData::SAVEDGAME_CHECKPOINT, *packetOf({1})));

    EXPECT_FALSE(p.hasSavedGame());
    // A failed save must leave the profiles file as it was, byte for byte; a flag set too early
    // would show here.
    EXPECT_EQ(test::slurp(proPath()), before);
    EXPECT_EQ(logCount("ProfileData::saveSavegamePacket(): Could not write saved game '"), 1u);
}

TEST_F(ProfileSavedGameTest, AChangedByteDiscardsTheSaveAndClearsItsFlagInTheProfilesFileToo) {
    ProfileData& p = profile();
    ASSERT_TRUE(p.saveSavegamePacket(ProfileData::SAVEDGAME_WAVE, *packetOf({17, 2, 123456})));
    ASSERT_TRUE(p.saveSavegamePacket(ProfileData::SAVEDGAME_CHECKPOINT, *packetOf({40, 1})));
    const std::string file = p.getSavegameFile(ProfileData::SAVEDGAME_WAVE);
    std::string bad = test::slurp(file);
    // One bit in the last byte but one is changed and the length is kept, so the damage can be
    // found only by checking the content.
    bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x10);
    test::spit(file, bad);

    // The caller gets null, not a packet with wrong numbers, and can go on as if there were no
    // saved game.
    EXPECT_EQ(p.loadSavegamePacket(ProfileData::SAVEDGAME_WAVE), nullptr);
    EXPECT_EQ(logCount("ProfileData::loadSavegamePacket(): Corrupted saved game. Discarding."), 1u);
    EXPECT_EQ(p.savedGame[ProfileData::SAVEDGAME_WAVE], 0);
    EXPECT_EQ(flagsOnDisk(), (std::vector<int>{0, 1})); // the checkpoint stays offered
    EXPECT_EQ(test::slurp(file), bad); // replaced only by the next save

    // After a restart the career menu offers only the checkpoint.
    const ProfileManager restarted;
    EXPECT_FALSE(restarted.profiles[1].savedGame[ProfileData::SAVEDGAME_WAVE]);
    EXPECT_TRUE(restarted.profiles[1].savedGame[ProfileData::SAVEDGAME_CHECKPOINT]);
}

TEST_F(ProfileSavedGameTest, AProfileOutsideTheGameWritesNoProfilesFile) {
    ProfileManager other; // e.g. a copy of the record, not the game's
    other.addProfile("Loose");
    ProfileData& loose = other.getCurrentProfile();
    // The saved game itself is written and its flag set in memory, but the profiles file has to
    // wait until `other` is saved.
    ASSERT_TRUE(loose.saveSavegamePacket(ProfileData::SAVEDGAME_WAVE, *packetOf({3})));
    EXPECT_EQ(loose.savedGame[ProfileData::SAVEDGAME_WAVE], 1);
    // Checked while `other` still exists, since destroying it would write the file.
    EXPECT_FALSE(std::filesystem::exists(proPath()));
}

TEST_F(ProfileSavedGameTest, AnyOtherTypeIsFatalBeforeAFlagIsTouched) {
    // Saving and loading both take the file name from getSavegameFile(), so that function is named
    // in the message in either case.
    const std::string fatal = "Should not be here\\.(.|\n)*Function: ProfileData::getSavegameFile\\(\\)";
    // The valid types are 0 and 1, so 2 and -1 are the nearest wrong values on each side. Each
    // call ends its own child process, and the loop goes on.
    for (int type : {2, -1}) {
        EXPECT_EXIT(profile().saveSavegamePacket(type, *packetOf({1})), ::testing::ExitedWithCode(255), fatal)
            << type;
        EXPECT_EXIT(profile().loadSavegamePacket(type), ::testing::ExitedWithCode(255), fatal) << type;
    }
}

} // namespace
