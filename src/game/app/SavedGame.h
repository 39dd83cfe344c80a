// The saved games of a profile: the wave progress (type 0) and the star-system
// checkpoint (type 1), one file each beside the profiles file. A file is a 16-byte
// MD5 over a fixed key and the data, then the bytes of the packet the game session
// and the players wrote. The key is no secret, so the digest only catches damage:
// the size is capped, every read is bounds-checked, and the content's own readers
// judge its values before a game starts from them.
//
// The profile keeps the flag that says a file of a type exists and passes it in;
// saving sets it only once the file is complete on disk, and a file that cannot be
// used clears it, so the career menu never offers a game it cannot continue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Packet;

// The readers of a saved game's content (the game controller's part, then the
// player's part), given to the loader so that a save with unusable values is
// discarded before anything is built from it.
class SavedGameContent {
public:
    virtual ~SavedGameContent() = default;
    // Reads the whole content of a saved game of `type` from `packet` (reading, at
    // its start) without acting on it. True when every value can be played from;
    // a packet that failed or still holds bytes afterwards counts as false.
    virtual bool check(int type, Packet& packet) const = 0;
};

class SavedGame {
public:
    enum Type : int { WAVE = 0, CHECKPOINT = 1 };

    // Writer and reader must agree on it; files written with another are corrupted.
    static constexpr uint32_t KEY = 0x7A3C91E5u;
    static constexpr int32_t DIGEST_SIZE = 16;
    // The largest data a save may hold: a packet of the default capacity.
    static constexpr int32_t MAX_DATA_SIZE = 65536;

    // profilesPath + ".W%08x" (type 0) or ".P%08x" (type 1) of the profile's id;
    // any other type is fatal.
    static std::string fileName(const std::string& profilesPath, uint32_t profileId, int type);

    // Writes the packet's bytes (written so far, or all of a reading packet) to the
    // file, replacing it only when every byte is on disk. Then flag = 1 and true;
    // otherwise a log line, false, and the flag and the old file as they were.
    static bool save(const std::string& file, const Packet& packet, uint8_t& flag);

    // With the flag set and the file on disk: the saved packet (reading, cursor at
    // its start), or null with a log line when the file is short,
    // too large, unreadable, corrupted or not accepted by `content` (when given). Null
    // also when the flag is clear (the file is not looked at). A flagged save that
    // gives nothing clears the flag; the file stays until the next save replaces it.
    static std::unique_ptr<Packet> load(const std::string& file, int type, uint8_t& flag,
                                        const SavedGameContent* content = nullptr);

    // The file image of these data bytes: digest, then the bytes.
    static std::vector<uint8_t> image(const uint8_t* data, int32_t n);

    enum class Verdict { Ok, Invalid, Corrupted };
    // The reading packet held in a file image, or null with why it was refused.
    static std::unique_ptr<Packet> unpack(const uint8_t* bytes, size_t n, int type, const SavedGameContent* content,
                                          Verdict* verdict = nullptr);
};
