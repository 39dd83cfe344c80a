// A weak reference to an object: it sits in the target's referrer list and is cleared
// when the target dies, which its owner learns through a reference-cleared event.
#pragma once

#include "engine/core/BasicLink.h"

class Packet;
class QelBase;

class ObjectRef : public BasicLink {
public:
    // `owner` receives the reference-cleared event (normally the holder itself).
    explicit ObjectRef(QelBase* owner = nullptr) : owner(owner) {}
    // Clears the reference, which tells the owner when it was set.
    ~ObjectRef() override;

    // Leaves the old target's referrers and joins the new one's. Clearing a set
    // reference sends the owner the reference-cleared event.
    void assign(QelBase* newTarget);
    // The target as an object pointer; reading assigns what was read.
    void serialize(Packet& packet);

    QelBase* target = nullptr;
    QelBase* owner = nullptr;
};
