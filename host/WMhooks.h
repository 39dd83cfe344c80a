// The bridge between the window and the engine: builds the engine root and the
// game on the first frame, runs one frame per call, forwards focus changes and
// clicks, and tears everything down when the window closes.
#pragma once

namespace WMhooks {

// One engine frame; false once the game has asked to end.
bool doFrame();
// Deletes the game and then the engine root, and opens the exit document if any.
void shutdown();
void windowFocusLost();
void windowFocusGained();
// A click into the window (client pixels) gives the mouse back to the engine.
void leftButtonDown(int x, int y);

} // namespace WMhooks
