#include "game/app/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/CRandom.h"
#include "engine/core/ErrorManager.h"
#include "game/app/Global.h"
#include "game/app/RecordBytes.h"

namespace {

constexpr int32_t kDefaultKeyBindings[GameSettings::CONTROL_COUNT][2] = {
    {203, 30}, // left: Left / A
    {205, 32}, // right: Right / D
    {200, 17}, // up: Up / W
    {208, 45}, // down: Down / X
    {57, 42},  // fire: Space / Left Shift
    {28, 29},  // alternative fire: Return / Left Control
};
constexpr int32_t kCountryCount = 241;
constexpr uint16_t kAddressFamilyInet = 2;

// Keeps the printable bytes of a zero-terminated text in place and terminates it
// inside its field; bytes after the terminator are left alone. True when it changed.
bool cleanText(char* text, int capacity) {
    const void* end = std::memchr(text, 0, size_t(capacity));
    bool changed = end == nullptr;
    if (changed) text[capacity - 1] = 0;
    int kept = 0;
    for (int i = 0; text[i] != 0; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            changed = true;
            continue;
        }
        text[kept++] = text[i];
    }
    if (changed) std::memset(text + kept, 0, std::strlen(text + kept));
    return changed;
}

// Out-of-range values become the nearest bound (clamp) or the default (reset).
bool clampTo(int32_t& value, int32_t low, int32_t high) {
    const int32_t fixed = std::clamp(value, low, high);
    const bool changed = fixed != value;
    value = fixed;
    return changed;
}
bool resetOutside(int32_t& value, int32_t low, int32_t high, int32_t fallback) {
    if (value >= low && value <= high) return false;
    value = fallback;
    return true;
}

} // namespace

int64_t (*GameSettings::currentTime)() = [] { return static_cast<int64_t>(std::time(nullptr)); };

GameSettings::GameSettings() {
    setDefaults();
    load();
}

GameSettings::~GameSettings() = default;

std::string GameSettings::getFileName() { return getGameCode() + ".hst"; }

void GameSettings::transfer(RecordBytes& c) {
    c.doBytes(gameCode, sizeof(gameCode));
    c.doBytes(version, sizeof(version));
    c.doBytes(reserved48, sizeof(reserved48));
    c.doU32(installationId);
    c.doBytes(countryCode, sizeof(countryCode));
    c.doBytes(filler86, sizeof(filler86));
    for (HighScoreEntry& e : highScores) {
        c.doBool(e.bMarked);
        c.doBytes(e.zero, sizeof(e.zero));
        c.doBytes(e.name, sizeof(e.name));
        c.doI32(e.score);
        c.doI32(e.waveReached);
        c.doI32(e.difficulty);
        c.doBytes(e.filler, sizeof(e.filler));
        c.doI64(e.time);
    }
    c.doI32(detail);
    c.doI32(videoMode);
    c.doI32(maxFps);
    c.doBool(bFullScreen);
    c.doBool(bBilinearFilter);
    c.doBool(bVSync);
    c.doBool(bShowFps);
    c.doI32(soundQuality);
    c.doI32(soundVolume);
    c.doI32(musicVolume);
    c.doBool(bInGameMusic);
    c.doBytes(filler677, sizeof(filler677));
    c.doI32(mouseSensitivity);
    c.doU8(reserved684);
    c.doBool(bTutorial);
    c.doBool(bSwapMouseButtons);
    c.doBytes(networkNote, sizeof(networkNote));
    c.doBool(bLocationSet);
    // Port and address are kept in network byte order, so they travel as bytes.
    c.doU16(externalAddress.sin_family);
    c.doBytes(&externalAddress.sin_port, 2);
    c.doBytes(&externalAddress.sin_addr.s_addr, 4);
    c.doBytes(externalAddress.sin_zero, sizeof(externalAddress.sin_zero));
    c.doI32(connectionType);
    c.doI32(maxPlayers);
    c.doI32(networkValue);
    c.doI32(reserved748);
    c.doI32(countryIndex);
    for (float& f : location) c.doF32(f);
    for (auto& pair : keyBindings)
        for (int32_t& key : pair) c.doI32(key);
    c.doI32(chatKey);
    c.doBytes(filler820, sizeof(filler820));
    c.doI64(startTime);
    c.doI32(totalPlaySeconds);
    c.doBool(bProfilePending);
    c.doBytes(filler837, sizeof(filler837));
}

void GameSettings::toBytes(uint8_t* out) const {
    RecordBytes::write(*this, &GameSettings::transfer, out, RECORD_SIZE);
}

int GameSettings::fromBytes(const uint8_t* in) {
    RecordBytes::read(*this, &GameSettings::transfer, in, RECORD_SIZE);
    return validate();
}

int GameSettings::validate() {
    int fixed = 0;
    auto count = [&fixed](bool changed) { fixed += changed ? 1 : 0; };

    const auto printable = [](char ch) { return ch >= 0x20 && ch < 0x7F; };
    if (!printable(countryCode[0]) || !printable(countryCode[1])) {
        std::memcpy(countryCode, "--", 2);
        count(true);
    }
    for (HighScoreEntry& e : highScores) {
        count(cleanText(e.name, HighScoreEntry::NAME_SIZE));
        count(clampTo(e.waveReached, 1, WAVE_COUNT));
        count(clampTo(e.difficulty, 0, 2));
    }
    count(resetOutside(detail, 0, 1, 1));
    count(resetOutside(videoMode, 0, 3, 2));
    // The frame duration is 1 / maxFps.
    count(clampTo(maxFps, 10, 1000));
    count(resetOutside(soundQuality, 0, 2, 1));
    count(clampTo(soundVolume, 0, 24));
    count(clampTo(musicVolume, 0, 24));
    // A negative sensitivity would turn the ship's friction around.
    count(clampTo(mouseSensitivity, 0, 4));
    count(cleanText(networkNote, int(sizeof(networkNote))));
    count(clampTo(connectionType, 0, 3));
    // More than four players would pass the four player colours.
    count(clampTo(maxPlayers, 2, 4));
    count(resetOutside(countryIndex, 0, kCountryCount - 1, 0));
    if (!std::isfinite(location[0]) || !std::isfinite(location[1]) || !std::isfinite(location[2])) {
        location[0] = 0.0f;
        location[1] = 0.0f;
        location[2] = -1.0f;
        count(true);
    }
    // Input codes index the key arrays.
    for (auto& pair : keyBindings)
        for (int32_t& key : pair) count(clampTo(key, 0, KEY_CODE_COUNT - 1));
    count(clampTo(chatKey, 0, KEY_CODE_COUNT - 1));
    count(clampTo(totalPlaySeconds, 0, std::numeric_limits<int32_t>::max()));
    return fixed;
}

void GameSettings::setDefaults() {
    // Every word random first: that is what the unused bytes keep.
    uint8_t noise[RECORD_SIZE];
    for (uint32_t i = 0; i < RECORD_SIZE; i += 4) {
        const uint32_t word = qelRandBits32();
        for (uint32_t j = 0; j < 4; ++j) noise[i + j] = uint8_t(word >> (8 * j));
    }
    RecordBytes::read(*this, &GameSettings::transfer, noise, RECORD_SIZE);

    std::memcpy(gameCode, "TQZ", 4);
    std::memcpy(version, RECORD_VERSION, sizeof(RECORD_VERSION));
    reserved48[0] = 0;
    installationId = 0;
    std::memcpy(countryCode, "--", 2);
    resetHighScores();
    detail = 1;
    videoMode = 2;
    maxFps = 100;
    bFullScreen = true;
    bBilinearFilter = true;
    bVSync = false;
    bShowFps = false;
    soundQuality = 1;
    soundVolume = 24;
    musicVolume = 15;
    bInGameMusic = true;
    mouseSensitivity = 2;
    reserved684 = 0;
    bTutorial = true;
    bSwapMouseButtons = false;
    networkNote[0] = 0;
    bLocationSet = false;
    externalAddress = {};
    externalAddress.sin_family = kAddressFamilyInet;
    connectionType = 0;
    maxPlayers = 2;
    networkValue = 2;
    reserved748 = 0;
    countryIndex = 0;
    location[0] = 0.0f;
    location[1] = 0.0f;
    location[2] = -1.0f;
    std::memcpy(keyBindings, kDefaultKeyBindings, sizeof(keyBindings));
    chatKey = 20; // T
    startTime = currentTime();
    totalPlaySeconds = 0;
    bProfilePending = true;
}

void GameSettings::resetHighScores() {
    const int64_t now = currentTime();
    for (int k = 0; k < HIGH_SCORE_COUNT; ++k) {
        HighScoreEntry& e = highScores[k];
        e.bMarked = false;
        std::memset(e.zero, 0, sizeof(e.zero));
        e.name[0] = 0;
        e.difficulty = 0;
        e.score = 100000 - 10000 * k;
        e.waveReached = 10 - k;
        e.time = now;
    }
}

int GameSettings::addHighScore(const char* name, int32_t score, int32_t waveReached, int32_t difficulty,
                               bool countsForCareer) {
    int place = 0;
    while (place < HIGH_SCORE_COUNT && highScores[place].score >= score) ++place;
    if (place == HIGH_SCORE_COUNT) return -1;
    for (int k = HIGH_SCORE_COUNT - 1; k > place; --k) highScores[k] = highScores[k - 1];

    HighScoreEntry& e = highScores[place];
    e.bMarked = !countsForCareer;
    std::memset(e.zero, 0, sizeof(e.zero));
    // The caller's name is cut to the field, always terminated.
    std::memset(e.name, 0, sizeof(e.name));
    if (name) std::memcpy(e.name, name, strnlen(name, sizeof(e.name) - 1));
    e.score = score;
    e.waveReached = waveReached;
    e.difficulty = difficulty;
    e.time = currentTime();
    return place;
}

void GameSettings::load() {
    uint8_t bytes[RECORD_SIZE];
    loadRecordFile(getFileName(), bytes, RECORD_SIZE, [this](const uint8_t* in) { return fromBytes(in); },
                   QEL_FUNC);
    // A start in the future (the clock went back since the earlier run) stays, so that
    // run adds no play time; the span is taken in 64 bits, so even a far-future start
    // from a damaged file only stops the count and never wraps into a huge one.
    startTime = std::max(startTime, currentTime());
    while (installationId == 0) installationId = qelRandBits32();
}

bool GameSettings::save() const {
    uint8_t bytes[RECORD_SIZE];
    toBytes(bytes);
    return saveRecordFile(getFileName(), bytes, RECORD_SIZE);
}

bool GameSettings::saveOnExit() {
    // A clock set back during the run gives no seconds rather than negative ones.
    const int64_t elapsed = currentTime() - startTime;
    if (elapsed > 0) {
        const int64_t total = int64_t(totalPlaySeconds) + elapsed;
        totalPlaySeconds = int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    }
    return save();
}
