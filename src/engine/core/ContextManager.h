// The stack of screens: a context whose children are the stacked screens, the last
// one on top. It runs only the top screen, takes finished screens off, tells screens
// when they become the top and when they are covered or leave, applies the screens'
// keyboard rules, keeps the mouse pointer and the screen fader above every screen,
// shows the frame rate and raises the quit flag once no screen is left.
#pragma once

#include <cstdint>

#include "engine/core/Context.h"
#include "engine/core/ObjectRef.h"

class MousePointer;
class ScreenFader;

class ContextManager : public Context {
    QEL_DECLARE_CLASS(ContextManager)
public:
    // With the pointer layer (holding the mouse pointer) and the fader layer.
    ContextManager();
    // Deletes both layers; the screens still stacked leave without being deleted,
    // save those that ask to be deleted when done.
    ~ContextManager() override;

    // Clears the screen's bDone and puts it on top.
    void pushContext(Context* screen);

    // Only the top screen can be under the pointer.
    QelBase* findUnderPointer(int& skip) override;
    void tickContents(double time, double dt) override;
    void renderContents() override;

    bool bQuit = false;
    Context* pointerLayer = nullptr; // owned
    MousePointer* mousePointer = nullptr;
    Context* faderLayer = nullptr; // owned
    ScreenFader* screenFader = nullptr;
    // Weak references: a screen its owner deletes while stacked leaves them null.
    ObjectRef activeScreen; // the screen that last received onEnter
    ObjectRef topScreen;    // the top screen of this tick
    float fpsShown = 0;
    double nextFpsSample = 0;
    int32_t confirmAnswer = -1; // the answer of the Escape confirmation box

private:
    void removeFinishedScreens();
    void enterTopScreen(Context* top);
    void applyKeyboardRules(Context* top);
    void drawFrameRate();
    void drawFrameRateGraph();
};
