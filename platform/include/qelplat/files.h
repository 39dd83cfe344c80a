// File-system calls the engine's streams and helpers stand on: reading with size
// caps, writing through a temporary file that replaces the target only when every
// byte reached the disk, and the private folders and files of the data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// --- Reading -------------------------------------------------------------------

// A regular file opened for reading; -1 when it is missing or not a regular file.
// `size` receives its length.
int openForRead(const std::string& path, uint64_t* size);
// Reads up to n bytes (fewer only at the end of the file); -1 on a read error.
int64_t readFrom(int fd, void* buffer, size_t n);
bool seekTo(int fd, uint64_t position);
void closeFile(int fd);

enum class ReadStatus { Ok, Missing, TooLarge, Failed };
// The whole of a regular file, refused (TooLarge) before allocating when it holds
// more than maxSize bytes.
ReadStatus readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxSize);

// --- Writing -------------------------------------------------------------------

// A write in progress: the bytes go to a temporary file next to the target, which
// replaces the target (mode 0600, symlinks replaced, never followed) on commit.
struct AtomicFile {
    int fd = -1;
    std::string target;
    std::string temp;
    bool failed = false;
};
bool beginAtomicWrite(AtomicFile& file, const std::string& target);
// Writes all n bytes or marks the file failed; false once anything failed.
bool writeAll(AtomicFile& file, const void* data, size_t n);
// fsync, close and rename over the target; false (target untouched) on any failure.
bool commitAtomicWrite(AtomicFile& file);
// Closes and removes the temporary file; the target is untouched.
void abortAtomicWrite(AtomicFile& file);
// One call: begin, write, commit.
bool writeWholeFile(const std::string& path, const void* data, size_t n);

// A file written in place, line by line, that must survive a killed process (the
// log): created or truncated with mode 0600, a symlink at the path refused.
int openForWriteInPlace(const std::string& path);
// Writes all n bytes; false on failure.
bool writeAllTo(int fd, const void* data, size_t n);
bool syncFile(int fd);

// --- Folders and entries -------------------------------------------------------

struct PathInfo {
    bool exists = false;
    bool isDirectory = false;
    bool isRegular = false;
    bool isSymlink = false; // the entry itself, not what it points at
    uint64_t size = 0;
    uint32_t mode = 0; // permission bits
};
// Facts about the entry at path (a symlink is reported as such, not followed).
PathInfo pathInfo(const std::string& path);
bool pathExists(const std::string& path); // any entry, a folder or a dangling link included
// Creates one folder with the given mode; true only when this call created it.
bool makeDirectory(const std::string& path, uint32_t mode = 0700);
// Copies a regular file over `to` through a temporary file (0600); false on failure.
bool copyRegularFile(const std::string& from, const std::string& to, bool failIfExists);

// --- Environment ---------------------------------------------------------------

// An environment variable; empty when unset.
std::string environmentVariable(const char* name);
// The user's home folder ($HOME, else the password database); empty when unknown.
std::string homeFolder();

} // namespace plat
