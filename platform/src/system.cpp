// Machine, user, program path, file copy and process exit in their Windows shapes.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qelplat/files.h"
#include "qelplat/win32.h"

namespace {

// Windows' rule for these calls: on success the size becomes the length copied
// (without the terminating zero, plus one for GetUserNameA); a buffer too small
// fails and reports the size needed.
BOOL copyOut(const std::string& value, LPSTR buffer, LPDWORD size, bool countZero) {
    if (!size) return FALSE;
    DWORD needed = static_cast<DWORD>(value.size()) + 1;
    if (!buffer || *size < needed) {
        *size = needed;
        return FALSE;
    }
    std::memcpy(buffer, value.c_str(), needed);
    *size = countZero ? needed : needed - 1;
    return TRUE;
}

} // namespace

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return FALSE;
    return copyOut(name, buffer, size, false);
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, scratch.data(), scratch.size(), &result) != 0 || !result ||
        !result->pw_name)
        return FALSE;
    return copyOut(result->pw_name, buffer, size, true);
}

DWORD GetModuleFileNameA(HINSTANCE, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // A buffer too small gets the path cut, zero-terminated, and the call returns size.
    size_t length = static_cast<size_t>(n);
    if (length >= size) {
        std::memcpy(buffer, path, size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path, length);
    buffer[length] = '\0';
    return static_cast<DWORD>(length);
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    if (!from || !to) return FALSE;
    return plat::copyRegularFile(from, to, failIfExists != FALSE) ? TRUE : FALSE;
}

void ExitProcess(UINT exitCode) {
    std::fflush(nullptr);
    // No destructor and no atexit handler runs, as on Windows.
    ::_exit(static_cast<int>(exitCode & 0xFF));
}
