// The player's options and the local high-score table: one fixed 856-byte record,
// kept as the content of "TQZ.hst" in the application data folder (a packed data
// file), read when the game starts and written when it ends. Every byte comes back
// as it was stored, unused ones included; values the program uses as indices,
// divisors or texts are put back in range when the file is read.
#pragma once

#include <cstdint>
#include <string>

#include "qelplat/winsock2.h"

class RecordBytes;

// One row of the high-score table (56 bytes stored).
struct HighScoreEntry {
    static constexpr uint32_t SIZE = 56;
    static constexpr int NAME_SIZE = 16;

    // Set for a game that was not entered into the career; such rows are not shown.
    bool bMarked = false;
    uint8_t zero[15] = {};
    // Zero-terminated; empty in a default row.
    char name[NAME_SIZE] = {};
    int32_t score = 0;
    // The global wave reached, 1 to 121; 121 means every wave was won.
    int32_t waveReached = 1;
    int32_t difficulty = 0;
    uint8_t filler[4] = {};
    // Seconds since 1970 (UTC) when the row was made.
    int64_t time = 0;
};

class GameSettings {
public:
    static constexpr uint32_t RECORD_SIZE = 856;
    static constexpr int HIGH_SCORE_COUNT = 10;
    // The key bindings, one pair (player 1, player 2) per control.
    enum Control { CONTROL_LEFT, CONTROL_RIGHT, CONTROL_UP, CONTROL_DOWN, CONTROL_FIRE, CONTROL_ALTFIRE, CONTROL_COUNT };
    // Input codes index key arrays of this many entries.
    static constexpr int32_t KEY_CODE_COUNT = 312;
    static constexpr int32_t WAVE_COUNT = 121;

    // The defaults, then the stored file when there is a good one.
    GameSettings();
    virtual ~GameSettings();
    GameSettings(const GameSettings&) = default;
    GameSettings& operator=(const GameSettings&) = default;

    // Random bytes everywhere (so unused bytes have their values), then every field's default.
    void setDefaults();
    // Ten rows from 100000 at wave 10 down to 10000 at wave 1, without names.
    void resetHighScores();
    // Enters a finished game: its place 0 to 9 (a score equal to a row's goes below
    // it), or -1 when it is not better than the tenth row. The name is cut to 15 bytes.
    int addHighScore(const char* name, int32_t score, int32_t waveReached, int32_t difficulty, bool countsForCareer);
    // The stored record, when the file is intact; a damaged one is logged, kept as a
    // copy beside it and left on disk for the next save to replace. The run's start
    // time becomes now, and a missing installation number is drawn.
    void load();
    // False (and a log line) when the file could not be written; the old one stays.
    bool save() const;
    // Adds this run's seconds to the total play time, then saves.
    bool saveOnExit();
    static std::string getFileName();

    // The 856 stored bytes, field by field, little-endian.
    void toBytes(uint8_t* out) const;
    // Takes the 856 bytes as they are, then validates them.
    int fromBytes(const uint8_t* in);
    // Puts every value the program uses as an index, divisor or text back in range;
    // the count of values that had to be changed.
    int validate();

    // Seconds since 1970 (UTC); tests set their own clock here.
    static int64_t (*currentTime)();

    // The stored fields in their order; their values are those of setDefaults.
    char gameCode[32] = {};
    char version[16] = {};
    uint8_t reserved48[32] = {};
    // A random number of this installation; nothing reads it.
    uint32_t installationId = {};
    // Two letters, no terminator; "--" for no country.
    char countryCode[2] = {};
    uint8_t filler86[2] = {};
    // Best first.
    HighScoreEntry highScores[HIGH_SCORE_COUNT];
    // 0 low, 1 high.
    int32_t detail = {};
    // 0 320 x 240, 1 640 x 480, 2 800 x 600, 3 1024 x 768.
    int32_t videoMode = {};
    int32_t maxFps = {};
    bool bFullScreen = {};
    bool bBilinearFilter = {};
    bool bVSync = {};
    bool bShowFps = {};
    // 0 11025 Hz, 1 22050 Hz, 2 44100 Hz.
    int32_t soundQuality = {};
    int32_t soundVolume = {}; // 0 to 24
    int32_t musicVolume = {}; // 0 to 24
    bool bInGameMusic = {};
    uint8_t filler677[3] = {};
    int32_t mouseSensitivity = {}; // 0 to 4
    uint8_t reserved684 = {};
    bool bTutorial = {};
    bool bSwapMouseButtons = {};
    // Sent with the master-server registration (16 characters at most).
    char networkNote[32] = {};
    bool bLocationSet = {};
    // As the network test found it; port and address in network byte order.
    sockaddr_in externalAddress = {};
    // 0 dial-up, 1 ISDN, 2 cable or ADSL, 3 T1 or LAN.
    int32_t connectionType = {};
    int32_t maxPlayers = {};
    int32_t networkValue = {};
    int32_t reserved748 = {};
    // A position in the country selector's order, 0 (none) to 240.
    int32_t countryIndex = {};
    // The chosen world-map point as a unit direction.
    float location[3] = {};
    // Input codes, [control][player].
    int32_t keyBindings[CONTROL_COUNT][2] = {};
    int32_t chatKey = {};
    uint8_t filler820[4] = {};
    // Seconds since 1970 (UTC) at the start of this run.
    int64_t startTime = {};
    int32_t totalPlaySeconds = {};
    // Kept at 1 by the profile greeter while the current profile has no name.
    bool bProfilePending = {};
    uint8_t filler837[19] = {};

private:
    // One routine for both directions, so reader and writer cannot drift apart.
    void transfer(RecordBytes& c);
};
