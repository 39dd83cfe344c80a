// ShellExecuteA as posix_spawnp of xdg-open with one checked argument: an http(s)
// address without blanks or control characters, or the absolute path of an
// existing regular file. Nothing else reaches the opener.
#include "qelplat/shellapi.h"

#include <spawn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "qelplat/backend.h"

extern char** environ;

namespace {

std::mutex g_mutex;
std::vector<std::string>& opened() {
    static std::vector<std::string> list;
    return list;
}

HINSTANCE result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// An address with a host, and nothing an opener could read as a second argument
// or that a URL cannot hold.
bool acceptableAddress(const std::string& url) {
    size_t schemeEnd = startsWithNoCase(url, "https://") ? 8 : startsWithNoCase(url, "http://") ? 7 : 0;
    if (schemeEnd == 0 || url.size() <= schemeEnd) return false;
    if (url[schemeEnd] == '/' || url[schemeEnd] == '?' || url[schemeEnd] == '#') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    return true;
}

// The absolute, resolved path of an existing regular file; empty otherwise.
std::string acceptableFile(const std::string& path) {
    if (path.empty() || path.find("://") != std::string::npos) return std::string();
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return std::string();
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::string();
    struct stat st;
    if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return resolved;
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR, int) {
    if (!file || !*file) return result(SE_ERR_FNF);
    if (operation && std::strcmp(operation, "open") != 0) return result(SE_ERR_NOASSOC);
    if (parameters && *parameters) return result(SE_ERR_ACCESSDENIED);

    std::string target = file;
    std::string argument;
    if (acceptableAddress(target))
        argument = target;
    else
        argument = acceptableFile(target);
    if (argument.empty()) return result(SE_ERR_FNF);

    if (plat::currentBackend() == plat::Backend::Null) {
        std::lock_guard<std::mutex> lock(g_mutex);
        opened().push_back(argument);
        return result(33);
    }
    char program[] = "xdg-open";
    std::vector<char> arg(argument.begin(), argument.end());
    arg.push_back('\0');
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return result(SE_ERR_NOASSOC);
    return result(33);
}

namespace plat::null {

const std::vector<std::string>& openedDocuments() { return opened(); }

void clearOpenedDocuments() {
    std::lock_guard<std::mutex> lock(g_mutex);
    opened().clear();
}

} // namespace plat::null
