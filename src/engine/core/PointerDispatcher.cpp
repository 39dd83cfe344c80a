/*
 * Turns the frame's mouse and keyboard state into pointer events for one object at a time.
 * update() first records what lies under the pointer, then compares the current and previous state
 * of button 0, so a press can change the hover target before this frame's MOVE, DRAG and KEY are
 * sent. Events pass through deliver(), which fills the record and hands it to the parent-chain
 * routing.
 */
#include "engine/core/PointerDispatcher.h"

#include <cmath>

#include "engine/core/PointerEvent.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "engine/net/NetRole.h"

namespace {

bool buttonDown(const DIMOUSESTATE& state, int button) {
    return (state.rgbButtons[button] & 0x80) != 0;
}

} // namespace

PointerDispatcher::PointerDispatcher() = default;

PointerDispatcher::~PointerDispatcher() {
    hoverTarget.assign(nullptr);
    underPointer.assign(nullptr);
}

void PointerDispatcher::update(QelBase* root) {
    // Pointer events change no replicated tree: no role is at work while they run.
    THEROLE = nullptr;
    QelInput* input = theQel->input;

    // With Tab held, the object beneath the topmost one.
    int skip = (input->keyState[DIK_TAB] & 0x80) ? 1 : 0;
    underPointer.assign(root ? root->findUnderPointer(skip) : nullptr);

    const bool down = buttonDown(input->mouseState, 0);
    const bool wasDown = buttonDown(input->previousMouseState, 0);
    const D3DXVECTOR3& pointer = input->pointerPosition;

    // Only a press moves the hover target. Pressing over nothing sets it to null, and later events
    // then go to the dispatcher itself.
    if (down && !wasDown) {
        pressPosition = pointer;
        if (underPointer.target != hoverTarget.target)
            setHoverTarget(underPointer.target);
    }
    if (!down && wasDown) {
        const D3DXVECTOR3 d = pressPosition - pointer;
        // CLICK goes to the object that was pressed, whatever lies under the pointer at release.
        // An offset of (1, 1, 1) is about 1.73 and clicks; (2, 0, 0) does not.
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < kClickDistance)
            sendPointerEvent(PointerEvent::CLICK, hoverTarget.target);
    }
    const D3DXVECTOR3& delta = input->pointerDelta;
    if (delta.x != 0 || delta.y != 0 || delta.z != 0) {
        sendPointerEvent(PointerEvent::MOVE, hoverTarget.target);
        if (down)
            sendPointerEvent(PointerEvent::DRAG, hoverTarget.target);
    }
    if (input->getPressedKeyRepeated() != 0)
        sendPointerEvent(PointerEvent::KEY, hoverTarget.target);
}

void PointerDispatcher::setHoverTarget(QelBase* object) {
    QelBase* old = hoverTarget.target;
    if (object == old)
        return;
    // LEAVE runs while hoverTarget still holds the old object.
    if (old)
        deliver(PointerEvent::LEAVE, old, object);
    hoverTarget.assign(object);
    if (object)
        deliver(PointerEvent::ENTER, object, nullptr);
}

void PointerDispatcher::sendPointerEvent(int code, QelBase* target) {
    deliver(code, target ? target : this, nullptr);
}

void PointerDispatcher::deliver(int code, QelBase* target, QelBase* next) {
    PointerEvent event;
    event.code = code;
    event.sender = this;
    event.target = target;
    event.dispatcher = this;
    event.next = next;
    deliverPointerEvent(event);
}
