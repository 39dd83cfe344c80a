// The window object behind HWND and the message queue, for other platform code
// only (the application framework creates and pumps; graphics puts its GL context
// on the SDL window; input may watch the raw SDL events).
#pragma once

#include <cstdint>

#include "qelplat/winuser.h"

struct SDL_Window;
union SDL_Event;

namespace plat {

// The SDL window of a window handle: created with SDL_WINDOW_OPENGL and hidden
// until ShowWindow/SetWindowPlacement shows it. Null in the null backend and for
// a null, destroyed or foreign handle.
SDL_Window* sdlWindowOf(HWND hwnd);

using WindowProcedure = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Creates a top-level window from the creation parameters (title, style, size;
// CW_USEDEFAULT-free: a size of 0 means 800 x 600), hidden. The procedure receives
// WM_CREATE with lParam = &cs before this returns; a result of -1 destroys the
// window again and the call returns null. `user` is kept for the procedure.
HWND createWindow(const CREATESTRUCTA& cs, WindowProcedure procedure, void* user);
void* windowUserData(HWND hwnd);
// The first live window of this process, or null.
HWND firstWindow();

// The message queue of the (one) UI thread. peekMessage takes in what the desktop
// has delivered (and a close signal) first; getMessage waits for a message and
// returns false for WM_QUIT. In the null backend nothing can arrive while the
// loop waits, so waiting on an empty queue ends it like WM_QUIT with code 0.
bool peekMessage(MSG& msg, bool remove);
bool getMessage(MSG& msg);
LRESULT dispatchMessage(const MSG& msg);
// Empties the queue (a finished loop leaves nothing for the next one).
void discardMessages();

// SIGTERM and SIGINT become WM_CLOSE for the first window, so every way of
// closing the program takes the same path. A second signal while the first is
// being handled ends the process the default way.
void installCloseSignals();
void restoreCloseSignals();

// Every SDL event the queue takes in is shown to the observers first.
using EventObserver = void (*)(const SDL_Event& event, void* user);
void addEventObserver(EventObserver observer, void* user);
void removeEventObserver(EventObserver observer, void* user);

// An icon from 0xAARRGGBB pixels, rows top down (at most 256 x 256), valid until
// the program ends.
HICON createIcon(int width, int height, const uint32_t* argb);

// SDL's drivers that draw nowhere a user could see (offscreen, dummy).
bool isHeadlessVideoDriver(const char* name);
// DISPLAY (X11) or WAYLAND_DISPLAY names a display.
bool displayNamed();

// Ends the video part of SDL once the program's last window is gone.
void shutdownWindowing();

} // namespace plat
