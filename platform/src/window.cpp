// Top-level windows, their placement and the message queue. The real backend
// puts an SDL window behind each handle and turns SDL events into the window
// messages the framework dispatches; the null backend keeps the same state in
// memory and takes its desktop events from the test.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instance_lock.h"
#include "qelplat/backend.h"
#include "window_internal.h"

// A window handle is the address of a record in g_windows, and localWindow checks it against that
// list before it is used. Messages enter g_queue through post, called by PostMessageA, the null
// backend's controls and pump, which polls SDL, tells the observers and translates each event.
// peekMessage and getMessage take messages out and dispatchMessage calls the window's procedure,
// while SendMessageA calls it directly. g_mutex guards the window list, the queue and the
// observers, and is not held while a procedure or an observer runs. One extra record, g_remote,
// stands for a window of another process.
struct _XDisplay; // Xlib's Display; only its handler's type is needed

// One 0xAARRGGBB value per pixel, row after row without padding; createIcon fills exactly width
// times height of them.
struct HICON__ {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// The record outlives its window: destruction clears live and the pointers, but the memory stays,
// so an old handle can still be compared. In the null backend sdl stays null and the fields here
// are the window's whole state.
struct HWND__ {
    bool live = true;
    bool remote = false;

    // A window of this process.
    SDL_Window* sdl = nullptr;
    plat::WindowProcedure procedure = nullptr;
    void* user = nullptr;
    std::string title;
    // Held without WS_VISIBLE; GetWindowLongA adds that bit from the window's current state.
    LONG style = 0;
    DWORD exStyle = 0;
    RECT client{}; // screen coordinates (null backend; the real one asks SDL)
    bool visible = false;
    bool minimized = false;
    // Recorded by ShowWindow and read back in both backends, unlike visible and minimized, which
    // SDL answers for when there is an SDL window.
    bool maximized = false;
    bool topmost = false;
    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    // Taken under the window's title at creation and released in destroyLocal.
    plat::InstanceLock lock;

    // A window of another running instance, found through its lock file.
    plat::RunningInstance instance;
};

namespace {

// Nominal frame sizes: the window manager draws the real decorations, but the
// window rectangle and AdjustWindowRect must agree with each other.
constexpr int kFixedFrame = 3;
// A resizable window with a caption has 4 pixels at the left, right and bottom and 4 + 19 = 23 at
// the top.
constexpr int kSizingFrame = 4;
constexpr int kCaption = 19;
constexpr int kMenu = 19;
constexpr int kDefaultClientWidth = 800;
constexpr int kDefaultClientHeight = 600;

std::recursive_mutex g_mutex;
std::vector<std::unique_ptr<HWND__>> g_windows; // never freed, so stale handles stay checkable
// There is one such record, so each successful search in another process replaces the last, and a
// handle kept from an earlier search then names the newer instance.
HWND__ g_remote = [] {
    HWND__ remote;
    remote.live = false;
    remote.remote = true;
    return remote;
}();
std::deque<MSG> g_queue;
// True from a successful startVideo until shutdownWindowing; pump and getMessage leave SDL alone
// while it is false.
bool g_videoStarted = false;

// This type is what a signal handler may write; pump reads it later on the ordinary path.
volatile std::sig_atomic_t g_closeSignal = 0;
struct sigaction g_previousTerm, g_previousInt;
bool g_signalsInstalled = false;

struct Observer {
    plat::EventObserver observer;
    void* user;
};
std::vector<Observer> g_observers;

// Null backend records.
int g_screenWidth = 1024;
int g_screenHeight = 768;
int g_systemMenuRequests = 0;
std::vector<plat::null::RemoteMessage> g_remoteMessages;

bool isNull() { return plat::currentBackend() == plat::Backend::Null; }

HWND__* localWindow(HWND hwnd) {
    if (!hwnd || hwnd == &g_remote) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Compares addresses before reading through the handle, so a wrong pointer gives null. As
    // records are not freed, a new window cannot get the address of an old one.
    for (auto& w : g_windows)
        if (w.get() == hwnd) return w->live ? w.get() : nullptr;
    return nullptr;
}

bool driverNamed() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

void reportNoDisplay() { std::fputs("No display found: set DISPLAY (X11) or WAYLAND_DISPLAY.\n", stderr); }

// Can be called again at any time: it does nothing once video runs, and after a failure the next
// call tries afresh.
bool startVideo() {
    if (g_videoStarted) return true;
    // Our own handlers turn SIGTERM and SIGINT into WM_CLOSE (see installCloseSignals);
    // closing the one window is a close request, not a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Blames the missing display only when neither a driver nor a display was named; otherwise
        // SDL's own reason is more useful.
        if (!driverNamed() && !plat::displayNamed())
            reportNoDisplay();
        else
            std::fprintf(stderr, "Could not start the video system: %s\n", SDL_GetError());
        return false;
    }
    // Without a desktop SDL falls back to drivers that draw nowhere: the program
    // would run unseen until killed. Only a test asks for them, by name.
    if (!driverNamed() && plat::isHeadlessVideoDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        reportNoDisplay();
        return false;
    }
    // Comes after the start of the video system, because endOnLostDisplay looks for an Xlib that
    // is already loaded.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) plat::endOnLostDisplay();
    g_videoStarted = true;
    return true;
}

struct Frame {
    int left, top, right, bottom;
};

// The widest border style wins. A resizable, captioned window gives {4, 23, 4, 4}, and a menu
// raises the top to 42.
Frame frameOf(DWORD style, bool menu) {
    int border = 0;
    if (style & WS_THICKFRAME)
        border = kSizingFrame;
    else if (style & WS_DLGFRAME)
        border = kFixedFrame;
    else if (style & WS_BORDER)
        border = 1;
    int top = border;
    // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits, so the whole mask is compared;
    // testing for any bit would give a plain border a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) top += kCaption;
    if (menu) top += kMenu;
    return {border, top, border, border};
}

RECT clientRectOf(HWND__* w) {
    if (w->sdl) {
        int x = 0, y = 0, cx = 0, cy = 0;
        SDL_GetWindowPosition(w->sdl, &x, &y);
        SDL_GetWindowSize(w->sdl, &cx, &cy);
        return {x, y, x + cx, y + cy};
    }
    return w->client;
}

// Width and height are kept at 1 or more: a left of 100 with a right of 90 becomes 100 to 101. The
// field is stored even with an SDL window, though clientRectOf then asks SDL.
void setClientRect(HWND__* w, const RECT& r) {
    int cx = std::max<LONG>(1, r.right - r.left);
    int cy = std::max<LONG>(1, r.bottom - r.top);
    w->client = {r.left, r.top, r.left + cx, r.top + cy};
    if (w->sdl) {
        SDL_SetWindowSize(w->sdl, cx, cy);
        SDL_SetWindowPosition(w->sdl, r.left, r.top);
    }
}

bool isMinimized(HWND__* w) {
    if (w->sdl) return (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) != 0;
    return w->minimized;
}

bool isVisible(HWND__* w) {
    if (w->sdl) return (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    return w->visible;
}

// Moves a point by the client area's screen origin, forward (+1) or back (-1).
BOOL offsetByClientOrigin(HWND hwnd, LPPOINT point, int direction) {
    HWND__* w = localWindow(hwnd);
    if (!w || !point) return FALSE;
    RECT c = clientRectOf(w);
    // With the client area at (100, 200), the client point (10, 10) becomes (110, 210) going
    // forward, and back again with -1.
    point->x += direction * c.left;
    point->y += direction * c.top;
    return TRUE;
}

void applyIcon(HWND__* w, HICON icon) {
    if (!w->sdl || !icon || icon->argb.empty()) return;
    // The surface borrows the icon's pixels instead of copying them, so the icon must outlive it;
    // it is freed before this function returns. The masks describe the 0xAARRGGBB layout.
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(icon->argb.data(), icon->width, icon->height,
                                                    32, icon->width * 4, 0x00FF0000, 0x0000FF00,
                                                    0x000000FF, 0xFF000000);
    if (!surface) return;
    SDL_SetWindowIcon(w->sdl, surface);
    SDL_FreeSurface(surface);
}

// Does not check the handle: null is a valid target for messages without a window, and callers
// with a real handle check it first.
void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_queue.push_back({hwnd, message, wParam, lParam});
}

void postActivate(HWND__* w, bool gained) {
    // The low word says whether focus came or went, the high word whether the window is minimized.
    WPARAM state = MAKEWPARAM(gained ? WA_ACTIVE : WA_INACTIVE, isMinimized(w) ? 1 : 0);
    post(w, WM_ACTIVATE, state, 0);
}

HWND__* windowOfSdlId(Uint32 id) {
    // Null is normal here, as an event can still be queued in SDL for a window that has since been
    // destroyed.
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    if (!sdl) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (auto& w : g_windows)
        if (w->live && w->sdl == sdl) return w.get();
    return nullptr;
}

WPARAM mouseKeyFlags() {
    WPARAM flags = 0;
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
    SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_SHIFT) flags |= MK_SHIFT;
    if (mods & KMOD_CTRL) flags |= MK_CONTROL;
    // The caller is handling a left press, but SDL's button state may already include a later
    // release, so the flag is added regardless.
    return flags | MK_LBUTTON;
}

// Events for windows not in the list are dropped. The close button becomes a system command, which
// DefWindowProcA turns into WM_CLOSE, while a quit event posts WM_CLOSE to the first window
// directly.
void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: {
        HWND__* w = windowOfSdlId(e.window.windowID);
        if (!w) return;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            postActivate(w, true);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            postActivate(w, false);
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) return;
        HWND__* w = windowOfSdlId(e.button.windowID);
        if (w) post(w, WM_LBUTTONDOWN, mouseKeyFlags(), MAKELPARAM(e.button.x, e.button.y));
        return;
    }
    case SDL_QUIT: {
        HWND w = plat::firstWindow();
        if (w) post(w, WM_CLOSE, 0, 0);
        return;
    }
    default:
        return;
    }
}

// Sets a flag and no more, because taking the mutex or growing the queue is not allowed inside a
// signal handler.
void closeSignalHandler(int) { g_closeSignal = 1; }

// Takes in the close signal and what the desktop delivered.
void pump() {
    if (g_closeSignal) {
        HWND w = plat::firstWindow();
        // Without a window the flag stays set, so a signal that arrives early closes the first
        // window once there is one.
        if (w) {
            g_closeSignal = 0;
            post(w, WM_CLOSE, 0, 0);
        }
    }
    // Tested after the close signal, which therefore works in the null backend too.
    if (isNull() || !g_videoStarted) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        std::vector<Observer> observers;
        {
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            // A fresh copy for each event lets an observer add or remove observers while it runs;
            // a change takes effect from the next event.
            observers = g_observers;
        }
        for (const Observer& o : observers) o.observer(e, o.user);
        translate(e);
    }
}

// The procedure is told first, while the handle still works, and only then is the record cleared
// under the lock. With notify off no procedure runs.
void destroyLocal(HWND__* w, bool notify) {
    if (notify && w->procedure) {
        w->procedure(w, WM_DESTROY, 0, 0);
        w->procedure(w, WM_NCDESTROY, 0, 0); // the owner may delete itself here
    }
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    w->live = false;
    // Cleared so that neither the procedure nor the owner's pointer can be reached through the
    // dead record.
    w->procedure = nullptr;
    w->user = nullptr;
    plat::releaseInstanceLock(w->lock);
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
    // A destroyed window's messages go with it.
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(),
                                 [w](const MSG& m) { return m.hwnd == w; }),
                  g_queue.end());
}

} // namespace

// ---------------------------------------------------------------------------
// Platform-internal interface

namespace plat {

bool isHeadlessVideoDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// An empty variable counts as unset.
bool displayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool startDisplay() { return isNull() || startVideo(); }

namespace {

int endForLostDisplay(_XDisplay*) {
    std::fputs("The connection to the display was lost.\n", stderr);
    ExitProcess(1);
}

} // namespace

void endOnLostDisplay() {
    // Xlib's own handler calls exit(), which runs the static destructors while the
    // audio thread still mixes from them; the process ends here without them.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already in the process. It also adds a
    // reference, which the dlclose below gives back.
    if (!x11) return;
    using Handler = int (*)(_XDisplay*);
    auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler"));
    if (setHandler) setHandler(endForLostDisplay);
    dlclose(x11);
}

SDL_Window* sdlWindowOf(HWND hwnd) {
    HWND__* w = localWindow(hwnd);
    return w ? w->sdl : nullptr;
}

// The order matters: the record joins g_windows before WM_CREATE is sent, so the procedure can use
// its handle at once. A failure before that point frees the record; a later one goes through
// destroyLocal and leaves a dead record in the list.
HWND createWindow(const CREATESTRUCTA& cs, WindowProcedure procedure, void* user) {
    auto owned = std::make_unique<HWND__>();
    HWND__* w = owned.get();
    w->procedure = procedure;
    w->user = user;
    w->title = cs.lpszName ? cs.lpszName : "";
    // Windows start hidden even when the caller asks for a visible one; a ShowWindow call has to
    // follow.
    w->style = cs.style & ~WS_VISIBLE;
    w->exStyle = cs.dwExStyle;

    Frame f = frameOf(static_cast<DWORD>(w->style), false);
    int cx = kDefaultClientWidth, cy = kDefaultClientHeight;
    // The requested size includes the frame. For a resizable, captioned window 640 x 480 leaves a
    // client area of 632 x 453. If either dimension is missing or default, both defaults are used.
    if (cs.cx > 0 && cs.cx != CW_USEDEFAULT && cs.cy > 0 && cs.cy != CW_USEDEFAULT) {
        cx = std::max(1, cs.cx - f.left - f.right);
        cy = std::max(1, cs.cy - f.top - f.bottom);
    }
    bool placed = cs.x != CW_USEDEFAULT && cs.y != CW_USEDEFAULT;

    if (isNull()) {
        // Without a position the window is centred: 800 x 600 on a 1024 x 768 screen starts at
        // (112, 84).
        int x = placed ? cs.x + f.left : (g_screenWidth - cx) / 2;
        int y = placed ? cs.y + f.top : (g_screenHeight - cy) / 2;
        w->client = {x, y, x + cx, y + cy};
    } else {
        if (!startVideo()) return nullptr;
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (w->style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        int x = placed ? cs.x + f.left : static_cast<int>(SDL_WINDOWPOS_CENTERED);
        int y = placed ? cs.y + f.top : static_cast<int>(SDL_WINDOWPOS_CENTERED);
        w->sdl = SDL_CreateWindow(w->title.c_str(), x, y, cx, cy, flags);
        if (!w->sdl) {
            std::fprintf(stderr, "Could not create the window: %s\n", SDL_GetError());
            return nullptr;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        // The list owns the record from here on. The plain pointer stays valid as the list grows,
        // since only the owning pointers move.
        g_windows.push_back(std::move(owned));
    }
    // A window without a title takes no lock, as the title is what another instance searches by.
    if (!w->title.empty()) acquireInstanceLock(w->title, w->lock);

    // The procedure receives a pointer it could write through, so it gets a copy of the caller's
    // constant data.
    CREATESTRUCTA created = cs;
    if (procedure && procedure(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
        // Notifies as for a normal destruction, so that an owner that has set itself up by then
        // can clean up.
        destroyLocal(w, true);
        return nullptr;
    }
    return w;
}

void* windowUserData(HWND hwnd) {
    HWND__* w = localWindow(hwnd);
    return w ? w->user : nullptr;
}

// The oldest window still alive, since the list is in creation order.
HWND firstWindow() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (auto& w : g_windows)
        if (w->live) return w.get();
    return nullptr;
}

bool peekMessage(MSG& msg, bool remove) {
    // Runs before the lock is taken, because it calls observers.
    pump();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_queue.empty()) return false;
    msg = g_queue.front();
    if (remove) g_queue.pop_front();
    return true;
}

bool getMessage(MSG& msg) {
    for (;;) {
        if (peekMessage(msg, true)) return msg.message != WM_QUIT;
        // With nothing left to wait for, an empty queue ends the message loop with a quit message
        // instead of blocking for good.
        if (isNull() || !g_videoStarted) {
            msg = {nullptr, WM_QUIT, 0, 0};
            return false;
        }
        // Wakes for an event; the close signal is looked at every 100 ms.
        SDL_WaitEventTimeout(nullptr, 100);
    }
}

LRESULT dispatchMessage(const MSG& msg) {
    HWND__* w = localWindow(msg.hwnd);
    // A message taken out before its window was destroyed can still arrive here; it is dropped
    // with result 0.
    if (!w || !w->procedure) return 0;
    return w->procedure(w, msg.message, msg.wParam, msg.lParam);
}

void discardMessages() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_queue.clear();
}

void installCloseSignals() {
    if (g_signalsInstalled) return;
    struct sigaction action = {};
    action.sa_handler = closeSignalHandler;
    sigemptyset(&action.sa_mask);
    // The handler is removed after its first use, so a second signal of the same kind gets the
    // default action and ends a program that does not respond. SA_RESTART lets interrupted system
    // calls that support it carry on.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    // Cleared before the handlers go in; clearing it afterwards could lose a signal that had just
    // arrived.
    g_closeSignal = 0;
    sigaction(SIGTERM, &action, &g_previousTerm);
    sigaction(SIGINT, &action, &g_previousInt);
    g_signalsInstalled = true;
}

void restoreCloseSignals() {
    if (!g_signalsInstalled) return;
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    sigaction(SIGINT, &g_previousInt, nullptr);
    g_signalsInstalled = false;
    // Cleared last, when our handler can no longer set it again.
    g_closeSignal = 0;
}

void addEventObserver(EventObserver observer, void* user) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Pairs are not checked for duplicates: one added twice is called twice per event, and a
    // single removal takes out both.
    g_observers.push_back({observer, user});
}

void removeEventObserver(EventObserver observer, void* user) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_observers.erase(std::remove_if(g_observers.begin(), g_observers.end(),
                                     [&](const Observer& o) {
                                         return o.observer == observer && o.user == user;
                                     }),
                      g_observers.end());
}

void shutdownWindowing() {
    // Does nothing while a window is alive, so the last window must be destroyed first.
    if (!g_videoStarted || firstWindow()) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoStarted = false;
}

HICON createIcon(int width, int height, const uint32_t* argb) {
    // The limit of 256 per side bounds the copy at 65536 pixels; the caller must supply width
    // times height values.
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !argb) return nullptr;
    // Kept until the program ends, like the icons a program loads from its resources.
    static std::vector<std::unique_ptr<HICON__>> icons;
    auto icon = std::make_unique<HICON__>();
    icon->width = width;
    icon->height = height;
    icon->argb.assign(argb, argb + static_cast<size_t>(width) * height);
    // Called from static initialisers (resources), before anything else runs: no lock.
    icons.push_back(std::move(icon));
    // The address stays good when the list grows, because each icon is allocated on its own.
    return icons.back().get();
}

} // namespace plat

// ---------------------------------------------------------------------------
// Windows calls

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!hwnd) {
        // A message without a window reaches whoever reads the queue, but dispatchMessage finds no
        // window for it and returns 0.
        post(nullptr, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd == &g_remote) {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        if (!g_remote.live) return FALSE;
        // Another process only understands being asked to close.
        if (msg != WM_CLOSE) return FALSE;
        if (isNull()) {
            // Only noted for the test, so no real process is signalled.
            g_remoteMessages.push_back({g_remote.instance.pid, msg});
            return TRUE;
        }
        // An instance that has called installCloseSignals turns this signal into a WM_CLOSE for
        // its first window.
        return plat::signalRunningInstance(g_remote.instance, SIGTERM) ? TRUE : FALSE;
    }
    if (!localWindow(hwnd)) return FALSE;
    post(hwnd, msg, wParam, lParam);
    return TRUE;
}

// Runs the procedure at once on the calling thread, ahead of anything queued. A remote handle is
// not local, so it gives 0.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = localWindow(hwnd);
    if (!w) return 0;
    if (!w->procedure) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return w->procedure(w, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND__* w = localWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of the command for itself, so they are masked off:
        // 0xF063 is still SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through the window's own procedure rather than straight to DestroyWindow, which
            // gives the owner a chance to refuse the close.
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        case SC_KEYMENU:
            // No system menu on this desktop; the null backend counts the requests.
            if (isNull()) ++g_systemMenuRequests;
            break;
        default:
            break;
        }
        return 0;
    case WM_SETICON: {
        HICON icon = reinterpret_cast<HICON>(lParam);
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        HICON previous = slot;
        slot = icon;
        // SDL has one icon per window, so the one set last is shown. When a slot is cleared the
        // other icon takes over, the big one first; with neither left, applyIcon does nothing and
        // the SDL window keeps its picture.
        applyIcon(w, icon ? icon : (w->bigIcon ? w->bigIcon : w->smallIcon));
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return 0;
    }
}

// Joins the end of the queue, so messages posted earlier are still delivered before getMessage
// returns false.
void PostQuitMessage(int exitCode) { post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// The class name is ignored. Windows of this process are searched first, then other running
// instances, and with no name the first local window is returned.
HWND FindWindowA(LPCSTR, LPCSTR windowName) {
    if (!windowName) return plat::firstWindow();
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        for (auto& w : g_windows)
            if (w->live && w->title == windowName) return w.get();
    }
    plat::RunningInstance found;
    if (!plat::findRunningInstance(windowName, found)) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Lets go of the instance from the previous search before its record is overwritten below.
    plat::closeRunningInstance(g_remote.instance);
    g_remote.remote = true;
    g_remote.live = true;
    g_remote.title = windowName;
    g_remote.instance = found;
    return &g_remote;
}

BOOL IsWindow(HWND hwnd) {
    if (hwnd == &g_remote) return g_remote.live ? TRUE : FALSE;
    return localWindow(hwnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd) {
    HWND__* w = localWindow(hwnd);
    if (!w) return FALSE;
    destroyLocal(w, true);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int showCmd) {
    HWND__* w = localWindow(hwnd);
    if (!w) return FALSE;
    // Read before anything changes, because the return value is the former visibility, not
    // success.
    BOOL wasVisible = isVisible(w) ? TRUE : FALSE;
    switch (showCmd) {
    case SW_HIDE:
        w->visible = false;
        if (w->sdl) SDL_HideWindow(w->sdl);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->visible = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            // Both the recorded state and SDL's are tested, since the user may have minimized the
            // window without a ShowWindow call.
            if (w->minimized || w->maximized || isMinimized(w)) SDL_RestoreWindow(w->sdl);
        }
        w->minimized = false;
        w->maximized = false;
        break;
    case SW_SHOWMAXIMIZED:
        // The full-screen switch itself belongs to the graphics device.
        w->visible = true;
        w->minimized = false;
        w->maximized = true;
        if (w->sdl) SDL_ShowWindow(w->sdl);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->visible = true;
        w->minimized = true;
        if (w->sdl) {
            SDL_ShowWindow(w->sdl);
            SDL_MinimizeWindow(w->sdl);
        }
        break;
    default: // SW_SHOW, SW_SHOWNOACTIVATE and the rest: shown, state kept
        w->visible = true;
        if (w->sdl) SDL_ShowWindow(w->sdl);
        break;
    }
    return wasVisible;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    if (!rect) return FALSE;
    Frame f = frameOf(style, menu != FALSE);
    // A client area of {0, 0, 800, 600} with a sizing frame and caption grows to {-4, -23, 804,
    // 604}.
    rect->left -= f.left;
    rect->top -= f.top;
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    HWND__* w = localWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = clientRectOf(w);
    return AdjustWindowRect(rect, static_cast<DWORD>(w->style), FALSE);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    HWND__* w = localWindow(hwnd);
    if (!w || !rect) return FALSE;
    RECT c = clientRectOf(w);
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    HWND__* w = localWindow(hwnd);
    if (!w || !placement) return FALSE;
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // Minimized is tested first, so a window that is both minimized and maximized reports as
    // minimized.
    placement->showCmd = isMinimized(w)  ? SW_SHOWMINIMIZED
                         : w->maximized ? SW_SHOWMAXIMIZED
                                        : SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    GetWindowRect(hwnd, &placement->rcNormalPosition);
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    HWND__* w = localWindow(hwnd);
    // The caller must fill in length; any other value is refused before the window is touched.
    if (!w || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    Frame f = frameOf(static_cast<DWORD>(w->style), false);
    const RECT& r = placement->rcNormalPosition;
    // Takes off the same frame that GetWindowRect adds, so a placement that was saved and restored
    // does not creep or grow.
    setClientRect(w, {r.left + f.left, r.top + f.top, r.right - f.right, r.bottom - f.bottom});
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    HWND__* w = localWindow(hwnd);
    if (!w) return FALSE;
    // Just these two values of insertAfter have an effect; any other stacking request is ignored
    // and the call still succeeds.
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        w->topmost = insertAfter == HWND_TOPMOST;
        if (w->sdl) SDL_SetWindowAlwaysOnTop(w->sdl, w->topmost ? SDL_TRUE : SDL_FALSE);
    }
    // Skipped when both position and size are to stay, so SDL is not asked to place the window
    // where it already is.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        Frame f = frameOf(static_cast<DWORD>(w->style), false);
        RECT c = clientRectOf(w);
        RECT next = c;
        if (!(flags & SWP_NOMOVE)) {
            next.left = x + f.left;
            next.top = y + f.top;
        }
        // The requested size includes the frame, while a size that is kept comes from the client
        // area and needs nothing taken off.
        LONG width = (flags & SWP_NOSIZE) ? c.right - c.left : cx - f.left - f.right;
        LONG height = (flags & SWP_NOSIZE) ? c.bottom - c.top : cy - f.top - f.bottom;
        next.right = next.left + width;
        next.bottom = next.top + height;
        setClientRect(w, next);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    // Comes second, so hiding wins if both flags are given.
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) { return offsetByClientOrigin(hwnd, point, 1); }

BOOL ScreenToClient(HWND hwnd, LPPOINT point) { return offsetByClientOrigin(hwnd, point, -1); }

LONG GetWindowLongA(HWND hwnd, int index) {
    HWND__* w = localWindow(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE) return w->style | (isVisible(w) ? WS_VISIBLE : 0);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
    return 0;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        if (isNull()) return index == SM_CXSCREEN ? g_screenWidth : g_screenHeight;
        if (!startVideo()) return 0;
        HWND__* w = static_cast<HWND__*>(plat::firstWindow());
        // Uses the screen the first window is on. SDL returns a negative index on failure, which
        // is raised to 0, the first display.
        int display = w && w->sdl ? std::max(0, SDL_GetWindowDisplayIndex(w->sdl)) : 0;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 0;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return kFixedFrame;
    case SM_CYCAPTION:
        return kCaption;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Null backend controls

namespace plat::null {

// The controls below check the handle and post what translate would post for the same desktop
// event, so a test drives the usual message path.
void sendFocusChange(HWND__* window, bool gained) {
    HWND__* w = localWindow(window);
    if (w) postActivate(w, gained);
}

void sendLeftButtonDown(HWND__* window, int x, int y) {
    if (localWindow(window)) post(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void sendCloseRequest(HWND__* window) {
    if (localWindow(window)) post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void setScreenSize(int width, int height) {
    // Affects later centring and GetSystemMetrics; windows that already exist are not moved.
    g_screenWidth = width;
    g_screenHeight = height;
}

WindowState windowState(HWND__* window) {
    WindowState state;
    HWND__* w = localWindow(window);
    // For a dead or unknown window the default state is returned, with none of its fields filled
    // in here.
    if (!w) return state;
    RECT c = clientRectOf(w);
    HICON icon = w->bigIcon ? w->bigIcon : w->smallIcon;
    state.live = true;
    state.title = w->title;
    state.style = w->style;
    state.visible = isVisible(w);
    state.minimized = isMinimized(w);
    state.maximized = w->maximized;
    state.topmost = w->topmost;
    state.clientLeft = c.left;
    state.clientTop = c.top;
    state.clientWidth = c.right - c.left;
    state.clientHeight = c.bottom - c.top;
    state.iconWidth = icon ? icon->width : 0;
    state.iconHeight = icon ? icon->height : 0;
    return state;
}

int systemMenuRequests() { return g_systemMenuRequests; }

std::vector<RemoteMessage> remoteMessages() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_remoteMessages;
}

// The live windows are listed first and then destroyed without telling their procedures, whose
// owners may be gone by now. Event observers and installed signal handlers stay as they are.
void resetWindows() {
    std::vector<HWND__*> live;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        for (auto& w : g_windows)
            if (w->live) live.push_back(w.get());
    }
    for (HWND__* w : live) destroyLocal(w, false);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Removes what destroyLocal leaves behind, such as a quit message that belongs to no window.
    g_queue.clear();
    g_remoteMessages.clear();
    plat::closeRunningInstance(g_remote.instance);
    g_remote.live = false;
    g_systemMenuRequests = 0;
    g_screenWidth = 1024;
    g_screenHeight = 768;
    g_closeSignal = 0;
}

} // namespace plat::null
