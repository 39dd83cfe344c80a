// The game's own files from outside: the first byte picks the reader, the rest is
// its input. 0: settings and high scores, 1: profiles, 2: saved games.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/FileManager.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "game/app/GameSettings.h"
#include "game/app/ProfileManager.h"
#include "game/app/SavedGame.h"

namespace {

constexpr size_t INPUT_LIMIT = 1 << 17;

// Reads a controller-like part and the player's ints the way the game's readers
// do; the container must refuse what it leaves unread or reads past.
class ReadEverything : public SavedGameContent {
public:
    bool check(int type, Packet& packet) const override {
        int32_t value = 0;
        bool flag = false;
        for (int i = 0; i < 4; ++i) packet.doInt(value);
        packet.doBool(flag);
        const int playerInts = type == SavedGame::WAVE ? 8 : 2;
        for (int i = 0; i < playerInts; ++i) packet.doInt(value);
        return true;
    }
};

// Second byte: bit 0 gives the rest a matching digest (so the content is reached),
// bit 1 adds the content reader, bit 2 picks the type.
void savedGame(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const uint8_t mode = data[0];
    const int type = (mode & 4) ? SavedGame::CHECKPOINT : SavedGame::WAVE;
    std::vector<uint8_t> file;
    if (mode & 1)
        file = SavedGame::image(data + 1, int32_t(size - 1));
    else
        file.assign(data + 1, data + size);
    const ReadEverything reader;
    const SavedGameContent* content = (mode & 2) ? &reader : nullptr;

    SavedGame::Verdict verdict = SavedGame::Verdict::Ok;
    std::unique_ptr<Packet> packet = SavedGame::unpack(file.data(), file.size(), type, content, &verdict);
    if (!packet) {
        if (verdict == SavedGame::Verdict::Ok) __builtin_trap();
        // A right digest over data within the limit is refused only by its content.
        if ((mode & 1) && !content && file.size() - SavedGame::DIGEST_SIZE <= size_t(SavedGame::MAX_DATA_SIZE))
            __builtin_trap();
        return;
    }
    if (verdict != SavedGame::Verdict::Ok || packet->bWriting || packet->cursor != packet->buffer ||
        packet->isFailed())
        __builtin_trap();
    const size_t n = file.size() - SavedGame::DIGEST_SIZE;
    if (size_t(packet->size) != n || (n > 0 && std::memcmp(packet->buffer, file.data() + 16, n) != 0))
        __builtin_trap();
    if (SavedGame::image(packet->buffer, packet->size) != file) __builtin_trap();
}

// A bare root with a file manager over an empty private data folder, for the
// records whose constructors read their file: made once, removed at exit.
class RecordRoot {
public:
    RecordRoot() {
        char folder[] = "/tmp/fuzz-gamefiles-XXXXXX";
        if (!mkdtemp(folder)) __builtin_trap();
        dir = folder;
        setenv("U3_APP_DATA_PATH", folder, 1);
        root = new Qel(Qel::Bare{});
        root->fileManager = new FileManager;
    }
    ~RecordRoot() {
        delete root->fileManager;
        root->fileManager = nullptr;
        delete root;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    Qel* root = nullptr;
};

// The one root of the process, shared by every reader that needs one.
RecordRoot& recordRoot() {
    static RecordRoot root;
    return root;
}

bool inRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The rest is the settings record as the file holds it (cut or zero-padded to its
// size). What it reads must be in range and read again unchanged, and the table
// must still take games.
void settingsRecord(const uint8_t* data, size_t size) {
    recordRoot();
    static const GameSettings base;
    uint8_t record[GameSettings::RECORD_SIZE] = {};
    std::memcpy(record, data, std::min<size_t>(size, sizeof(record)));

    GameSettings s = base;
    s.fromBytes(record);
    bool ok = inRange(s.detail, 0, 1) && inRange(s.videoMode, 0, 3) && inRange(s.maxFps, 10, 1000) &&
              inRange(s.soundQuality, 0, 2) && inRange(s.soundVolume, 0, 24) && inRange(s.musicVolume, 0, 24) &&
              inRange(s.mouseSensitivity, 0, 4) && inRange(s.chatKey, 0, GameSettings::KEY_CODE_COUNT - 1) &&
              inRange(s.maxPlayers, 2, 4) && inRange(s.countryIndex, 0, 240) && s.totalPlaySeconds >= 0 &&
              std::memchr(s.networkNote, 0, sizeof(s.networkNote)) != nullptr;
    for (const auto& pair : s.keyBindings)
        for (int32_t key : pair) ok = ok && inRange(key, 0, GameSettings::KEY_CODE_COUNT - 1);
    for (const HighScoreEntry& e : s.highScores) {
        ok = ok && inRange(e.waveReached, 1, GameSettings::WAVE_COUNT) && inRange(e.difficulty, 0, 2) &&
             std::memchr(e.name, 0, sizeof(e.name)) != nullptr;
        for (const char* c = e.name; *c; ++c) ok = ok && static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F;
    }
    if (!ok) __builtin_trap();

    uint8_t once[GameSettings::RECORD_SIZE];
    s.toBytes(once);
    GameSettings again = base;
    if (again.fromBytes(once) != 0) __builtin_trap();
    uint8_t twice[GameSettings::RECORD_SIZE];
    again.toBytes(twice);
    if (std::memcmp(once, twice, sizeof(once)) != 0) __builtin_trap();

    int32_t score = 0;
    std::memcpy(&score, record + 120, 4);
    const int place = s.addHighScore(reinterpret_cast<const char*>(record + 104), score, 1, 0, true);
    if (!inRange(place, -1, GameSettings::HIGH_SCORE_COUNT - 1)) __builtin_trap();
    if (place >= 0 && (s.highScores[place].score != score || std::strlen(s.highScores[place].name) > 15))
        __builtin_trap();
}

// Every value the game uses from the profiles is in range and each used slot has an
// id of its own.
bool profilesInRange(const ProfileManager& m) {
    bool ok = inRange(m.currentProfile, 0, ProfileManager::PROFILE_COUNT - 1) &&
              inRange(m.latestHighScorePlace, -1, ProfileManager::HIGH_SCORE_PLACES - 1);
    std::set<uint32_t> ids;
    for (const ProfileData& p : m.profiles) {
        ok = ok && std::memchr(p.name, 0, sizeof(p.name)) != nullptr && inRange(p.difficulty, 0, 2) &&
             p.savedLives >= 0 && p.savedPowerLevel >= 0 && std::isfinite(p.statistics.flightTime) &&
             p.statistics.flightTime >= 0;
        for (const char* c = p.name; *c; ++c) ok = ok && static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F;
        for (uint8_t u : p.unlocked) ok = ok && u <= 1;
        for (int32_t on : p.unlockableOn) ok = ok && inRange(on, 0, 1);
        for (uint8_t s : p.savedGame) ok = ok && s <= 1;
        if (!p.isFree()) ok = ok && p.profileId != 0 && ids.insert(p.profileId).second;
    }
    return ok;
}

// The rest is the profiles record as the file holds it (cut or zero-padded to its
// size), then one operation per byte: remove (bit 7 set) or add a profile. What is
// read must be in range and read again unchanged, and stay so through the operations.
void profilesRecord(const uint8_t* data, size_t size) {
    recordRoot();
    static ProfileManager* const manager = new ProfileManager; // never saved
    ProfileManager& m = *manager;
    qelSrand(0);
    uint8_t record[ProfileManager::RECORD_SIZE] = {};
    std::memcpy(record, data, std::min<size_t>(size, sizeof(record)));

    m.fromBytes(record);
    if (!profilesInRange(m)) __builtin_trap();
    if (m.profiles[m.currentProfile].isFree() && m.currentProfile != 0) __builtin_trap();
    uint8_t once[ProfileManager::RECORD_SIZE];
    m.toBytes(once);
    if (m.fromBytes(once) != 0) __builtin_trap();
    uint8_t twice[ProfileManager::RECORD_SIZE];
    m.toBytes(twice);
    if (std::memcmp(once, twice, sizeof(once)) != 0) __builtin_trap();

    // The sums of two careers stay defined whatever the counters hold.
    Statistics career = m.profiles[0].statistics;
    career.add(m.profiles[1].statistics);

    for (size_t k = sizeof(record); k < size; ++k) {
        const int before = m.countProfiles();
        const uint8_t op = data[k];
        if (op & 0x80) {
            const int index = op % 12 - 1;
            const bool used = inRange(index, 0, ProfileManager::PROFILE_COUNT - 1) && !m.profiles[index].isFree();
            m.removeProfile(index);
            if (m.countProfiles() != before - (used ? 1 : 0)) __builtin_trap();
        } else {
            const char name[] = {char('A' + op % 26), char(op), 0};
            m.addProfile(name);
            if (m.countProfiles() != std::min(before + 1, ProfileManager::PROFILE_COUNT)) __builtin_trap();
        }
        if (!profilesInRange(m)) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > INPUT_LIMIT) return 0;
    switch (data[0]) {
    case 0:
        settingsRecord(data + 1, size - 1);
        break;
    case 1:
        profilesRecord(data + 1, size - 1);
        break;
    case 2:
        savedGame(data + 1, size - 1);
        break;
    default:
        break;
    }
    return 0;
}
