// Intrusive lists and the walk over them, including the walks whose visited node
// changes the list under the iterator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BasicLink.h"

namespace {

using Log = std::vector<std::string>;

// A list node whose destruction can be observed: the destructor writes "~" and the name to the
// log, which lets the tests compare both which nodes died and in what order. A null log makes it
// silent.
struct Node : BasicLink {
    Node(std::string name, Log* log) : name(std::move(name)), log(log) {}
    ~Node() override {
        if (log) log->push_back("~" + name);
    }
    std::string name;
    Log* log;
};

// The cast holds only for links that are Nodes. The list heads in these tests are plain BasicLinks
// and must not be passed.
std::string nameOf(const BasicLink* link) { return static_cast<const Node*>(link)->name; }

// The names in forward order, after checking every link invariant of the head.
std::string order(const BasicLink& head) {
    // Either both ends are null or neither is; a list with only one end set is broken.
    EXPECT_EQ(head.firstChild == nullptr, head.lastChild == nullptr);
    std::string forward;
    const BasicLink* prev = nullptr;
    for (const BasicLink* n = head.firstChild; n; n = n->next) {
        EXPECT_EQ(n->parent, &head);
        // Comparing with the node just passed proves that the back link mirrors the forward link
        // at each step; for the first child the expected value is null.
        EXPECT_EQ(n->prev, prev);
        forward += nameOf(n);
        prev = n;
    }
    EXPECT_EQ(head.lastChild, prev);
    std::string backward;
    // Walks from the tail and puts each name in front, so an intact list spells the same string as
    // the forward walk.
    for (const BasicLink* n = head.lastChild; n; n = n->prev) backward.insert(0, nameOf(n));
    EXPECT_EQ(forward, backward);
    return forward;
}

// Gives each test a fresh head and an empty log. Nodes are made with plain new and belong to the
// list once linked: the head's destructor deletes those still in it, so a test deletes by hand
// only what it has taken out.
class BasicLinkTest : public ::testing::Test {
protected:
    Node* make(const std::string& name) { return new Node(name, &log); }
    // Appends one child per letter; the nodes by letter.
    std::vector<Node*> fill(const std::string& names) {
        // The result is indexed by position in the string: after fill("BD"), element 1 is D. The
        // pointers do not follow later changes and dangle once a node is deleted.
        std::vector<Node*> nodes;
        for (char c : names) {
            nodes.push_back(make(std::string(1, c)));
            head.append(nodes.back());
        }
        return nodes;
    }

    Log log; // outlives the head and so every node
    BasicLink head;
};

TEST_F(BasicLinkTest, AppendToEmptyHeadMakesTheOnlyChild) {
    Node* a = make("A");
    head.append(a);
    EXPECT_EQ(head.firstChild, a);
    EXPECT_EQ(head.lastChild, a);
    EXPECT_EQ(a->prev, nullptr);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->parent, &head);
    EXPECT_EQ(head.count(), 1u);
}

TEST_F(BasicLinkTest, AppendPrependAndInsertBeforeKeepOrderAndLinks) {
    std::vector<Node*> n = fill("BD");
    head.prepend(make("A"));
    // n[1] is D, so C lands between B and D.
    head.insertBefore(make("C"), n[1]);
    head.append(make("E"));
    EXPECT_EQ(order(head), "ABCDE");
    EXPECT_EQ(head.count(), 5u);

    BasicLink empty;
    Node* only = make("X");
    empty.insertBefore(only, nullptr); // an empty list with a null `before` prepends
    EXPECT_EQ(order(empty), "X");
    // remove only unlinks, which hands the node back to the test to delete.
    empty.remove(only);
    delete only;
}

TEST_F(BasicLinkTest, InsertBeforeTheFirstChildMakesTheNodeFirstOfFour) {
    std::vector<Node*> n = fill("ABC");
    head.insertBefore(make("X"), n[0]);
    EXPECT_EQ(order(head), "XABC");
    // The new first child must have no previous link, and firstChild must have moved from A to X.
    EXPECT_EQ(head.firstChild->prev, nullptr);
}

// One removal: the letters to fill the list with, the position to take out, and the letters
// expected to remain. The cases cover an only child, the first, the middle and the last of three.
struct RemoveCase {
    const char* list;
    int index;
    const char* after;
};

class BasicLinkRemoveTest : public BasicLinkTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(BasicLinkRemoveTest, RemoveUnlinksAndMovesTheEnds) {
    std::vector<Node*> n = fill(GetParam().list);
    Node* removed = n[GetParam().index];
    // Read before the removal, so that the checks below can compare the node's links with what
    // they were while it was in the list.
    BasicLink* oldPrev = removed->prev;
    BasicLink* oldNext = removed->next;
    head.remove(removed);
    EXPECT_EQ(order(head), GetParam().after);
    EXPECT_EQ(removed->parent, nullptr);
    // The removed node keeps its stale links until it is inserted again.
    EXPECT_EQ(removed->prev, oldPrev);
    EXPECT_EQ(removed->next, oldNext);
    head.append(removed);
    // Appending must overwrite the stale links. Taking B out of ABC leaves AC, and putting it back
    // gives ACB with all links consistent.
    EXPECT_EQ(order(head), std::string(GetParam().after) + removed->name);
}

INSTANTIATE_TEST_SUITE_P(Cases, BasicLinkRemoveTest,
                         ::testing::Values(RemoveCase{"A", 0, ""}, RemoveCase{"ABC", 0, "BC"},
                                           RemoveCase{"ABC", 1, "AC"}, RemoveCase{"ABC", 2, "AB"}));

TEST_F(BasicLinkTest, DeleteChildrenDeletesLastFirst) {
    // An empty head is a valid input and deletes nothing.
    head.deleteChildren();
    EXPECT_TRUE(log.empty());

    fill("123");
    head.deleteChildren();
    EXPECT_EQ(log, (Log{"~3", "~2", "~1"}));
    EXPECT_EQ(head.firstChild, nullptr);
    EXPECT_EQ(head.lastChild, nullptr);
}

TEST_F(BasicLinkTest, DeletingANodeLeavesItsListAndDeletesItsSubtree) {
    std::vector<Node*> n = fill("ABC");
    n[1]->append(make("x"));
    n[1]->append(make("y"));
    delete n[1];
    // B is logged before its children because the Node destructor body runs first and the base
    // destructor then deletes the children, last one first.
    EXPECT_EQ(log, (Log{"~B", "~y", "~x"}));
    EXPECT_EQ(order(head), "AC");
}

// Visits of one walk, with an action run on each visited node.
template <class Action>
std::string walk(BasicLink& head, int flags, Action action) {
    std::string visits;
    for (ObjectListIterator it(&head, flags); !it.done; it.next()) {
        // The name is taken before the action runs, since the action may delete the node.
        visits += nameOf(it.current);
        action(static_cast<Node*>(it.current));
    }
    return visits;
}

TEST_F(BasicLinkTest, DestroyingWalkSkipsAndDestroysDeadChildren) {
    std::vector<Node*> n = fill("ABC");
    n[1]->bDead = true;
    std::string visits = walk(head, ObjectListIterator::DESTROY, [&](Node* node) {
        if (node == n[0]) log.push_back("visit A");
    });
    EXPECT_EQ(visits, "AC");
    // B dies after A has been visited, which shows that dead children are destroyed as the walk
    // reaches them and not all at the start.
    EXPECT_EQ(log, (Log{"visit A", "~B"}));
    EXPECT_EQ(order(head), "AC");
}

TEST_F(BasicLinkTest, ChildMarkingItselfDeadIsDestroyedWhenTheWalkMovesOn) {
    std::vector<Node*> n = fill("ABC");
    n[1]->bDead = true;
    std::string visits = walk(head, ObjectListIterator::DESTROY, [&](Node* node) {
        // A is still being visited when it marks itself, so it has to survive until the action
        // returns; the name is read from it on the next line. The log then shows ~A followed by
        // ~B, both before C is visited.
        if (node == n[0]) node->bDead = true;
        log.push_back("visit " + node->name);
    });
    EXPECT_EQ(visits, "AC");
    EXPECT_EQ(log, (Log{"visit A", "~A", "~B", "visit C"}));
    EXPECT_EQ(order(head), "C");
}

TEST_F(BasicLinkTest, WalkWithoutDestroySkipsDeadChildrenAndKeepsThem) {
    std::vector<Node*> n = fill("ABC");
    n[1]->bDead = true;
    // With no DESTROY flag the dead B is passed over in both directions but stays linked, and
    // nothing is logged.
    EXPECT_EQ(walk(head, 0, [](Node*) {}), "AC");
    EXPECT_EQ(walk(head, ObjectListIterator::BACKWARDS, [](Node*) {}), "CA");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(order(head), "ABC");
}

TEST_F(BasicLinkTest, BackwardWalkVisitsFromTheLastChild) {
    fill("ABC");
    EXPECT_EQ(walk(head, ObjectListIterator::BACKWARDS, [](Node*) {}), "CBA");
    BasicLink empty;
    ObjectListIterator it(&empty, ObjectListIterator::BACKWARDS | ObjectListIterator::DESTROY);
    // An iterator on an empty list is done from construction, so current is null and must not be
    // used.
    EXPECT_TRUE(it.done);
    EXPECT_EQ(it.current, nullptr);
    it.next(); // a finished walk stays finished
    EXPECT_TRUE(it.done);
}

TEST_F(BasicLinkTest, ChildAppendedDuringTheWalkIsReachedOnlyIfTheNextWasNotFetchedAsEnd) {
    std::vector<Node*> n = fill("AB");
    // While the last child is visited the following node was already fetched as null.
    EXPECT_EQ(walk(head, ObjectListIterator::DESTROY,
                   [&](Node* node) {
                       if (node == n[1]) head.append(make("X"));
                   }),
              "AB");
    // While an earlier child is visited the new child is reached.
    EXPECT_EQ(walk(head, ObjectListIterator::DESTROY,
                   [&](Node* node) {
                       // X from the first walk is still in the list, so this walk starts on ABX
                       // and Y becomes the fourth visit.
                       if (node == n[0]) head.append(make("Y"));
                   }),
              "ABXY");
}

// The visited node changes the list around itself. The walk must neither visit a node
// that left the list nor touch freed memory (the sanitizer build checks the latter).
enum class Change { RemoveFollowing, DeleteFollowing, DeleteSelf, RemoveSelf, DeleteBoth };

// One change made during a walk: the walk's flags, what the visited node does, the names visited,
// the names left in the list, and the log of deletions in order.
struct ChangeCase {
    int flags;
    Change change;
    const char* visits;
    const char* remaining;
    Log deleted;
};

class BasicLinkChangeTest : public BasicLinkTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(BasicLinkChangeTest, WalkStaysSoundWhenTheVisitedNodeChangesTheList) {
    const ChangeCase& c = GetParam();
    std::vector<Node*> n = fill("ABCD");
    const bool backwards = c.flags & ObjectListIterator::BACKWARDS;
    // Either way the actor is the second node visited and `following` would be the third, so there
    // are nodes left on both sides. Backwards the order is D, C, B, A, which makes C the actor and
    // B the following one.
    Node* actor = backwards ? n[2] : n[1];     // B forwards, C backwards
    Node* following = backwards ? n[1] : n[2]; // the node the walk would visit next
    Node* detached = nullptr;

    std::string visits = walk(head, c.flags, [&](Node* node) {
        if (node != actor) return;
        switch (c.change) {
        case Change::RemoveFollowing:
            head.remove(following);
            // A removed node no longer belongs to the head, so it is remembered here and deleted
            // at the end of the test.
            detached = following;
            break;
        case Change::DeleteFollowing:
            delete following;
            break;
        case Change::DeleteSelf:
            delete node;
            break;
        case Change::RemoveSelf:
            head.remove(node);
            detached = node;
            break;
        case Change::DeleteBoth:
            // The following node goes first, and the expected logs depend on this order: ~C then
            // ~B forwards.
            delete following;
            delete node;
            break;
        }
    });
    EXPECT_EQ(visits, c.visits);
    EXPECT_EQ(order(head), c.remaining);
    EXPECT_EQ(log, c.deleted);
    // Comes after the log comparison, so a removal counts as no deletion in the expected values.
    // Deleting null does nothing in the cases that detached no node.
    delete detached;
}

constexpr int FWD = ObjectListIterator::DESTROY;
constexpr int BWD = ObjectListIterator::DESTROY | ObjectListIterator::BACKWARDS;

// For the forward DeleteBoth case the walk visits A and B, B deletes C and then itself, and the
// walk must still arrive at D: visits ABD, remaining AD. Removing or deleting only the visited
// node costs no visit, so those cases still list all four names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasicLinkChangeTest,
    ::testing::Values(ChangeCase{FWD, Change::RemoveFollowing, "ABD", "ABD", {}},
                      ChangeCase{FWD, Change::DeleteFollowing, "ABD", "ABD", {"~C"}},
                      ChangeCase{FWD, Change::DeleteSelf, "ABCD", "ACD", {"~B"}},
                      ChangeCase{FWD, Change::RemoveSelf, "ABCD", "ACD", {}},
                      ChangeCase{FWD, Change::DeleteBoth, "ABD", "AD", {"~C", "~B"}},
                      ChangeCase{BWD, Change::RemoveFollowing, "DCA", "ACD", {}},
                      ChangeCase{BWD, Change::DeleteFollowing, "DCA", "ACD", {"~B"}},
                      ChangeCase{BWD, Change::DeleteSelf, "DCBA", "ABD", {"~C"}},
                      ChangeCase{BWD, Change::DeleteBoth, "DCA", "AD", {"~B", "~C"}}));

TEST_F(BasicLinkTest, NestedWalksAllSkipANodeDeletedInTheInnerOne) {
    std::vector<Node*> n = fill("ABC");
    std::string outer, inner;
    for (ObjectListIterator out(&head, ObjectListIterator::DESTROY); !out.done; out.next()) {
        outer += nameOf(out.current);
        // The inner walk runs only while the outer one stands on A. After it B is gone, and n[1]
        // must not be used again.
        if (out.current != n[0]) continue;
        // Visiting C, the inner walk deletes B: the node both walks have fetched as next.
        for (ObjectListIterator in(&head, ObjectListIterator::BACKWARDS); !in.done; in.next()) {
            inner += nameOf(in.current);
            if (in.current == n[2]) delete n[1];
        }
    }
    EXPECT_EQ(inner, "CA");
    EXPECT_EQ(outer, "AC");
    // B is logged once, so neither iterator destroyed it a second time.
    EXPECT_EQ(log, (Log{"~B"}));
    EXPECT_EQ(order(head), "AC");
}

} // namespace
