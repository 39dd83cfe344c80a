// POSIX side of the engine's file access: size-capped reads, writes through a
// temporary file with fsync and rename, private folders and files.
#include "qelplat/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace plat {

namespace {

// Opens without blocking on a FIFO or device, then insists on a regular file.
int openRegular(const std::string& path, int flags, mode_t mode, struct stat* st) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Kept in a local because close may overwrite errno, and callers such as readWholeFile decide
    // by errno why the open failed.
    int err = 0;
    if (::fstat(fd, st) != 0) err = errno;
    else if (!S_ISREG(st->st_mode)) err = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    // Non-blocking mode was wanted only for the open itself; the descriptor is handed on without
    // it.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// Examples: "save.dat" gives ".", "/save.dat" gives "/" and "/a/save.dat" gives "/a".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Best effort: makes a finished rename durable.
void syncFolder(const std::string& path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// On success the caller owns the descriptor. On failure the result is -1, size is left alone and
// errno holds the reason.
int openForRead(const std::string& path, uint64_t* size) {
    struct stat st;
    int fd = openRegular(path, O_RDONLY, 0, &st);
    if (fd >= 0 && size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Keeps reading until n bytes are in, so a count below n means the end of the file. An error gives
// -1 even if some bytes had already arrived.
int64_t readFrom(int fd, void* buffer, size_t n) {
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < n) {
        ssize_t got = ::read(fd, out + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool seekTo(int fd, uint64_t position) {
    // off_t is signed, so a larger position would turn negative in the cast.
    if (position > static_cast<uint64_t>(INT64_MAX)) return false;
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

void closeFile(int fd) {
    if (fd >= 0) ::close(fd);
}

// Leaves out empty on every result except Ok.
ReadStatus readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxSize) {
    out.clear();
    uint64_t size = 0;
    int fd = openForRead(path, &size);
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    // Checked before the resize, so maxSize also bounds the memory taken. A file of exactly
    // maxSize bytes is accepted.
    if (size > maxSize) {
        ::close(fd);
        return ReadStatus::TooLarge;
    }
    out.resize(static_cast<size_t>(size));
    int64_t got = readFrom(fd, out.data(), out.size());
    ::close(fd);
    // The file may have shrunk since its size was taken; a short read is reported as a failure
    // rather than as a shorter file.
    if (got != static_cast<int64_t>(size)) {
        out.clear();
        return ReadStatus::Failed;
    }
    return ReadStatus::Ok;
}

// Overwrites the whole AtomicFile, so an earlier write through it must be committed or aborted
// first, or its descriptor and temporary file are left behind.
bool beginAtomicWrite(AtomicFile& file, const std::string& target) {
    file = AtomicFile{};
    file.target = target;
    if (target.empty() || target.back() == '/') {
        file.failed = true;
        return false;
    }
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        file.failed = true;
        return false;
    }
    // The temporary file sits beside the target because rename cannot cross file systems.
    std::string templ = target + ".tmp.XXXXXX";
    // mkostemp replaces the X characters in place, so it needs a writable buffer ending in a null.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    // mkostemp creates the file exclusively with mode 0600: nothing planted at the
    // temporary name can redirect the write.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        file.failed = true;
        return false;
    }
    ::fchmod(fd, 0600);
    file.fd = fd;
    file.temp = name.data();
    return true;
}

bool writeAllTo(int fd, const void* data, size_t n) {
    if (fd < 0) return false;
    const auto* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        ssize_t put = ::write(fd, in + done, n - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Taken as a failure, since retrying a write that makes no progress could loop forever.
        if (put == 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// A failure sticks: later calls write nothing, and commitAtomicWrite then removes the temporary
// file instead of renaming it.
bool writeAll(AtomicFile& file, const void* data, size_t n) {
    if (file.failed || file.fd < 0) return false;
    if (!writeAllTo(file.fd, data, n)) file.failed = true;
    return !file.failed;
}

bool commitAtomicWrite(AtomicFile& file) {
    if (file.fd < 0) {
        file.failed = true;
        return false;
    }
    bool ok = !file.failed;
    // The data has to reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (ok && ::fsync(file.fd) != 0) ok = false;
    // close can report a late write error, so its result counts too. The descriptor is given up
    // either way and is not closed again.
    if (::close(file.fd) != 0) ok = false;
    file.fd = -1;
    // rename replaces whatever entry sits at the target, a symlink included,
    // instead of writing through it.
    if (ok && ::rename(file.temp.c_str(), file.target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(file.temp.c_str());
        file.failed = true;
        return false;
    }
    syncFolder(file.target);
    // With the name forgotten, a later abort has no path to unlink.
    file.temp.clear();
    return true;
}

void abortAtomicWrite(AtomicFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    if (!file.temp.empty()) ::unlink(file.temp.c_str());
    file.temp.clear();
    file.failed = true;
}

// A failure before the rename leaves the old file as it was. commitAtomicWrite cleans up after
// itself, so only a failed write needs the abort.
bool writeWholeFile(const std::string& path, const void* data, size_t n) {
    AtomicFile file;
    if (!beginAtomicWrite(file, path)) return false;
    if (!writeAll(file, data, n)) {
        abortAtomicWrite(file);
        return false;
    }
    return commitAtomicWrite(file);
}

int openForWriteInPlace(const std::string& path) {
    struct stat st;
    int fd = openRegular(path, O_WRONLY | O_CREAT | O_NOFOLLOW, 0600, &st);
    if (fd < 0) return -1;
    // Emptied here rather than with O_TRUNC, so the file is cut only after openRegular has
    // accepted it. From this point the old contents are gone, unlike with an atomic write.
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    // The mode given to open applies only to a new file; an existing one with, say, 0644 is
    // narrowed to 0600 here.
    if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    return fd;
}

bool syncFile(int fd) { return fd >= 0 && ::fsync(fd) == 0; }

PathInfo pathInfo(const std::string& path) {
    PathInfo info;
    struct stat st;
    // lstat looks at the entry itself, so a symlink is reported as a symlink, with its own size,
    // and not as what it points to.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return info;
    info.exists = true;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.isSymlink = S_ISLNK(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    info.mode = static_cast<uint32_t>(st.st_mode & 07777);
    return info;
}

// A symlink whose target is gone still counts as existing.
bool pathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

// Makes one level only, and the process umask may take bits away from mode. A folder that is
// already there gives false.
bool makeDirectory(const std::string& path, uint32_t mode) {
    if (path.empty()) return false;
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

// The copy gets mode 0600 from beginAtomicWrite, whatever mode the source has.
bool copyRegularFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (failIfExists && pathExists(to)) return false;
    struct stat st;
    int in = openRegular(from, O_RDONLY, 0, &st);
    if (in < 0) return false;
    AtomicFile out;
    if (!beginAtomicWrite(out, to)) {
        ::close(in);
        return false;
    }
    uint8_t chunk[64 * 1024];
    for (;;) {
        int64_t got = readFrom(in, chunk, sizeof chunk);
        if (got < 0) {
            out.failed = true;
            break;
        }
        if (got == 0) break;
        if (!writeAll(out, chunk, static_cast<size_t>(got))) break;
        // A short chunk means the end was reached, which saves one read: 100000 bytes come as
        // 65536 and then 34464. A file of exactly 65536 bytes ends at the zero check above
        // instead.
        if (static_cast<size_t>(got) < sizeof chunk) break;
    }
    ::close(in);
    if (out.failed) {
        abortAtomicWrite(out);
        return false;
    }
    return commitAtomicWrite(out);
}

// An unset variable and an empty one give the same empty string.
std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environmentVariable("HOME");
    // A relative HOME would depend on the current folder, so it is passed over for the user
    // database.
    if (!home.empty() && home[0] == '/') return home;
    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, and the buffer is then 16384 bytes.
    std::vector<char> buf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and shows that only by a null result.
    // pw_dir points into buf, so it is copied into the returned string before buf is freed.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] == '/')
        return result->pw_dir;
    return std::string();
}

} // namespace plat
