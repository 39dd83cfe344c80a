// A screen or game state: an object whose children are the objects of that screen,
// with its own clock and time scale, a deadline, a background colour, transitions
// ticked and drawn in front and behind, the pointer on its world plane, the flags
// by which the screen stack handles it, and an owned camera.
#pragma once

#include "engine/core/QelBase.h"
#include "engine/media/UColor.h"
#include "qelplat/d3dx8.h"

class Camera;

class Context : public QelBase {
    QEL_DECLARE_CLASS(Context)
public:
    // With a new camera.
    Context();
    // Deletes the camera.
    ~Context() override;

    // front, then the context's own step: its clock, deadline, camera and pointer,
    // then its contents as the current context, then rear. The arguments are not
    // used: the step comes from the engine's frame clock.
    void tick(double time, double dt) override;
    // front, then the background, the camera's view and the contents as the current
    // context with the view transform kept, then rear.
    void render() override;

    virtual void tickFrame(double time, double dt);
    virtual void renderFrame();
    // The screen stack's notices: becoming the top screen (the first time with
    // first set), and being covered (removed clear) or taken off (removed set).
    virtual void onEnter(bool first);
    virtual void onExit(bool removed);
    // The state part and the children.
    virtual void tickContents(double time, double dt);
    virtual void renderContents();

    bool bDone = false;
    bool bDeleteWhenDone = false;
    bool bEscapeCloses = true;
    bool bAnyKeyCloses = false;
    bool bConfirmEscape = false;
    bool bPointerVisible = true;
    bool bHideFps = false;
    double deadline = 0;              // clock value after which bDone is set; 0 none
    UColor backgroundColour = 0;      // the render target is cleared to it; 0 no clearing
    QelBase* front = nullptr;         // ticked and rendered before the context
    QelBase* rear = nullptr;          // ticked and rendered after it
    QelBase* customPointer = nullptr; // drawn instead of the standard pointer on top
    double clock = 0;
    double dt = 0;
    double timeScale = 1.0;
    D3DXVECTOR3 pointerPosition;         // on the world plane z = 0
    D3DXVECTOR3 previousPointerPosition; // one tick earlier
    D3DXVECTOR3 pointerDelta;
    Camera* camera = nullptr; // owned
    bool bFirstEnter = true;
};
