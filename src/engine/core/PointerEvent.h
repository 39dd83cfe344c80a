// The record of one pointer event, and its route: the parent chain previews it from
// the root down, the target handles it, then the parent chain bubbles it back up.
#pragma once

#include <cstdint>

#include "engine/core/QelBase.h"

class ObjectRef;
class PointerDispatcher;

struct PointerEvent {
    enum Code : int32_t {
        REFERENCE_CLEARED = 0,
        LEAVE = 2,
        ENTER = 3,
        CLICK = 4,
        DRAG = 5,
        KEY = 6,
        MOVE = 7,
    };

    int32_t code = REFERENCE_CLEARED;
    // The dispatcher for pointer events; null for the reference-cleared event.
    QelBase* sender = nullptr;
    QelBase* target = nullptr;
    PointerDispatcher* dispatcher = nullptr;
    // For REFERENCE_CLEARED the reference that was cleared.
    ObjectRef* ref = nullptr;
    // For LEAVE the object that becomes the hover target.
    QelBase* next = nullptr;
};

// Delivers the event to its target; true when some object consumed it.
inline bool deliverPointerEvent(PointerEvent& event) {
    QelBase* target = event.target;
    QelBase* parent = static_cast<QelBase*>(target->parent);
    if (parent && parent->previewEvent(event)) return true;
    if (target->onEvent(event)) return true;
    return parent && parent->bubbleEvent(event);
}
