// The players' profiles: ten named slots, each with its career statistics, medal
// counts, unlocked features and their switches, the chosen difficulty and the state
// of its saved games; the record is the content of "TQZ.pro" in the application data
// folder (a packed data file), read when the game starts and written when it ends.
// `Statistics` is also the counter set of the game session's wave, system and game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Packet;
class RecordBytes;
class SavedGameContent;

// Declares get, set and add of one counter.
#define QEL_STATISTIC(Name, field)                                                                           \
    int32_t get##Name() const {                                                                              \
        return field;                                                                                        \
    }                                                                                                        \
    void set##Name(int32_t v) {                                                                              \
        field = v;                                                                                           \
    }                                                                                                        \
    void add##Name(int32_t v) {                                                                              \
        field = sumClamped(field, v);                                                                        \
    }

class Statistics {
public:
    static constexpr uint32_t SIZE = 96;
    // The score carries into scoreBillions above this; the health sums are halved above it.
    static constexpr int32_t BILLION = 1000000000;

    Statistics() = default;
    // Every counter and the time 0.
    void reset();
    // Adds another set: the score with its carry, the sums, the health sums halved
    // together when they grow too large (their ratio stays), the larger multikill.
    void add(const Statistics& other);

    QEL_STATISTIC(Score, score)
    QEL_STATISTIC(ScoreBillions, scoreBillions)
    QEL_STATISTIC(MissionsFlown, missionsFlown)
    QEL_STATISTIC(MissionsCompleted, missionsCompleted)
    QEL_STATISTIC(WavesFlown, wavesFlown)
    QEL_STATISTIC(ShotsFired, shotsFired)
    QEL_STATISTIC(ShotsImpacted, shotsImpacted)
    QEL_STATISTIC(MissilesUsed, missilesUsed)
    QEL_STATISTIC(LivesLost, livesLost)
    QEL_STATISTIC(PowerupsSpawned, powerupsSpawned)
    QEL_STATISTIC(PowerupsCollected, powerupsCollected)
    QEL_STATISTIC(FoodSpawned, foodSpawned)
    QEL_STATISTIC(FoodCollected, foodCollected)
    QEL_STATISTIC(CoinsSpawned, coinsSpawned)
    QEL_STATISTIC(CoinsCollected, coinsCollected)
    QEL_STATISTIC(EnemiesSpawned, enemiesSpawned)
    QEL_STATISTIC(EnemiesKilled, enemiesKilled)
    QEL_STATISTIC(HealthSpawned, healthSpawned)
    QEL_STATISTIC(DamageDealt, damageDealt)
    QEL_STATISTIC(LargestMultikill, largestMultikill)
    double getFlightTime() const { return flightTime; }
    void setFlightTime(double v) { flightTime = v; }
    void addFlightTime(double v) { flightTime += v; }

    // The stored fields, in their order.
    void transfer(RecordBytes& r);

    // a + b held to the 32-bit range, so counters from a hostile file cannot overflow.
    static int32_t sumClamped(int64_t a, int64_t b);

    int32_t score = 0;
    int32_t scoreBillions = 0;
    int32_t missionsFlown = 0;
    int32_t missionsCompleted = 0;
    int32_t wavesFlown = 0;
    // Seconds of play.
    double flightTime = 0.0;
    int32_t shotsFired = 0;
    int32_t shotsImpacted = 0;
    int32_t missilesUsed = 0;
    int32_t livesLost = 0;
    int32_t powerupsSpawned = 0;
    int32_t powerupsCollected = 0;
    int32_t foodSpawned = 0;
    int32_t foodCollected = 0;
    int32_t coinsSpawned = 0;
    int32_t coinsCollected = 0;
    int32_t enemiesSpawned = 0;
    int32_t enemiesKilled = 0;
    int32_t healthSpawned = 0;
    int32_t damageDealt = 0;
    int32_t largestMultikill = 0;
};

#undef QEL_STATISTIC

// One player's profile. An empty name marks a free slot.
class ProfileData {
public:
    static constexpr uint32_t SIZE = 224;
    static constexpr int NAME_SIZE = 16;
    // In the order of the medals' language keys.
    enum Medal : int {
        MEDAL_WAVE30MULTIKILL,
        MEDAL_WAVE90COINS,
        MEDAL_WAVE90ACCURACY,
        MEDAL_WAVE90FOOD,
        MEDAL_PLANET90KILLRATIO,
        MEDAL_PLANETNODEATHS,
        MEDAL_PLANETNOMISSILES,
        MEDAL_PLANETNOPOWERUPS,
        MEDAL_GAMENOMISSILES,
        MEDAL_GAMENODEATHS,
        MEDAL_WINDIFFICULTY0,
        MEDAL_WINDIFFICULTY1,
        MEDAL_WINDIFFICULTY2,
        MEDAL_COUNT
    };
    enum Unlockable : int {
        UNLOCKABLE_DIFFICULTY2,       // the career menu offers difficulty 2
        UNLOCKABLE_DAMAGEINDICATOR,   // damage numbers over hit enemies
        UNLOCKABLE_POINTSINDICATOR,   // points pop-ups
        UNLOCKABLE_PROGRESSINDICATOR, // the wave progress bar in every wave
        UNLOCKABLE_FORKWEAPON,        // the fork weapon among gift drops
        UNLOCKABLE_ALTERNATIVESUPER,  // mines instead of missiles
        UNLOCKABLE_REDHERRING,        // a red herring as the first food picture
        UNLOCKABLE_COUNT
    };
    enum SavedGameType : int { SAVEDGAME_WAVE, SAVEDGAME_CHECKPOINT, SAVEDGAME_TYPES };

    // A free slot, every field 0 (as the profiles record starts before it is read).
    ProfileData() = default;
    // Empty name, a newly drawn id, and every statistic, medal, unlockable, switch,
    // saved-game flag and cap 0.
    void reset();
    // The wave save's flag only; a won game clears the checkpoint's itself.
    void clearSavedGame();
    // Either saved game exists.
    bool hasSavedGame() const;
    // The player's switch of unlockable i, in a local game only; whether it was
    // earned is not looked at. False for an index that names none.
    bool isUnlockableActive(int i) const;
    bool isFree() const { return name[0] == 0; }

    // This profile's saved-game file of the type, beside the profiles file; any type
    // but 0 and 1 is fatal.
    std::string getSavegameFile(int type) const;
    // Writes the packet as the saved game of the type. Once the file is complete its
    // flag is set and, for a profile of the game's, the profiles file is written again
    // so the flag on disk matches; false (a log line, flag and old file kept) otherwise.
    bool saveSavegamePacket(int type, const Packet& p);
    // The saved game of the type as a reading packet, or null (see SavedGame::load).
    // A flagged save that gives nothing clears the flag, and the profiles file of the
    // game's profiles is written again so it is not offered after a restart.
    std::unique_ptr<Packet> loadSavegamePacket(int type, const SavedGameContent* content = nullptr);

    // The stored fields, in their order.
    void transfer(RecordBytes& r);

    // At most 15 characters and the terminator.
    char name[NAME_SIZE] = {};
    // Names the saved-game files; drawn when the profile is made.
    uint32_t profileId = 0;
    Statistics statistics;
    int32_t medals[MEDAL_COUNT] = {};
    // 0 or 1: unlockable i has been earned.
    uint8_t unlocked[UNLOCKABLE_COUNT] = {};
    // 0 or 1: the player's switch of unlockable i.
    int32_t unlockableOn[UNLOCKABLE_COUNT] = {};
    // 0, 1 or 2.
    int32_t difficulty = 0;
    // 0 or 1: a saved game of the type exists.
    uint8_t savedGame[SAVEDGAME_TYPES] = {};
    // The lives and weapon power level of the last wave save: caps when a save is read.
    int32_t savedLives = 0;
    int32_t savedPowerLevel = 0;
};

class ProfileManager {
public:
    static constexpr uint32_t RECORD_SIZE = 2248;
    static constexpr int PROFILE_COUNT = 10;
    static constexpr int HIGH_SCORE_PLACES = 10;

    // Ten free slots, profile 0 current, then the stored record when there is a good one.
    ProfileManager();
    // Saves, then the slots go.
    virtual ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The stored record, when the file is intact; a damaged one is logged, kept as a
    // copy beside it and left on disk for the next save to replace.
    void load();
    // False (and a log line) when the file could not be written; the old one stays.
    bool save() const;

    // The first free slot gets a new profile of this name (cut to 15 characters) with
    // an id no other profile has, and becomes current. Nothing without a free slot.
    void addProfile(const char* name);
    // The later slots move down one place and the last slot is left free. The
    // current profile stays the same player while it exists; profile 0 otherwise.
    void removeProfile(int index);
    // Slots with a name.
    int countProfiles() const;
    // Logs the change and forgets the last game's high-score place.
    void onCurrentProfileChanged();

    ProfileData& getCurrentProfile() { return profiles[currentProfile]; }

    // The 2248 stored bytes, field by field, little-endian, padding zero.
    void toBytes(uint8_t* out) const;
    // Takes the stored bytes, then puts every used value back in range; the count of
    // values that had to be changed.
    int fromBytes(const uint8_t* in);
    int validate();

    // Place in the high-score table of the last game ended in this run; -1 none.
    int32_t latestHighScorePlace = -1;
    // 0 to 9, a slot with a name unless every slot is free.
    int32_t currentProfile = 0;
    ProfileData profiles[PROFILE_COUNT];

private:
    void transfer(RecordBytes& r);
    // True when a used slot before `upTo`, other than `except`, has this id.
    bool idInUse(uint32_t id, int except, int upTo = PROFILE_COUNT) const;
    // A non-zero id no used slot other than `slot` has.
    void drawUniqueId(int slot);
};

// The profiles' file name: the game code + ".pro".
std::string getProfilesFileName();
// The application data folder + that name.
std::string getProfilesPath();
// The application data folder (ending in "/"), created when missing.
std::string getAppDataFolder();
