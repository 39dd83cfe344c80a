// Message boxes: SDL's box in the real backend (standard error without a display),
// recorded and printed to standard error in the null backend.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qelplat/backend.h"
#include "qelplat/win32.h"
#include "window_internal.h"

namespace {

std::mutex g_mutex;
std::vector<plat::null::MessageBoxRecord>& records() {
    static std::vector<plat::null::MessageBoxRecord> list;
    return list;
}

void printToStderr(LPCSTR caption, LPCSTR text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

// Drivers that draw nowhere a user could see; a box asked of SDL there would
// either fail or look for a desktop behind the program's back.
bool headlessVideoDriver() { return plat::isHeadlessVideoDriver(std::getenv("SDL_VIDEODRIVER")); }


} // namespace

namespace plat::null {

const std::vector<MessageBoxRecord>& messageBoxes() { return records(); }

void clearMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    records().clear();
}

} // namespace plat::null

HWND GetForegroundWindow() { return nullptr; }

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    if (!text) text = "";
    if (!caption) caption = "Error";
    if (plat::currentBackend() == plat::Backend::Null) {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            records().push_back({caption, text, type});
        }
        printToStderr(caption, text);
        return IDOK;
    }
    if (!headlessVideoDriver() && plat::displayNamed()) {
        Uint32 flags = (type & MB_ICONHAND) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0) return IDOK;
    }
    printToStderr(caption, text);
    return IDOK;
}
