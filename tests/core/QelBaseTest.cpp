// Objects: live-object list, state machine, tree walks, pointer search, event route,
// destruction (with and without a role at work), replication of the child list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Packet.h"
#include "engine/core/PointerEvent.h"
#include "engine/core/Property.h"
#include "engine/core/QelBase.h"
#include "engine/net/NetRole.h"
#include "support/TestRoot.h"

namespace {

using Log = std::vector<std::string>;

// A QelBase that writes one line for each hook called on it, so that a test can compare a whole
// sequence of calls with a list of strings. The log is borrowed and must outlive the probe, whose
// destructor still writes to it.
struct Probe : QelBase {
    Probe(std::string name, Log* log) : name(std::move(name)), log(log) {}
    // This body runs before the QelBase destructor, which destroys the children, so an object's
    // line comes before those of its subtree: "~P" stands first when P is deleted.
    ~Probe() override { log->push_back("~" + name); }

    void tick(double time, double dt) override {
        log->push_back(format("tick %s %.1f %.1f", name.c_str(), time, dt));
        // The base method walks the children, so this object's line comes before theirs and its
        // action runs after the whole subtree.
        QelBase::tick(time, dt);
        act();
    }
    void render() override {
        log->push_back("render " + name);
        QelBase::render();
        act();
    }
    // Last thing in a visit: the action may delete this object.
    void act() {
        if (!action) return;
        // The copy keeps the callable alive while it runs; an action that deletes the probe would
        // otherwise destroy the very function being executed.
        std::function<void(Probe&)> a = action;
        a(*this);
    }
    bool isUnderPointer() override { return underPointer; }
    bool onPreviewEvent(PointerEvent&) override { return handle("preview", consumes == "preview"); }
    bool onEvent(PointerEvent&) override { return handle("event", consumes == "event"); }
    bool onBubbleEvent(PointerEvent&) override { return handle("bubble", consumes == "bubble"); }
    void onStateChange() override { log->push_back(format("state %s %d", name.c_str(), stateBase.state)); }

    bool handle(const char* what, bool consumed) {
        // The line is written before the answer is given, so a handler that consumes the event
        // still shows up as the last entry of the route.
        log->push_back(std::string(what) + " " + name);
        return consumed;
    }

    std::string name;
    Log* log;
    std::function<void(Probe&)> action;
    bool underPointer = false;
    std::string consumes; // the handler of this object that consumes events
};

class QelBaseTest : public ::testing::Test {
protected:
    // The fixture keeps no hold on the probe: it dies with its parent, or the test has to delete
    // it.
    Probe* make(const std::string& name, QelBase* parent = nullptr) {
        Probe* p = new Probe(name, &log);
        if (parent) parent->addChild(p);
        return p;
    }
    // Children named by the letters of `names` under `parent`.
    std::vector<Probe*> children(QelBase* parent, const std::string& names) {
        std::vector<Probe*> made;
        // One probe per character, linked in reading order: "AB" makes A the first child and B the
        // last.
        for (char c : names) made.push_back(make(std::string(1, c), parent));
        return made;
    }
    static std::string names(const QelBase& parent) {
        std::string s;
        // The cast is unchecked, so every child of the parent has to be a Probe.
        for (BasicLink* c = parent.firstChild; c; c = c->next) s += static_cast<Probe*>(c)->name;
        return s;
    }

    Log log;
    test::TestRoot root;
};

TEST_F(QelBaseTest, ConstructionDefaultsAndLiveObjectListFromBirthToDeath) {
    LiveObjectLink& live = theQel->liveObjects;
    // The later counts are compared with this one, so objects that are already alive do not
    // disturb the result.
    const uint32_t before = live.count();
    Probe* p = make("P");
    EXPECT_TRUE(p->bVisible);
    EXPECT_FALSE(p->bSkipVisibility);
    EXPECT_FALSE(p->bDead);
    EXPECT_EQ(p->objectUID, -1);
    EXPECT_EQ(p->stateBase.state, 0);
    EXPECT_EQ(p->stateBase.stateGoto, 0);
    EXPECT_EQ(p->stateBase.timeInState, 0.0);
    EXPECT_EQ(p->stateBase.stateLeft, 0.0);
    EXPECT_EQ(p->referrers.firstChild, nullptr);
    EXPECT_EQ(p->getClass()->name, "QelBase");
    EXPECT_EQ(p->liveLink.owner, p);
    EXPECT_EQ(p->liveLink.parent, &live);
    EXPECT_EQ(live.lastChild, &p->liveLink);
    EXPECT_EQ(live.count(), before + 1);

    delete p;
    EXPECT_EQ(live.count(), before);
    // Only addresses are compared here: p is already freed and must not be dereferenced.
    for (BasicLink* l = live.firstChild; l; l = l->next) {
        EXPECT_NE(static_cast<LiveObjectLink*>(l)->owner, p);
    }
}

TEST_F(QelBaseTest, ObjectsOutlivingTheEngineRootDieCleanly) {
    Probe* p = make("P");
    delete root.root;
    // Cleared so that the fixture, which lives on until the end of the test, holds no dangling
    // address.
    root.root = nullptr;
    // The dying root has unlinked the survivors, so the destructor of p has no list to leave.
    EXPECT_EQ(p->liveLink.parent, nullptr);
    delete p;
    EXPECT_EQ(log, Log{"~P"});
}

class QelBaseImmediateStateTest : public QelBaseTest, public ::testing::WithParamInterface<double> {};

TEST_P(QelBaseImmediateStateTest, DelayNotAboveZeroSwitchesAtOnce) {
    Probe* p = make("P");
    // A time other than zero makes the reset to 0.0 below visible.
    p->stateBase.timeInState = 3.0;
    p->stateBase.setState(5, GetParam(), false);
    EXPECT_EQ(p->stateBase.state, 5);
    EXPECT_EQ(p->stateBase.stateGoto, 5);
    EXPECT_EQ(p->stateBase.timeInState, 0.0);
    EXPECT_EQ(log, Log{"state P 5"});

    p->stateBase.setState(5, GetParam(), false); // the pending state again: ignored
    EXPECT_EQ(log.size(), 1u);
    p->stateBase.setState(5, GetParam(), true); // forced: switches again
    EXPECT_EQ(log, (Log{"state P 5", "state P 5"}));
    delete p;
}

INSTANTIATE_TEST_SUITE_P(Delays, QelBaseImmediateStateTest, ::testing::Values(0.0, -1.0));

TEST_F(QelBaseTest, TimedStateSwitchHappensInTheTickThatUsesUpTheDelay) {
    Probe* p = make("P");
    // The delay runs down with the ticks: 0.5 - 0.2 - 0.2 leaves 0.1, and the third tick of 0.2
    // uses that up and switches. The time in the new state starts at 0.0, not at the 0.1 left
    // over.
    p->stateBase.setState(7, 0.5, false);
    EXPECT_EQ(p->stateBase.state, 0);
    p->tick(0.0, 0.2);
    p->tick(0.2, 0.2);
    EXPECT_EQ(p->stateBase.state, 0);
    EXPECT_NEAR(p->stateBase.stateLeft, 0.1, 1e-12);
    EXPECT_NEAR(p->stateBase.timeInState, 0.4, 1e-12);
    p->tick(0.4, 0.2);
    EXPECT_EQ(p->stateBase.state, 7);
    EXPECT_EQ(p->stateBase.timeInState, 0.0); // the overshoot is dropped
    p->tick(0.6, 0.2);
    EXPECT_EQ(p->stateBase.state, 7);
    EXPECT_NEAR(p->stateBase.timeInState, 0.2, 1e-12);
    EXPECT_EQ(log, (Log{"tick P 0.0 0.2", "tick P 0.2 0.2", "tick P 0.4 0.2", "state P 7",
                        "tick P 0.6 0.2"}));

    // The state last switched to is ignored; another state replaces a pending one.
    p->stateBase.setState(7, 0.0, false);
    // The switch to 2 is still pending when the next call replaces it, so state 2 is never
    // entered.
    p->stateBase.setState(2, 5.0, false);
    p->stateBase.setState(3, 0.1, false);
    // Ticking the state part directly skips Probe::tick, so no "tick P" line is logged; 0.2 covers
    // the delay of 0.1 at once.
    p->stateBase.tick(0.8, 0.2);
    EXPECT_EQ(p->stateBase.state, 3);
    EXPECT_EQ(log.back(), "state P 3");
    delete p;
}

TEST_F(QelBaseTest, StatePartSerialisesStateAndRoundedTimeInState) {
    Probe* writer = make("W");
    // A negative value checks that the sign survives the one-byte form.
    writer->stateBase.state = -5;
    writer->stateBase.timeInState = 1.3;
    Packet packet;
    writer->stateBase.serialize(packet);
    EXPECT_EQ(packet.getLength(), 3); // 1-byte int, 2-byte float
    // Only the packet gets the rounded time; writing must leave the object's own value as it was.
    EXPECT_EQ(writer->stateBase.timeInState, 1.3);

    packet.rewindToRead();
    Probe* reader = make("R");
    // The same method writes or reads, depending on the packet's direction, which rewindToRead has
    // just turned round.
    reader->stateBase.serialize(packet);
    EXPECT_EQ(reader->stateBase.state, -5);
    // 0.3 * 1024 is 307.2, cut to 307, and 1 + 307/1024 gives 1.2998046875.
    EXPECT_EQ(reader->stateBase.timeInState, 1.2998046875); // mantissa cut to 10 bits
    delete writer;
    delete reader;
}

enum class Walk { Tick, Render };

// The tick and render walks obey the same rules about dead and deleted children, so each test body
// runs once for either; run and visit hide the difference.
class QelBaseWalkTest : public QelBaseTest, public ::testing::WithParamInterface<Walk> {
protected:
    void run(QelBase* parent) {
        if (GetParam() == Walk::Tick) {
            parent->tick(1.0, 0.5);
        } else {
            parent->render();
        }
    }
    std::string visit(const std::string& name) const {
        // The numbers must match the time and dt passed in run, which reach the children
        // unchanged.
        return GetParam() == Walk::Tick ? "tick " + name + " 1.0 0.5" : "render " + name;
    }
};

TEST_P(QelBaseWalkTest, WalkVisitsLiveChildrenAndDestroysDeadOnes) {
    Probe* parent = make("P");
    std::vector<Probe*> c = children(parent, "ABC");
    // B is dead before the walk starts, so it is destroyed without being visited. A only sets its
    // flag during its own visit, so its visit is logged first and "~A" follows directly, before
    // the walk gets to B.
    c[1]->bDead = true;
    c[0]->action = [](Probe& self) { self.bDead = true; }; // dead while visited
    run(parent);
    EXPECT_EQ(log, (Log{visit("P"), visit("A"), "~A", "~B", visit("C")}));
    EXPECT_EQ(names(*parent), "C");
    delete parent;
}

TEST_P(QelBaseWalkTest, ChildDeletingItsNextSiblingDuringTheWalkIsSafe) {
    Probe* parent = make("P");
    std::vector<Probe*> c = children(parent, "ABCD");
    // C is the sibling right after B, so a walk that fetched the next child before visiting B
    // would step onto freed memory.
    c[1]->action = [&](Probe&) { delete c[2]; };
    // D deletes itself as the last step of its visit, so the walk must not read D's flag or link
    // afterwards.
    c[3]->action = [](Probe& self) { delete &self; };
    run(parent);
    EXPECT_EQ(log, (Log{visit("P"), visit("A"), visit("B"), "~C", visit("D"), "~D"}));
    EXPECT_EQ(names(*parent), "AB");
    delete parent;
}

INSTANTIATE_TEST_SUITE_P(Walks, QelBaseWalkTest, ::testing::Values(Walk::Tick, Walk::Render));

TEST_F(QelBaseTest, ChildrenDieLastFirst) {
    Probe* parent = make("P");
    children(parent, "ABC");
    parent->destroyChildren();
    EXPECT_EQ(log, (Log{"~C", "~B", "~A"}));
    EXPECT_EQ(parent->firstChild, nullptr);

    log.clear();
    std::vector<Probe*> c = children(parent, "XY");
    // A second level under X shows the order across levels: P's own line, then its children Y and
    // X from the last, then X's children 2 and 1.
    children(c[0], "12");
    delete parent;
    EXPECT_EQ(log, (Log{"~P", "~Y", "~X", "~2", "~1"}));
}

struct SearchCase {
    // The number of matches to pass over: 0 returns the first match, C, and 3 returns the last
    // one, P.
    int skip;
    const char* found; // "" for none
};

class QelBaseSearchTest : public QelBaseTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(QelBaseSearchTest, MatchesCountChildSubtreesFromTheLastThenTheObject) {
    // P (matches) with children A (matches, with child a1 matching), B (no), C (matches).
    Probe* p = make("P");
    std::vector<Probe*> c = children(p, "ABC");
    Probe* a1 = make("a1", c[0]);
    p->underPointer = c[0]->underPointer = a1->underPointer = c[2]->underPointer = true;

    // A local copy, because the search takes skip by reference and counts it down at each match.
    int skip = GetParam().skip;
    QelBase* found = p->findUnderPointer(skip);
    EXPECT_EQ(found ? static_cast<Probe*>(found)->name : "", GetParam().found);
    if (!found) {
        // With four matches, a skip of 4 ends at 0 and a skip of 6 ends at 2.
        EXPECT_EQ(skip, GetParam().skip - 4); // every match counted once
    }
    delete p;
}

// Order of the matches: C, a1, A, P.
INSTANTIATE_TEST_SUITE_P(Cases, QelBaseSearchTest,
                         ::testing::Values(SearchCase{0, "C"}, SearchCase{1, "a1"},
                                           SearchCase{2, "A"}, SearchCase{3, "P"},
                                           SearchCase{4, ""}, SearchCase{6, ""}));

TEST_F(QelBaseTest, IsUnderPointerDefaultsToFalse) {
    QelBase plain;
    int skip = 0;
    EXPECT_EQ(plain.findUnderPointer(skip), nullptr);
    // Without a match nothing is counted, so skip keeps its value.
    EXPECT_EQ(skip, 0);
}

struct RouteCase {
    const char* consumer; // "object handler" that answers true, or ""
    bool consumed;
    Log route;
};

class QelBaseRouteTest : public QelBaseTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(QelBaseRouteTest, EventPreviewsFromTheRootThenTargetThenBubblesUp) {
    Probe* g = make("G");
    Probe* p = make("P", g);
    Probe* t = make("T", p);
    std::string consumer = GetParam().consumer;
    for (Probe* o : {g, p, t}) {
        // The space in the prefix ends the object name: "P bubble" starts with "P ", so P is
        // chosen and the rest, "bubble", names its consuming handler. The size check leaves out
        // the empty consumer, for which no probe consumes.
        if (consumer.size() > 2 && consumer.substr(0, o->name.size() + 1) == o->name + " ") {
            o->consumes = consumer.substr(o->name.size() + 1);
        }
    }
    PointerEvent event;
    event.code = PointerEvent::CLICK;
    // The target alone fixes the route, since its ancestors P and G are reached through the parent
    // links.
    event.target = t;
    EXPECT_EQ(deliverPointerEvent(event), GetParam().consumed);
    EXPECT_EQ(log, GetParam().route);
    log.clear();
    delete g;
}

// The target gets neither preview nor bubble, only the event itself. Delivery stops at the first
// handler that answers true, and with no consumer all five calls are made and the result is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, QelBaseRouteTest,
    ::testing::Values(
        RouteCase{"", false, {"preview G", "preview P", "event T", "bubble P", "bubble G"}},
        RouteCase{"G preview", true, {"preview G"}},
        RouteCase{"P preview", true, {"preview G", "preview P"}},
        RouteCase{"T event", true, {"preview G", "preview P", "event T"}},
        RouteCase{"P bubble", true, {"preview G", "preview P", "event T", "bubble P"}}));

TEST_F(QelBaseTest, FindContextIsTheObjectOrItsNearestContextAncestor) {
    // These objects live on the stack, so no parent may delete them; the tree is taken apart by
    // hand before the scope ends.
    Context outer;
    Context inner;
    outer.addChild(&inner);
    QelBase middle;
    inner.addChild(&middle);
    QelBase leaf;
    middle.addChild(&leaf);

    // The plain object in between is passed over, and the search stops at inner without going on
    // to outer.
    EXPECT_EQ(leaf.findContext(), &inner);
    EXPECT_EQ(inner.findContext(), &inner);
    EXPECT_EQ(outer.findContext(), &outer);

    // Once cut off, leaf has no ancestor at all, so the search runs out and ends the process.
    // EXPECT_EXIT does this in a child process, and the objects here stay usable.
    middle.removeChild(&leaf);
    EXPECT_EXIT(leaf.findContext(), ::testing::ExitedWithCode(255),
                "Could not find any Context object\\.(.|\n)*QelBase::findContext");
    inner.removeChild(&middle);
    outer.removeChild(&inner);
}

TEST_F(QelBaseTest, DeletingARegisteredObjectWhileARoleIsAtWorkIsFatal) {
    Probe* p = make("P");
    // Any id other than the default -1 makes the object count as registered; 5 reappears in the
    // message.
    p->objectUID = 5;
    {
        // The role puts itself in THEROLE for the length of this block, and leaving the block sets
        // THEROLE back to null.
        NetRole role(true);
        ASSERT_EQ(THEROLE, &role);
        // The delete happens in the child process of the death test, so p is still alive here and
        // can be destroyed below.
        EXPECT_EXIT(delete p, ::testing::ExitedWithCode(255),
                    "Deletion of registered object 5 is not allowed \\(use NETDELETE instead\\)\\."
                    "(.|\n)*QelBase::~QelBase");
    }
    // Without a role at work the object dies at once, through destroy as well.
    EXPECT_EQ(THEROLE, nullptr);
    p->destroy();
    EXPECT_EQ(log, Log{"~P"});
}

TEST_F(QelBaseTest, RegisteredObjectsDieThroughTheNetworkDelete) {
    NetRole role(true);
    Probe* parent = make("P");
    std::vector<Probe*> c = children(parent, "AB");
    // Registration is done by hand on both sides, the object's id and the role's map. B stays
    // unregistered, so the parent has a child of either kind.
    c[0]->objectUID = 7;
    role.objectMap[7] = c[0];
    parent->objectUID = 3;
    role.objectMap[3] = parent;

    parent->destroy(); // unregistered first, so its check passes; A goes the same way
    EXPECT_TRUE(role.objectMap.empty());
    EXPECT_EQ(log, (Log{"~P", "~B", "~A"}));
}

// The child list travels as object ids; the reader resolves them through the role at work.
class QelBaseReplicateTest : public QelBaseTest {
protected:
    // The id has to be set in the object and in the map together: the map resolves ids read from a
    // packet, while the object's own id is what gets written and what the destructor checks.
    Probe* registered(const std::string& name, int32_t id) {
        Probe* p = make(name);
        p->objectUID = id;
        role.objectMap[id] = p;
        return p;
    }
    // Lets every registered object die without the network delete.
    void releaseAll() {
        // With the id back at -1 the destructor's check passes although the role is still at work.
        // The objects stay alive, so this has to run before the test deletes them.
        for (auto& [id, object] : role.objectMap) object->objectUID = -1;
        role.objectMap.clear();
    }

    NetRole role{true};
};

TEST_F(QelBaseReplicateTest, RegisteredChildrenTravelAndAreLinkedInOrder) {
    Probe* writer = make("W");
    children(writer, "ABC");
    // A and C get ids but no map entry, because the same ids must lead to X and Z on the reading
    // side. B keeps -1 and is left out of the packet.
    static_cast<Probe*>(writer->firstChild)->objectUID = 2;
    static_cast<Probe*>(writer->lastChild)->objectUID = 3;
    Packet packet;
    writer->netReplicate(packet);
    // One bit byte, the ids 2 and 3 and the closing null.
    EXPECT_EQ(packet.getLength(), 4);

    Probe* x = registered("X", 2);
    Probe* z = registered("Z", 3);
    Probe* reader = make("R");
    packet.rewindToRead();
    reader->netReplicate(packet);
    EXPECT_FALSE(packet.isFailed());
    EXPECT_TRUE(packet.isExhausted());
    EXPECT_EQ(names(*reader), "XZ");

    EXPECT_EQ(x->parent, reader);
    EXPECT_EQ(z->parent, reader);

    // The writer's children are not in the map, so releaseAll would miss them, and deleting them
    // with an id set is fatal while the role is at work.
    for (BasicLink* c = writer->firstChild; c; c = c->next) static_cast<Probe*>(c)->objectUID = -1;
    releaseAll();
    delete writer;
    delete reader; // and X and Z with it
}

TEST_F(QelBaseReplicateTest, ChildlessObjectWritesOneClearBit) {
    Probe* writer = make("W");
    Packet packet;
    writer->netReplicate(packet);
    packet.rewindToRead();
    Probe* reader = make("R");
    reader->netReplicate(packet);
    // The clear bit stands alone: no ids and no closing null follow it.
    EXPECT_EQ(packet.getLength(), 1);
    EXPECT_TRUE(packet.isExhausted());
    EXPECT_EQ(reader->firstChild, nullptr);
    delete writer;
    delete reader;
}

enum class BadChild { AlreadyLinked, Itself, Ancestor };

class QelBaseBadChildTest : public QelBaseReplicateTest, public ::testing::WithParamInterface<BadChild> {};

// The starting tree is T with child R, and E with child O. R reads a packet naming one child it
// cannot take: O, which already has a parent, R itself, or its own parent T.
TEST_P(QelBaseBadChildTest, ChildThatCannotBeLinkedFailsThePacket) {
    Probe* top = registered("T", 2);
    Probe* reader = registered("R", 3);
    top->addChild(reader);
    Probe* other = registered("O", 4);
    Probe* elsewhere = make("E");
    elsewhere->addChild(other);
    int32_t id = 4;
    if (GetParam() == BadChild::Itself) {
        top->removeChild(reader); // unlinked, so only the loop check can refuse it
        id = 3;
    } else if (GetParam() == BadChild::Ancestor) {
        // T has no parent, so being linked already is no reason to refuse it; putting it under its
        // own child would close a loop.
        id = 2;
    }

    Packet packet;
    // The packet is put together by hand in the layout netReplicate reads: a set bit, one id, and
    // a null that ends the list.
    uint8_t bit = 1;
    packet.doBit(bit, 0);
    packet.doUInt(id);
    int32_t end = 0;
    packet.doUInt(end);
    packet.rewindToRead();
    reader->netReplicate(packet);

    // A bad id marks the packet as failed instead of ending the process, and the links stay as
    // they were.
    EXPECT_TRUE(packet.isFailed());
    EXPECT_EQ(reader->firstChild, nullptr);
    EXPECT_EQ(other->parent, elsewhere);
    EXPECT_EQ(top->parent, nullptr);
    releaseAll();
    // Only the Itself case has cut the reader loose; otherwise it is still T's child and dies with
    // it, so deleting it here as well would free it twice.
    if (!reader->parent) delete reader;
    delete top;
    delete elsewhere;
}

INSTANTIATE_TEST_SUITE_P(Cases, QelBaseBadChildTest,
                         ::testing::Values(BadChild::AlreadyLinked, BadChild::Itself, BadChild::Ancestor));

TEST_F(QelBaseReplicateTest, PropertyTreeNamesTheObjectAndHoldsTheStateContainer) {
    Probe* p = make("P");
    PropertyContainer* tree = p->createPropertyContainer();
    const auto address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
    EXPECT_EQ(tree->name, format("QelBase (%08lx)", address));
    std::string shape;
    // Each property adds "name/flags " to the string, with nested ones right after their
    // container, so a single comparison covers names, flags, order and nesting.
    for (BasicLink* c = tree->firstChild; c; c = c->next) {
        auto* prop = static_cast<Property*>(c);
        shape += format("%s/%u ", prop->name.c_str(), prop->flags);
        for (BasicLink* n = prop->firstChild; n; n = n->next) {
            auto* inner = static_cast<Property*>(n);
            shape += format("%s/%u ", inner->name.c_str(), inner->flags);
        }
    }
    EXPECT_EQ(shape, "objectUID/3 StateBase/0 state/0 timeInState/4 stateLeft/1 stateGoto/1 ");
    // The tree belongs to the caller and is not deleted along with the object.
    delete tree;
    delete p;
}

TEST_F(QelBaseReplicateTest, NetSerializeCarriesStateAndRegisteredChildren) {
    Probe* writer = make("W");
    writer->stateBase.state = 4;
    writer->stateBase.timeInState = 0.5;
    writer->stateBase.stateLeft = 9.0; // not serialised
    std::vector<Probe*> c = children(writer, "AB");
    // B alone has an id, so it is the one child that travels; X, registered under the same id,
    // takes its place for the reader.
    c[1]->objectUID = 2;
    Packet packet;
    writer->netSerialize(packet);

    Probe* x = registered("X", 2);
    Probe* reader = make("R");
    packet.rewindToRead();
    reader->netSerialize(packet);
    EXPECT_TRUE(packet.isExhausted());
    EXPECT_FALSE(packet.isFailed());
    EXPECT_EQ(reader->stateBase.state, 4);
    // 0.5 is a power of two, so the short float carries it exactly.
    EXPECT_EQ(reader->stateBase.timeInState, 0.5);
    EXPECT_EQ(reader->stateBase.stateLeft, 0.0);
    EXPECT_EQ(x->parent, reader);

    c[1]->objectUID = -1;
    releaseAll();
    delete writer;
    delete reader;
}

TEST_F(QelBaseReplicateTest, NetSerializeChecksTheObjectMarkerOfClassIdPackets) {
    Probe* writer = make("W");
    Packet packet(Packet::FLAG_DEFAULT | Packet::FLAG_CLASSIDS, 64);
    writer->netSerialize(packet);
    // The state (3 bytes), the marker, then the children bit.
    ASSERT_EQ(packet.getLength(), 8);
    // The marker 0xfefdfcfb follows the three state bytes with its low byte first, so it fills
    // offsets 3 to 6 from 0xfb up to 0xfe.
    EXPECT_EQ(packet.buffer[3], 0xfb);
    EXPECT_EQ(packet.buffer[6], 0xfe);
    packet.buffer[4] = 0; // damage the marker
    packet.rewindToRead();
    EXPECT_EXIT(writer->netSerialize(packet), ::testing::ExitedWithCode(255), "marker==0xfefdfcfb");
    delete writer;
}

} // namespace
