// Choice of platform backend and the controls the null backend gives tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HWND__;

namespace plat {

enum class Backend { Real, Null };

// Chosen once at start-up, before any other platform call. Tests use Null.
void selectBackend(Backend backend);
Backend currentBackend();

// Starts the display of the real backend. False, with the reason on standard
// error, when there is none a user could see: SDL's offscreen and dummy drivers
// are used only when SDL_VIDEODRIVER names one. Always true on the null backend.
bool startDisplay();
// A lost X display (the server went away) ends the process at once with status 1
// and the reason on standard error, running no exit handler or static destructor.
// Set by startDisplay on X11; does nothing unless libX11 is loaded.
void endOnLostDisplay();

namespace null {

// Clocks of the null backend: they move only when a test moves them.
void setPerformanceCounter(int64_t count);
void advancePerformanceCounter(int64_t ticks);
void setPerformanceFrequency(int64_t frequency); // 0 = no counter
void setMilliseconds(uint32_t ms);
void advanceMilliseconds(uint32_t ms);
// Sleep() in the null backend advances both clocks by the time asked for.
void setSleepAdvancesClocks(bool on);
// The periods timeGetDevCaps reports (by default {1, 1000000}).
void setTimerCaps(unsigned periodMin, unsigned periodMax);
// timeBeginPeriod (begin true) and timeEndPeriod calls so far, in order.
struct TimerPeriodCall {
    bool begin;
    unsigned period;
};
std::vector<TimerPeriodCall> timerPeriodCalls();
// Counter 0 at 1e9 Hz, milliseconds 0, Sleep not moving them, default caps, no calls.
void resetClocks();

// Message boxes shown so far (caption, text); they return IDOK at once.
struct MessageBoxRecord {
    std::string caption;
    std::string text;
    unsigned type;
};
const std::vector<MessageBoxRecord>& messageBoxes();
void clearMessageBoxes();

// --- Windows (winuser.h) ----------------------------------------------------
// Desktop events, as the user would cause them on a window of the null backend;
// the message loop picks them up like SDL events.
void sendFocusChange(HWND__* window, bool gained);
void sendLeftButtonDown(HWND__* window, int x, int y); // client pixels
void sendCloseRequest(HWND__* window);                 // close button or Alt-F4
// What GetSystemMetrics reports for SM_CXSCREEN and SM_CYSCREEN (1024 x 768).
void setScreenSize(int width, int height);
// A window as the desktop shows it.
struct WindowState {
    bool live = false;
    std::string title;
    long style = 0;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool topmost = false;
    int clientLeft = 0, clientTop = 0, clientWidth = 0, clientHeight = 0; // screen pixels
    int iconWidth = 0, iconHeight = 0; // 0 without an icon
};
WindowState windowState(HWND__* window);
// System commands SC_KEYMENU that reached the default window procedure (each
// would have opened the system menu).
int systemMenuRequests();
// Messages posted to windows of other processes: not delivered here, only kept.
struct RemoteMessage {
    int pid;
    unsigned message;
};
std::vector<RemoteMessage> remoteMessages();
// Destroys every window without telling its owner, empties the queue and the records,
// and restores the screen size. Windows stay invalid handles.
void resetWindows();

// --- Instance lock file (instance.h) ------------------------------------------
// Holds a flock on the file at path, written with `content`, as another running
// instance would; returns an id for releaseLockFile, or -1.
int holdLockFile(const std::string& path, const std::string& content);
void releaseLockFile(int id);

// --- Shell (shellapi.h) -------------------------------------------------------
// Documents ShellExecuteA accepted (the checked argument that would have gone to
// xdg-open); nothing is started in the null backend.
const std::vector<std::string>& openedDocuments();
void clearOpenedDocuments();

} // namespace null
} // namespace plat
