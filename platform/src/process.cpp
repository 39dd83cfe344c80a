// The program's folder, from /proc/self/exe; the heap's free pages.
#include "qelplat/process.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

// Locates the running program's folder through /proc/self/exe, can make it the working directory,
// and gives free heap pages back where glibc is used.
std::string programFolder() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string file(path, static_cast<size_t>(n));
    size_t slash = file.rfind('/');
    if (slash == std::string::npos) return std::string();
    // The slash is kept: /opt/app/run gives /opt/app/.
    return file.substr(0, slash + 1);
}

bool enterProgramFolder() {
    std::string folder = programFolder();
    return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

void returnFreeHeap() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace plat
