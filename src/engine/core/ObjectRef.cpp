/*
 * Keeps the target and the referrer lists in step: assign leaves the old list before joining the
 * new one, and both destruction and reading go through it.
 */
#include "engine/core/ObjectRef.h"

#include "engine/core/Packet.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Qel.h"
#include "engine/core/QelBase.h"

ObjectRef::~ObjectRef() { assign(nullptr); }

void ObjectRef::assign(QelBase* newTarget) {
    QelBase* old = target;
    if (old) old->referrers.remove(this);
    target = newTarget;
    if (newTarget) newTarget->referrers.append(this);
    // Setting null over null, or switching to another object, sends no event.
    if (!newTarget && old && owner) {
        PointerEvent event;
        event.code = PointerEvent::REFERENCE_CLEARED;
        event.sender = nullptr;
        event.target = owner;
        event.dispatcher = theQel ? theQel->pointerDispatcher : nullptr;
        event.ref = this;
        deliverPointerEvent(event);
    }
}

void ObjectRef::serialize(Packet& packet) {
    if (packet.bWriting) {
        QelBase* p = target;
        packet.doPointer2(p);
        return;
    }
    QelBase* p = nullptr;
    packet.doPointer2(p);
    assign(p);
}
