// A replay file: the messages a role processed, each with the time it arrived, so
// that a role can later process the same messages at the same pace without any
// network. One object either plays a file back or records one.
//
// The file, little-endian: 32 bytes holding the product code and its zero, 16 bytes
// holding the version text and its zero, the recording role's 4-byte hostUID, then
// to the end of the file one record per message: its time (8-byte IEEE double), its
// length n (unsigned 32-bit) and its n bytes.
//
// A file read back is untrusted: a foreign or cut header plays nothing, a record is
// never longer than what is left of the file, and a damaged record ends the playback
// with a log line. Nothing here stops the program.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/QelBase.h"

class DiskFileStream;
class NetHost;
class Packet;

class NetPlayback : public QelBase {
public:
    static constexpr uint32_t NAMESIZE = 32;
    static constexpr uint32_t VERSIONSIZE = 16;
    static constexpr const char* VERSION = "3.60int";
    // Name, version and host id.
    static constexpr uint32_t HEADERSIZE = NAMESIZE + VERSIONSIZE + 4;
    // Time and length in front of a record's bytes.
    static constexpr uint32_t RECORDHEADSIZE = 8 + 4;

    // Playback: opens the file for reading; without it the stream stays null.
    // Finished until playbackHeader has read a good header.
    explicit NetPlayback(const std::string& fileName);
    // Recording: opens the file for writing (a temporary file that replaces the target
    // when the recording closes). The header carries `role`'s hostUID as it is when
    // the first message is recorded (a client has its id only once it is accepted).
    NetPlayback(const std::string& fileName, const NetHost* role);
    // Closes the stream; a recording that could not be saved is logged.
    ~NetPlayback() override;
    NetPlayback(const NetPlayback&) = delete;
    NetPlayback& operator=(const NetPlayback&) = delete;

    // Reads the header and the first record's time, which is due at once. The
    // recorded host id goes to `hostUID` when it could be read; a foreign product
    // code or version plays nothing. True when the playback can start.
    bool playbackHeader(uint32_t& hostUID);
    // The next record when it is due, as a new reading packet the caller deletes, or
    // null. At most one per call.
    Packet* next();
    // Appends the message (time, written length, bytes) to the recording.
    void record(const Packet* message);
    // Ends a recording: true only when the whole file reached the disk. Later calls
    // give the first result.
    bool close();

    bool bFinished = true;
    DiskFileStream* stream = nullptr;
    double nextTime = 0;
    double timeOffset = 0;

    // Recording: the role whose hostUID the header carries, and whether it is written.
    const NetHost* recordingRole = nullptr;
    bool bHeaderWritten = false;

private:
    bool isRecording() const { return recordingRole != nullptr; }
    // Playback ends here because the file is damaged.
    void refuse(const char* why);
    bool readBytes(void* buffer, uint32_t n);
    // Reads the time of the record that follows; false at the end of the file.
    bool readTime(double& t);
    void writeHeader();
    // Bytes of the file not read yet.
    uint32_t remaining() const;

    std::string fileName;
    uint32_t position = 0;
    bool closed = false;
    bool closeResult = true;
};
