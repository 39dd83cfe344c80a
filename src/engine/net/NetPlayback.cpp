/*
 * Turns a file back into the packets it was made from, or appends packets to one; the constructor
 * used decides which. In playback the header sets the clock offset and the first due time, and
 * next() then hands out one packet at a time, reading the following record's time ahead so that it
 * knows when to act again. In recording the header waits for the first packet or for close(). Both
 * directions share one stream, which is null after a failed open.
 */
#include "engine/net/NetPlayback.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/FileStream.h"
#include "engine/core/Logger.h"
#include "engine/core/Packet.h"
#include "engine/core/Qel.h"
#include "engine/core/WadArchive.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetHost.h"
#include "qelplat/dinput.h"

// The file's numbers are little-endian, as they are in memory here.
static_assert(std::endian::native == std::endian::little);

namespace {

// The high bit of a DirectInput key state means the key is held down. Without an engine or input
// the replay keeps its recorded pace.
bool fastForward() {
    const QelInput* input = theQel ? theQel->input : nullptr;
    return input && (input->keyState[DIK_F11] & 0x80);
}

} // namespace

NetPlayback::NetPlayback(const std::string& fileName_) : fileName(fileName_) {
    stream = new DiskFileStream(fileName, DiskFileStream::READ);
    if (!stream->bOk) {
        QEL_LOG("Could not open replay file '%s'.", fileName.c_str());
        delete stream;
        stream = nullptr;
    }
}

NetPlayback::NetPlayback(const std::string& fileName_, const NetHost* role)
    : recordingRole(role), fileName(fileName_) {
    stream = new DiskFileStream(fileName, DiskFileStream::WRITE);
    if (!stream->bOk) {
        QEL_LOG("Could not open replay file '%s' for recording.", fileName.c_str());
        delete stream;
        stream = nullptr;
        // Nothing can be written, so close() has to report the failure even though it finds no
        // stream.
        closeResult = false;
    }
}

NetPlayback::~NetPlayback() { close(); }

bool NetPlayback::close() {
    if (closed) return closeResult;
    closed = true;
    if (!stream) return closeResult;
    if (isRecording()) {
        // A recording of no message is still a file that plays (and finishes at once).
        if (!bHeaderWritten) writeHeader();
        closeResult = stream->close();
        if (!closeResult) QEL_LOG("Could not save replay file '%s'.", fileName.c_str());
    } else {
        stream->close();
    }
    delete stream;
    stream = nullptr;
    return closeResult;
}

// ---------------------------------------------------------------------------
// Playback

uint32_t NetPlayback::remaining() const { return stream ? stream->size - position : 0; }

bool NetPlayback::readBytes(void* buffer, uint32_t n) {
    // The size test comes first, so a read past the end leaves the stream untouched. position
    // moves only after a full read, which keeps remaining() exact.
    if (n > remaining() || !wad::readExactly(*stream, buffer, n)) return false;
    position += n;
    return true;
}

bool NetPlayback::readTime(double& t) { return readBytes(&t, sizeof t); }

void NetPlayback::refuse(const char* why) {
    QEL_LOG("Replay file '%s' is damaged at byte %u: %s.", fileName.c_str(), position, why);
    bFinished = true;
}

bool NetPlayback::playbackHeader(uint32_t& hostUID) {
    if (!stream || isRecording()) return false;
    char name[NAMESIZE];
    char version[VERSIONSIZE];
    if (!readBytes(name, NAMESIZE) || !readBytes(version, VERSIONSIZE)) {
        QEL_LOG("Replay file '%s' is too short for its header.", fileName.c_str());
        return false;
    }
    // The code and the version must be followed by their zero; the rest of each
    // field does not count.
    const std::string code = getGameCode();
    if (code.size() >= NAMESIZE || std::memcmp(name, code.c_str(), code.size() + 1) != 0 ||
        std::memcmp(version, VERSION, std::strlen(VERSION) + 1) != 0) {
        QEL_LOG("Replay file '%s' is not a replay of this game and version.", fileName.c_str());
        return false;
    }
    uint32_t id = 0;
    if (!readBytes(&id, sizeof id)) {
        QEL_LOG("Replay file '%s' is too short for its header.", fileName.c_str());
        return false;
    }
    // Handed over before the first time is read, so a file with a header and no record still
    // yields its id although the result is false.
    hostUID = id;
    double t0 = 0;
    if (!readTime(t0)) {
        QEL_LOG("Replay file '%s' holds no message.", fileName.c_str());
        return false;
    }
    if (!std::isfinite(t0)) {
        refuse("the time of a record is not a number");
        return false;
    }
    const double now = NetHost::now();
    bFinished = false;
    // Maps recorded times to the current clock: a first record at 12.0 played from 100.0 gives an
    // offset of 88.0, so one recorded at 12.5 falls due at 100.5.
    timeOffset = now - t0;
    nextTime = now;
    return true;
}

Packet* NetPlayback::next() {
    if (!stream || bFinished || isRecording()) return nullptr;
    const double now = NetHost::now();
    if (now < nextTime) return nullptr;
    // A file that ends right after a time holds nothing more, and does not finish.
    if (remaining() == 0) return nullptr;

    uint32_t length = 0;
    if (!readBytes(&length, sizeof length)) {
        refuse("the length of a record is cut short");
        return nullptr;
    }
    // Never more than the file still holds, so a damaged length allocates nothing.
    if (length > remaining() || length > uint32_t(INT32_MAX)) {
        refuse("a record runs past the end of the file");
        return nullptr;
    }
    auto* message = new Packet(Packet::FLAG_DEFAULT, int32_t(length));
    if (!readBytes(message->buffer, length)) {
        delete message;
        refuse("a record could not be read");
        return nullptr;
    }
    // The bytes went straight into the buffer, so the cursor is moved past them by hand before the
    // packet is switched to reading.
    message->cursor = message->buffer + length;
    message->time = nextTime;
    message->rewindToRead();

    double following = 0;
    // The last record has no time after it: playback finishes, yet this packet still goes to the
    // caller.
    if (!readTime(following)) {
        bFinished = true;
        return message;
    }
    if (!std::isfinite(following)) {
        refuse("the time of a record is not a number");
        return message;
    }
    nextTime = following + timeOffset;
    // Skipping the wait also shifts the offset, so later gaps keep their length: at 100.0, with
    // the next record due at 103.0, the offset drops by 3.0, and a record one second after that
    // one is due at 101.0 instead of 104.0.
    if (fastForward()) {
        timeOffset -= nextTime - now;
        nextTime = now;
    }
    return message;
}

// ---------------------------------------------------------------------------
// Recording

void NetPlayback::writeHeader() {
    char name[NAMESIZE] = {};
    char version[VERSIONSIZE] = {};
    const std::string code = getGameCode();
    // At most 31 bytes of the code go into the zeroed field, which leaves room for the terminating
    // zero that playbackHeader compares as well.
    std::memcpy(name, code.c_str(), std::min<size_t>(code.size(), NAMESIZE - 1));
    std::memcpy(version, VERSION, std::strlen(VERSION));
    const uint32_t id = recordingRole->hostUID;
    stream->write(name, NAMESIZE);
    stream->write(version, VERSIONSIZE);
    stream->write(&id, sizeof id);
    bHeaderWritten = true;
}

void NetPlayback::record(const Packet* message) {
    if (!isRecording() || !stream || !stream->bOk || !message) return;
    if (!bHeaderWritten) writeHeader();
    const double t = message->time;
    const int32_t length = std::max(message->getLength(), 0);
    const uint32_t n = uint32_t(length);
    stream->write(&t, sizeof t);
    stream->write(&n, sizeof n);
    if (n > 0) stream->write(message->buffer, n);
}
