// Weak references: cleared when the target dies, with one reference-cleared event
// to the owner along the usual event route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectRef.h"
#include "engine/core/Packet.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/QelBase.h"
#include "engine/net/NetRole.h"
#include "support/TestRoot.h"

namespace {

// Keeps every event it is offered, at each stage of the route.
struct Holder : QelBase {
    // The event is copied, so a test can still read its fields after the dispatch has returned.
    struct Seen {
        std::string stage;
        PointerEvent event;
    };
    bool onPreviewEvent(PointerEvent& e) override { return keep("preview", e, consumePreview); }
    bool onEvent(PointerEvent& e) override { return keep("event", e, false); }
    bool onBubbleEvent(PointerEvent& e) override { return keep("bubble", e, false); }
    // Each handler records first and then returns whether it consumed the event. Only the preview
    // handler can answer true, and only while consumePreview is set.
    bool keep(const char* stage, PointerEvent& e, bool consume) {
        seen.push_back({stage, e});
        return consume;
    }

    std::vector<Seen> seen;
    bool consumePreview = false;
};

// Member order matters: ref is declared last and so destroyed first, while the owner it may still
// have to tell exists.
class ObjectRefTest : public ::testing::Test {
protected:
    test::TestRoot root;
    Holder owner;
    ObjectRef ref{&owner};
};

TEST_F(ObjectRefTest, TargetDeathClearsTheReferenceWithOneEventToTheOwner) {
    QelBase* target = new QelBase;
    ref.assign(target);
    EXPECT_EQ(ref.target, target);
    // The reference is itself a node in the target's list of referrers, so its parent is that
    // list.
    EXPECT_EQ(ref.parent, &target->referrers);

    delete target;
    EXPECT_EQ(ref.target, nullptr);
    EXPECT_EQ(ref.parent, nullptr);
    ASSERT_EQ(owner.seen.size(), 1u);
    const PointerEvent& e = owner.seen[0].event;
    // The owner has no parent here, so no preview or bubble stage comes before or after its own.
    EXPECT_EQ(owner.seen[0].stage, "event");
    EXPECT_EQ(e.code, PointerEvent::REFERENCE_CLEARED);
    EXPECT_EQ(e.target, &owner);
    EXPECT_EQ(e.sender, nullptr);
    EXPECT_EQ(e.ref, &ref);
    EXPECT_EQ(e.next, nullptr);
    EXPECT_EQ(e.dispatcher, theQel->pointerDispatcher);
}

TEST_F(ObjectRefTest, EveryReferenceToADyingTargetIsCleared) {
    Holder second;
    ObjectRef other{&second};
    // Without an owner there is nobody to tell, but the target's death must still clear the
    // reference.
    ObjectRef ownerless;
    QelBase* target = new QelBase;
    ref.assign(target);
    other.assign(target);
    ownerless.assign(target);
    EXPECT_EQ(target->referrers.count(), 3u);

    delete target;
    EXPECT_EQ(ref.target, nullptr);
    EXPECT_EQ(other.target, nullptr);
    EXPECT_EQ(ownerless.target, nullptr);
    EXPECT_EQ(owner.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
}

TEST_F(ObjectRefTest, ReassigningMovesBetweenReferrerListsWithoutAnEvent) {
    QelBase a, b;
    ref.assign(&a);
    // Going straight from one target to another unlinks the reference from the first list and
    // links it into the second. The owner hears only of a change to null.
    ref.assign(&b);
    EXPECT_EQ(a.referrers.firstChild, nullptr);
    EXPECT_EQ(b.referrers.firstChild, &ref);
    // Assigning the target it already has must not link the reference twice, so the count stays at
    // 1.
    ref.assign(&b);
    EXPECT_EQ(b.referrers.count(), 1u);
    EXPECT_TRUE(owner.seen.empty());

    ref.assign(nullptr); // clearing a set reference tells the owner
    ref.assign(nullptr); // an empty one does not
    EXPECT_EQ(owner.seen.size(), 1u);
    EXPECT_EQ(b.referrers.firstChild, nullptr);
}

TEST_F(ObjectRefTest, EventTakesTheRouteThroughTheOwnersParents) {
    Holder parent;
    // With a parent the route is preview at the parent, event at the owner, then bubble at the
    // parent.
    parent.addChild(&owner);
    QelBase target;
    ref.assign(&target);
    ref.assign(nullptr);
    ASSERT_EQ(parent.seen.size(), 2u);
    EXPECT_EQ(parent.seen[0].stage, "preview");
    EXPECT_EQ(parent.seen[1].stage, "bubble");
    EXPECT_EQ(owner.seen.size(), 1u);

    parent.consumePreview = true; // a parent that consumes the preview ends the route
    ref.assign(&target);
    ref.assign(nullptr);
    // Two entries from the first round plus one preview make 3. The owner stays at 1, because the
    // consumed preview stopped the event before it.
    EXPECT_EQ(parent.seen.size(), 3u);
    EXPECT_EQ(owner.seen.size(), 1u);
    // The owner belongs to the fixture and outlives this local parent, so it is detached first.
    parent.removeChild(&owner);
}

TEST_F(ObjectRefTest, DyingReferenceLeavesItsTargetAndTellsItsOwner) {
    QelBase target;
    {
        // The inner scope ends the reference while both its target and its owner are alive.
        ObjectRef scoped{&owner};
        scoped.assign(&target);
        EXPECT_EQ(target.referrers.count(), 1u);
    }
    EXPECT_EQ(target.referrers.firstChild, nullptr);
    EXPECT_EQ(owner.seen.size(), 1u);
}

TEST_F(ObjectRefTest, SerialisedAsTheTargetsObjectId) {
    NetRole role(true);
    QelBase target;
    // Writing takes the id from objectUID and reading looks it up in the role's objectMap, so both
    // are filled in by hand.
    target.objectUID = 9;
    role.objectMap[9] = &target;
    ref.assign(&target);

    Packet packet;
    ref.serialize(packet);
    ObjectRef none;
    none.serialize(packet);
    // Id 9 and the null reference take one byte each.
    EXPECT_EQ(packet.getLength(), 2);

    packet.rewindToRead();
    ObjectRef read;
    ObjectRef stale;
    QelBase old;
    stale.assign(&old);
    read.serialize(packet);
    stale.serialize(packet); // reads the null reference and clears the stale target
    EXPECT_EQ(read.target, &target);
    EXPECT_EQ(stale.target, nullptr);
    EXPECT_EQ(old.referrers.firstChild, nullptr);

    target.objectUID = -1;
}

} // namespace
