/*
 * Stores a saved game as a keyed MD5 digest followed by the packet's data, and reads it back only
 * when both agree. Saving builds that image, writes it and then sets the caller's flag; loading
 * goes from flag to file, size, digest and optional content check before it hands out a packet
 * ready for reading. The flag belongs to the caller, is changed here in memory only, and has to be
 * stored by the caller.
 */
#include "game/app/SavedGame.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/FileStream.h"
#include "engine/core/Packet.h"
#include "engine/core/Util.h"
#include "engine/core/WadArchive.h"

namespace {

// The log lines and the fatal error belong to the profile's operations.
constexpr const char* LOAD_FUNCTION = "ProfileData::loadSavegamePacket";
constexpr const char* SAVE_FUNCTION = "ProfileData::saveSavegamePacket";

// A packet reading the n bytes, cursor at the start, bit state cleared.
std::unique_ptr<Packet> readingPacket(const uint8_t* data, int32_t n) {
    // The packet is filled first and then rewound; with n of 0 the copy is skipped and an empty
    // packet results.
    auto packet = std::make_unique<Packet>(Packet::FLAG_DEFAULT, n);
    if (n > 0) packet->doBytes(const_cast<uint8_t*>(data), n);
    packet->rewindToRead();
    return packet;
}

// Approval by the check is not enough: the probe must also be free of read errors and fully used
// up, so data with bytes left over is refused.
bool contentAccepted(const SavedGameContent& content, int type, const uint8_t* data, int32_t n) {
    std::unique_ptr<Packet> probe = readingPacket(data, n);
    const bool accepted = content.check(type, *probe);
    return accepted && !probe->isFailed() && probe->isExhausted();
}

} // namespace

std::string SavedGame::fileName(const std::string& profilesPath, uint32_t profileId, int type) {
    switch (type) {
    case WAVE:
        // The id is padded to eight hex digits: id 42 gives the profiles path plus ".W0000002a".
        return format("%s.W%08x", profilesPath.c_str(), profileId);
    case CHECKPOINT:
        return format("%s.P%08x", profilesPath.c_str(), profileId);
    default:
        qelErrorAt("ProfileData::getSavegameFile", "ProfileData", 65, "Should not be here.");
    }
}

std::vector<uint8_t> SavedGame::image(const uint8_t* data, int32_t n) {
    if (n < 0) n = 0;
    const Digest16 digest = md5WithKey(data, n, KEY);
    std::vector<uint8_t> bytes(size_t(DIGEST_SIZE) + size_t(n));
    std::memcpy(bytes.data(), digest.bytes, DIGEST_SIZE);
    if (n > 0) std::memcpy(bytes.data() + DIGEST_SIZE, data, size_t(n));
    return bytes;
}

bool SavedGame::save(const std::string& file, const Packet& packet, uint8_t& flag) {
    const int32_t n = packet.getLength();
    // Never write what the reader would refuse.
    if (n < 0 || n > MAX_DATA_SIZE) {
        qelLogLine(SAVE_FUNCTION, format("Saved game of %d bytes is too large; '%s' not written.", int(n), file.c_str()));
        return false;
    }
    const std::vector<uint8_t> bytes = image(packet.buffer, n);
    DiskFileStream out(file, DiskFileStream::WRITE);
    if (out.bOk) out.write(bytes.data(), uint32_t(bytes.size()));
    // The result of close() alone decides success, so the flag keeps its value until the file is
    // complete.
    if (!out.close()) {
        qelLogLine(SAVE_FUNCTION, format("Could not write saved game '%s'.", file.c_str()));
        return false;
    }
    flag = 1;
    return true;
}

std::unique_ptr<Packet> SavedGame::unpack(const uint8_t* bytes, size_t n, int type, const SavedGameContent* content,
                                          Verdict* verdict) {
    Verdict dummy;
    Verdict& why = verdict ? *verdict : dummy;
    // Set ahead of the tests, so a refusal for size or content reports Invalid; only a digest
    // mismatch changes it to Corrupted.
    why = Verdict::Invalid;
    // The lower bound comes first because n is unsigned: a shorter input would make the
    // subtraction wrap to a huge value. Exactly DIGEST_SIZE bytes passes as an empty saved game.
    if (!bytes || n < size_t(DIGEST_SIZE) || n - DIGEST_SIZE > size_t(MAX_DATA_SIZE)) return nullptr;
    const uint8_t* data = bytes + DIGEST_SIZE;
    const int32_t length = int32_t(n - DIGEST_SIZE);

    Digest16 stored;
    std::memcpy(stored.bytes, bytes, DIGEST_SIZE);
    if (!digestEquals(stored, md5WithKey(data, length, KEY))) {
        why = Verdict::Corrupted;
        return nullptr;
    }
    // The content is judged on a copy, so the packet handed out is untouched.
    if (content && !contentAccepted(*content, type, data, length)) return nullptr;
    why = Verdict::Ok;
    return readingPacket(data, length);
}

std::unique_ptr<Packet> SavedGame::load(const std::string& file, int type, uint8_t& flag,
                                        const SavedGameContent* content) {
    // Without the flag the file is not looked for, even if one is on disk.
    if (!flag) return nullptr;
    // A flag whose file is gone would keep offering a game that cannot continue.
    if (!fileExists(file)) {
        flag = 0;
        return nullptr;
    }
    qelLogLine(LOAD_FUNCTION, "Found saved game. Loading...");

    // Stays Invalid when opening, the size test or the read fails, since unpack is then never
    // called.
    Verdict why = Verdict::Invalid;
    std::unique_ptr<Packet> packet;
    {
        DiskFileStream in(file, DiskFileStream::READ);
        // The size is checked before anything is allocated.
        if (in.bOk && in.size >= uint32_t(DIGEST_SIZE) && in.size - DIGEST_SIZE <= uint32_t(MAX_DATA_SIZE)) {
            std::vector<uint8_t> bytes(in.size);
            if (wad::readExactly(in, bytes.data(), bytes.size()))
                packet = unpack(bytes.data(), bytes.size(), type, content, &why);
        }
    }
    if (!packet) {
        qelLogLine(LOAD_FUNCTION, why == Verdict::Corrupted ? "Corrupted saved game. Discarding."
                                                            : "Invalid saved game. Discarding.");
        // Discarding clears the flag and leaves the file; later loads stop at the first test until
        // a save sets the flag again.
        flag = 0;
        return nullptr;
    }
    qelLogLine(LOAD_FUNCTION, "Done.");
    return packet;
}
