/*
 * Runs a self-contained scene with its own clock, camera and pointer position, between an optional
 * front and an optional rear that are ticked and rendered before and after it. While its own part
 * runs it is the engine root's current context, and the previous one is put back before the rear
 * gets its turn. A tick advances the clock, then the camera, then the pointer, then the contents,
 * as the later steps use the results of the earlier ones.
 */
#include "engine/core/Context.h"

#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"

QEL_IMPLEMENT_DYNAMIC(Context)

namespace {

// Makes a context the engine root's current one for a scope, then puts back the
// one before.
class CurrentContextScope {
public:
    // The previous context is remembered here so that scopes can nest: a context ticked from
    // inside another hands the root back to the outer one.
    explicit CurrentContextScope(Context* context) : previous(theQel->currentContext) {
        theQel->currentContext = context;
    }
    ~CurrentContextScope() { theQel->currentContext = previous; }
    CurrentContextScope(const CurrentContextScope&) = delete;
    CurrentContextScope& operator=(const CurrentContextScope&) = delete;

private:
    Context* previous;
};

IDirect3DDevice8* device() {
    return theQel->graphics ? theQel->graphics->dxDevice : nullptr;
}

} // namespace

Context::Context() : camera(new Camera) {}

Context::~Context() {
    delete camera;
    camera = nullptr;
}

void Context::tick(double /*time*/, double /*dt*/) {
    // Runs before the clock advances, so front receives the clock and dt of this context's last
    // tick, while rear below receives the new ones.
    if (front)
        front->tick(clock, dt);
    {
        CurrentContextScope current(this);

        // The frame's length with the debug time keys applied, never above the cap,
        // then scaled.
        const double step = std::min(theQel->getDelta(), theQel->maxFrameDuration);
        // A delta of 0.5 with a cap of 0.1 and a scale of 2 gives 0.2: the cap applies before
        // scaling, so dt itself may exceed it.
        dt = step * timeScale;
        clock += dt;

        // A deadline of 0 means none. Passing it only sets the flag; the rest of this tick still
        // runs.
        if (deadline != 0 && clock > deadline)
            bDone = true;

        if (camera) {
            camera->tick(clock, dt);
            if (theQel->input) {
                previousPointerPosition = pointerPosition;
                const D3DXVECTOR3& screen = theQel->input->pointerPosition;
                // Needs the camera's tick above, which refreshes the eye and lookAt that the
                // conversion reads. The pointer is placed on the plane at depth 0.
                pointerPosition = camera->screenToWorld(screen.x, screen.y, 0.0f);
                pointerDelta = pointerPosition - previousPointerPosition;
            }
        }

        tickContents(clock, dt);

        if (camera)
            camera->postTick(clock, dt);
    }
    if (rear)
        rear->tick(clock, dt);
}

void Context::render() {
    if (front)
        front->render();
    {
        CurrentContextScope current(this);
        IDirect3DDevice8* dev = device();
        // A background colour of 0 means no clearing, so what is already drawn stays visible
        // beneath this context.
        if (dev && backgroundColour != 0)
            dev->Clear(0, nullptr, D3DCLEAR_TARGET, backgroundColour, 1.0f, 0);

        D3DMATRIX savedView{};
        if (dev)
            dev->GetTransform(D3DTS_VIEW, &savedView);
        if (camera)
            camera->render();
        renderContents();
        // The camera has replaced the view transform, so it is put back for whatever draws after
        // this context.
        if (dev)
            dev->SetTransform(D3DTS_VIEW, &savedView);
    }
    if (rear)
        rear->render();
}

void Context::tickFrame(double time, double dt) {
    tick(time, dt);
}

void Context::renderFrame() {
    render();
}

void Context::onEnter(bool /*first*/) {}

void Context::onExit(bool /*removed*/) {}

void Context::tickContents(double time, double dt) {
    // The qualified call is needed: a plain tick would dispatch back to Context::tick, which calls
    // this method, and recurse without end. The same goes for render below.
    QelBase::tick(time, dt);
}

void Context::renderContents() {
    QelBase::render();
}
