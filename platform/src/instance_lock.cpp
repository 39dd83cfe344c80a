// The instance lock file: flock-held by the running instance, with its process id
// inside. A file nobody holds is stale; a holder is only believed when
// /proc/PID/exe is this very program file, and the process is pinned with a pid
// file descriptor before it is checked, so a reused id is never signalled.
#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>

#include "qelplat/backend.h"
#include "qelplat/files.h"
#include "qelplat/instance.h"

namespace {

std::mutex g_mutex;
std::string g_fallbackFolder;

// A folder only this user can change: anything else could plant or swap the file.
bool privateFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return false;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string lockFolder() {
    if (plat::currentBackend() == plat::Backend::Real) {
        std::string runtime = plat::environmentVariable("XDG_RUNTIME_DIR");
        if (privateFolder(runtime)) return runtime;
    }
    std::string fallback;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        fallback = g_fallbackFolder;
    }
    return privateFolder(fallback) ? fallback : std::string();
}

// "Vantorel Dunmere" -> "vantorel-dunmere.lock".
std::string lockFileName(const std::string& title) {
    std::string name;
    for (unsigned char c : title) name += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '-';
    if (name.empty()) name = "window";
    return name + ".lock";
}

bool ownRegularFile(int fd, struct stat& st) {
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

// "1234" or "1234\n"; nothing else, and only ids a process can have.
int parsePid(const char* text, size_t length) {
    if (length > 0 && text[length - 1] == '\n') --length;
    if (length == 0 || length > 10) return 0;
    long long value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value > 1 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

bool sameProgram(int pid) {
    struct stat self, other;
    std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    if (::stat("/proc/self/exe", &self) != 0 || ::stat(exe.c_str(), &other) != 0) return false;
    return self.st_dev == other.st_dev && self.st_ino == other.st_ino;
}

// Held by someone else: a shared lock of our own is refused.
bool heldByAnother(int fd) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

int openPidfd(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

namespace plat {

void setInstanceLockFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fallbackFolder = folder;
    while (g_fallbackFolder.size() > 1 && g_fallbackFolder.back() == '/') g_fallbackFolder.pop_back();
}

std::string instanceLockPath(const std::string& title) {
    std::string folder = lockFolder();
    return folder.empty() ? std::string() : folder + "/" + lockFileName(title);
}

bool acquireInstanceLock(const std::string& title, InstanceLock& lock) {
    std::string path = instanceLockPath(title);
    if (path.empty()) return false;
    // The previous holder may remove the file between our open and our lock: then
    // the lock we got is on a file nobody can find, so open the new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        struct stat opened, named;
        if (!ownRegularFile(fd, opened) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        char text[16];
        int length = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(::getpid()));
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, static_cast<size_t>(length), 0) != length) {
            ::unlink(path.c_str());
            ::close(fd);
            return false;
        }
        lock.fd = fd;
        lock.path = path;
        return true;
    }
    return false;
}

void releaseInstanceLock(InstanceLock& lock) {
    if (lock.fd < 0) return;
    // Removed while still held, and only when the name still means our file.
    struct stat held, named;
    if (::fstat(lock.fd, &held) == 0 && ::lstat(lock.path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(lock.path.c_str());
    ::close(lock.fd);
    lock.fd = -1;
    lock.path.clear();
}

bool findRunningInstance(const std::string& title, RunningInstance& out) {
    std::string path = instanceLockPath(title);
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool found = false;
    int pidfd = -1;
    int pid = 0;
    if (ownRegularFile(fd, st) && st.st_size < 32 && heldByAnother(fd)) {
        char text[32];
        ssize_t n = ::pread(fd, text, sizeof text, 0);
        pid = n > 0 ? parsePid(text, static_cast<size_t>(n)) : 0;
        if (pid > 0) {
            pidfd = openPidfd(pid);
            bool pinned = pidfd >= 0 || errno == ENOSYS;
            // Checked after pinning: the id cannot change hands from here on.
            found = pinned && sameProgram(pid) && heldByAnother(fd);
        }
    }
    ::close(fd);
    if (!found) {
        if (pidfd >= 0) ::close(pidfd);
        return false;
    }
    out.pid = pid;
    out.pidfd = pidfd;
    return true;
}

bool signalRunningInstance(const RunningInstance& instance, int signal) {
    if (instance.pid <= 0) return false;
#ifdef SYS_pidfd_send_signal
    if (instance.pidfd >= 0)
        return ::syscall(SYS_pidfd_send_signal, instance.pidfd, signal, nullptr, 0) == 0;
#endif
    return ::kill(instance.pid, signal) == 0;
}

void closeRunningInstance(RunningInstance& instance) {
    if (instance.pidfd >= 0) ::close(instance.pidfd);
    instance = RunningInstance{};
}

} // namespace plat

namespace plat::null {

namespace {
std::map<int, int>& heldFiles() {
    static std::map<int, int> files; // id -> descriptor
    return files;
}
int g_nextHeldId = 1;
} // namespace

int holdLockFile(const std::string& path, const std::string& content) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        ::close(fd);
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    int id = g_nextHeldId++;
    heldFiles()[id] = fd;
    return id;
}

void releaseLockFile(int id) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = heldFiles().find(id);
    if (it == heldFiles().end()) return;
    ::close(it->second);
    heldFiles().erase(it);
}

} // namespace plat::null
