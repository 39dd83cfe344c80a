// Connects the mouse to the object trees: once a ticking frame it notes the object
// under the pointer in the top screen, makes the object under a press of the first
// button the hover target, and sends that target the frame's pointer events.
#pragma once

#include "engine/core/ObjectRef.h"
#include "engine/core/QelBase.h"
#include "qelplat/d3dx8.h"

class PointerDispatcher : public QelBase {
public:
    PointerDispatcher();
    // Clears both references (their events reach the dispatcher alone).
    ~PointerDispatcher() override;

    // The frame's step over the tree below `root` (the screen stack, which searches
    // only its top screen).
    void update(QelBase* root);
    // The old target hears LEAVE (with the new one as `next`), the new one ENTER;
    // nothing when the target does not change.
    void setHoverTarget(QelBase* object);
    // Delivers a pointer event to `target`, or to the dispatcher itself when null.
    void sendPointerEvent(int code, QelBase* target);

    // A release at least this far from its press is no click.
    static constexpr float kClickDistance = 2.0f;

    D3DXVECTOR3 pressPosition{0, 0, 0}; // the input's pointer at the last press of button 0
    ObjectRef hoverTarget{this};
    ObjectRef underPointer{this};

private:
    void deliver(int code, QelBase* target, QelBase* next);
};
