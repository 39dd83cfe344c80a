#include "game/app/ProfileManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/RecordBytes.h"
#include "game/app/SavedGame.h"

namespace {

// Copies a text into a name field: cut to the field, terminated, control bytes left
// out (a 0x1F would start a glyph code in the fonts).
void setName(char (&field)[ProfileData::NAME_SIZE], const char* text) {
    std::memset(field, 0, sizeof(field));
    int kept = 0;
    for (const char* c = text ? text : ""; *c && kept < ProfileData::NAME_SIZE - 1; ++c) {
        const auto ch = static_cast<unsigned char>(*c);
        if (ch >= 0x20 && ch != 0x7F)
            field[kept++] = *c;
    }
}

// Flags are 0 or 1; anything else counts as set. True when it changed.
template <class T> bool normaliseFlag(T& flag) {
    if (flag == 0 || flag == 1)
        return false;
    flag = 1;
    return true;
}

bool atLeastZero(int32_t& value) {
    if (value >= 0)
        return false;
    value = 0;
    return true;
}

// Writes the game's profiles file again when the profile is one of the game's, so
// its saved-game flags on disk follow the files.
void saveProfilesOf(const ProfileData& profile) {
    const ProfileManager* manager = theGlobal ? theGlobal->profiles : nullptr;
    if (!manager)
        return;
    for (const ProfileData& p : manager->profiles)
        if (&p == &profile) {
            manager->save();
            return;
        }
}

} // namespace

// ---------------------------------------------------------------------------
// Statistics

int32_t Statistics::sumClamped(int64_t a, int64_t b) {
    return int32_t(
        std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void Statistics::reset() {
    *this = Statistics();
}

void Statistics::add(const Statistics& other) {
    // The carry happens once: a single game never scores a thousand million.
    int64_t sum = int64_t(score) + other.score;
    int64_t billions = int64_t(scoreBillions) + other.scoreBillions;
    if (sum > BILLION) {
        sum -= BILLION;
        billions += 1;
    }
    score = sumClamped(sum, 0);
    scoreBillions = sumClamped(billions, 0);

    static constexpr int32_t Statistics::*kSummed[] = {
        &Statistics::missionsFlown,  &Statistics::missionsCompleted, &Statistics::wavesFlown,
        &Statistics::shotsFired,     &Statistics::shotsImpacted,     &Statistics::missilesUsed,
        &Statistics::livesLost,      &Statistics::powerupsSpawned,   &Statistics::powerupsCollected,
        &Statistics::foodSpawned,    &Statistics::foodCollected,     &Statistics::coinsSpawned,
        &Statistics::coinsCollected, &Statistics::enemiesSpawned,    &Statistics::enemiesKilled};
    for (int32_t Statistics::*counter : kSummed)
        this->*counter = sumClamped(this->*counter, other.*counter);
    flightTime += other.flightTime;

    // Halving both keeps the ratio the progress indicator shows.
    int64_t health = int64_t(healthSpawned) + other.healthSpawned;
    int64_t damage = int64_t(damageDealt) + other.damageDealt;
    if (health > BILLION) {
        health /= 2;
        damage /= 2;
    }
    healthSpawned = sumClamped(health, 0);
    damageDealt = sumClamped(damage, 0);

    largestMultikill = std::max(largestMultikill, other.largestMultikill);
}

void Statistics::transfer(RecordBytes& r) {
    r.doI32(score);
    r.doI32(scoreBillions);
    r.doI32(missionsFlown);
    r.doI32(missionsCompleted);
    r.doI32(wavesFlown);
    r.padTo(8);
    r.doF64(flightTime);
    for (int32_t* counter :
         {&shotsFired, &shotsImpacted, &missilesUsed, &livesLost, &powerupsSpawned, &powerupsCollected,
          &foodSpawned, &foodCollected, &coinsSpawned, &coinsCollected, &enemiesSpawned, &enemiesKilled,
          &healthSpawned, &damageDealt, &largestMultikill})
        r.doI32(*counter);
    r.padTo(8);
}

// ---------------------------------------------------------------------------
// ProfileData

void ProfileData::reset() {
    // Everything else starts from 0; the id is the one draw.
    *this = ProfileData();
    profileId = qelRandBits32();
}

void ProfileData::clearSavedGame() {
    savedGame[SAVEDGAME_WAVE] = 0;
}

bool ProfileData::hasSavedGame() const {
    return savedGame[SAVEDGAME_WAVE] != 0 || savedGame[SAVEDGAME_CHECKPOINT] != 0;
}

bool ProfileData::isUnlockableActive(int i) const {
    if (i < 0 || i >= UNLOCKABLE_COUNT)
        return false;
    return THEROLE && THEROLE->gameType == NetRole::GAME_LOCAL && unlockableOn[i] != 0;
}

std::string ProfileData::getSavegameFile(int type) const {
    return SavedGame::fileName(getProfilesPath(), profileId, type);
}

bool ProfileData::saveSavegamePacket(int type, const Packet& p) {
    // The name first: a bad type stops at its fatal error before a flag is touched.
    const std::string f = getSavegameFile(type);
    if (!SavedGame::save(f, p, savedGame[type]))
        return false;
    saveProfilesOf(*this);
    return true;
}

std::unique_ptr<Packet> ProfileData::loadSavegamePacket(int type, const SavedGameContent* content) {
    const std::string f = getSavegameFile(type);
    const bool flagged = savedGame[type] != 0;
    std::unique_ptr<Packet> packet = SavedGame::load(f, type, savedGame[type], content);
    if (flagged && savedGame[type] == 0)
        saveProfilesOf(*this);
    return packet;
}

void ProfileData::transfer(RecordBytes& r) {
    r.doBytes(name, sizeof(name));
    r.doU32(profileId);
    r.padTo(8);
    statistics.transfer(r);
    for (int32_t& m : medals)
        r.doI32(m);
    for (uint8_t& u : unlocked)
        r.doU8(u);
    r.padTo(4);
    for (int32_t& on : unlockableOn)
        r.doI32(on);
    r.doI32(difficulty);
    for (uint8_t& s : savedGame)
        r.doU8(s);
    r.padTo(4);
    r.doI32(savedLives);
    r.doI32(savedPowerLevel);
    r.padTo(8);
}

// ---------------------------------------------------------------------------
// ProfileManager

ProfileManager::ProfileManager() {
    // Each slot draws its id first, then the whole record starts from zero, so the
    // generator stands where the rest of the start-up expects it.
    for (ProfileData& p : profiles)
        p.reset();
    for (ProfileData& p : profiles)
        p = ProfileData();
    currentProfile = 0;
    latestHighScorePlace = -1;
    load();
    onCurrentProfileChanged();
}

ProfileManager::~ProfileManager() {
    save();
}

void ProfileManager::transfer(RecordBytes& r) {
    r.doI32(latestHighScorePlace);
    r.doI32(currentProfile);
    for (ProfileData& p : profiles)
        p.transfer(r);
}

void ProfileManager::toBytes(uint8_t* out) const {
    RecordBytes::write(*this, &ProfileManager::transfer, out, RECORD_SIZE);
}

int ProfileManager::fromBytes(const uint8_t* in) {
    RecordBytes::read(*this, &ProfileManager::transfer, in, RECORD_SIZE);
    return validate();
}

int ProfileManager::validate() {
    int fixed = 0;
    auto count = [&fixed](bool changed) { fixed += changed ? 1 : 0; };

    for (int i = 0; i < PROFILE_COUNT; ++i) {
        ProfileData& p = profiles[i];
        // A name without its terminator or with control bytes is cleaned.
        char raw[ProfileData::NAME_SIZE + 1] = {};
        std::memcpy(raw, p.name, sizeof(p.name));
        char clean[ProfileData::NAME_SIZE];
        setName(clean, raw);
        if (std::strcmp(clean, raw) != 0) {
            std::memcpy(p.name, clean, sizeof(clean));
            count(true);
        }
        // The tables indexed by difficulty have three entries.
        const int32_t difficulty = std::clamp(p.difficulty, 0, 2);
        count(difficulty != p.difficulty);
        p.difficulty = difficulty;
        for (uint8_t& u : p.unlocked)
            count(normaliseFlag(u));
        for (int32_t& on : p.unlockableOn)
            count(normaliseFlag(on));
        for (uint8_t& s : p.savedGame)
            count(normaliseFlag(s));
        count(atLeastZero(p.savedLives));
        count(atLeastZero(p.savedPowerLevel));
        if (!std::isfinite(p.statistics.flightTime) || p.statistics.flightTime < 0) {
            p.statistics.flightTime = 0;
            count(true);
        }
        // Two profiles of one id would share their saved-game files; the saves then
        // belong to the first, and this one starts without any.
        if (!p.isFree() && (p.profileId == 0 || idInUse(p.profileId, i, i))) {
            drawUniqueId(i);
            std::fill(std::begin(p.savedGame), std::end(p.savedGame), uint8_t(0));
            count(true);
        }
    }
    if (currentProfile < 0 || currentProfile >= PROFILE_COUNT || profiles[currentProfile].isFree()) {
        count(currentProfile != 0);
        currentProfile = 0;
    }
    if (latestHighScorePlace < -1 || latestHighScorePlace >= HIGH_SCORE_PLACES) {
        latestHighScorePlace = -1;
        count(true);
    }
    return fixed;
}

bool ProfileManager::idInUse(uint32_t id, int except, int upTo) const {
    for (int k = 0; k < upTo; ++k)
        if (k != except && !profiles[k].isFree() && profiles[k].profileId == id)
            return true;
    return false;
}

void ProfileManager::drawUniqueId(int slot) {
    uint32_t& id = profiles[slot].profileId;
    do
        id = qelRandBits32();
    while (id == 0 || idInUse(id, slot));
}

void ProfileManager::load() {
    uint8_t bytes[RECORD_SIZE];
    loadRecordFile(getProfilesFileName(), bytes, RECORD_SIZE,
                   [this](const uint8_t* in) { return fromBytes(in); }, QEL_FUNC);
}

bool ProfileManager::save() const {
    uint8_t bytes[RECORD_SIZE];
    toBytes(bytes);
    return saveRecordFile(getProfilesFileName(), bytes, RECORD_SIZE);
}

void ProfileManager::addProfile(const char* name) {
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        ProfileData& p = profiles[i];
        if (!p.isFree())
            continue;
        p.reset();
        setName(p.name, name);
        if (p.profileId == 0 || idInUse(p.profileId, i))
            drawUniqueId(i);
        currentProfile = i;
        onCurrentProfileChanged();
        return;
    }
}

void ProfileManager::removeProfile(int index) {
    if (index < 0 || index >= PROFILE_COUNT)
        return;
    for (int k = index; k + 1 < PROFILE_COUNT; ++k)
        profiles[k] = profiles[k + 1];
    // Left as it was, the last slot would be a second copy of the profile before it,
    // with the same id and so the same saved games.
    profiles[PROFILE_COUNT - 1] = ProfileData();
    // A later current profile moved down with the others.
    if (index < currentProfile)
        --currentProfile;
    else if (index == currentProfile && profiles[currentProfile].isFree())
        currentProfile = 0;
}

int ProfileManager::countProfiles() const {
    return int(std::count_if(std::begin(profiles), std::end(profiles),
                             [](const ProfileData& p) { return !p.isFree(); }));
}

void ProfileManager::onCurrentProfileChanged() {
    QEL_LOG("Changing profile to '%s'...", profiles[currentProfile].name);
    latestHighScorePlace = -1;
}

// ---------------------------------------------------------------------------
// File names

std::string getProfilesFileName() {
    return getGameCode() + ".pro";
}

std::string getProfilesPath() {
    return getAppDataFolder() + getProfilesFileName();
}

std::string getAppDataFolder() {
    return applicationDataFolder(true);
}
