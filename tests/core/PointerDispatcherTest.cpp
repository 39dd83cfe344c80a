// The pointer dispatcher on a whole engine root: the hover target taken on a press,
// enter and leave, the click within 2 units of the press, move and drag, key events,
// Tab reaching the object beneath, a dying target and the role left unset.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ObjectRef.h"
#include "engine/core/PointerDispatcher.h"
#include "engine/core/PointerEvent.h"
#include "engine/net/NetRole.h"
#include "support/ScreenStackFixture.h"

namespace {

struct Seen {
    int code;
    QelBase* sender;
    QelBase* next;
    ObjectRef* ref;
    bool operator==(const Seen&) const = default;
};

// Notes the events it receives as the target.
class Target : public QelBase {
public:
    // Under the pointer while the input's pointer is within `half` of (x, y).
    Target(float x, float y, float half = 20) : x(x), y(y), half(half) {}
    bool isUnderPointer() override {
        const D3DXVECTOR3& p = theQel->input->pointerPosition;
        return p.x >= x - half && p.x < x + half && p.y >= y - half && p.y < y + half;
    }
    bool onEvent(PointerEvent& e) override {
        seen.push_back({e.code, e.sender, e.next, e.ref});
        return false;
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const Seen& s : seen)
            out.push_back(s.code);
        return out;
    }
    float x, y, half;
    std::vector<Seen> seen;
};

class RecordingDispatcher : public PointerDispatcher {
public:
    bool onEvent(PointerEvent& e) override {
        seen.push_back({e.code, e.sender, e.next, e.ref});
        return false;
    }
    std::vector<Seen> seen;
};

class PointerDispatcherTest : public test::ScreenStackFixture {
protected:
    void TearDown() override {
        delete dispatcher;
        delete root;
        ScreenStackFixture::TearDown();
    }
    // One frame: the devices are read, then the dispatcher runs over `root`.
    void step(double seconds = kFrame) {
        advance(seconds);
        dispatcher->update(root);
    }
    void press(int button = 0) {
        plat::null::setMouseButton(button, true);
        step();
    }
    void release(int button = 0) {
        plat::null::setMouseButton(button, false);
        step();
    }
    void move(int dx, int dy) {
        plat::null::moveMouse(dx, dy);
        step();
    }

    QelBase* root = new QelBase;
    RecordingDispatcher* dispatcher = new RecordingDispatcher;
};

// Pressed at the pointer's start, dragged right by `counts` at half a unit each, released.
struct ReleaseCase {
    const char* name;
    int counts;
    std::vector<int> codes;
};

class ReleaseDistance : public PointerDispatcherTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseDistance, ClicksOnlyBelowTwoUnitsFromThePress) {
    qel->input->mouseSensitivity = 0.5;
    auto* a = new Target(400, 300);
    root->append(a);
    press();
    move(GetParam().counts, 0);
    release();
    EXPECT_EQ(a->codes(), GetParam().codes);
    for (const Seen& s : a->seen)
        EXPECT_EQ(s.sender, dispatcher);
    EXPECT_EQ(dispatcher->hoverTarget.target, a); // a release keeps the target
}

INSTANTIATE_TEST_SUITE_P(Cases, ReleaseDistance,
                         ::testing::Values(ReleaseCase{"Still", 0, {3, 4}},
                                           ReleaseCase{"OneAndAHalfUnits", 3, {3, 7, 5, 4}},
                                           ReleaseCase{"TwoUnits", 4, {3, 7, 5}},
                                           ReleaseCase{"TenUnits", 20, {3, 7, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerDispatcherTest, OnlyTheFirstButtonTakesTheTargetAndClicks) {
    auto* a = new Target(400, 300);
    root->append(a);
    press(1);
    release(1);
    EXPECT_TRUE(a->seen.empty());
    EXPECT_EQ(dispatcher->hoverTarget.target, nullptr);
    EXPECT_TRUE(dispatcher->seen.empty()); // no click, not even to the dispatcher
}

TEST_F(PointerDispatcherTest, PressOnEmptySpaceLeavesTheTargetAndMovesGoToTheDispatcher) {
    auto* a = new Target(400, 300);
    root->append(a);
    press();
    release();
    move(100, 0); // off A: hovering alone does not change the target
    EXPECT_EQ(dispatcher->underPointer.target, nullptr);
    EXPECT_EQ(dispatcher->hoverTarget.target, a);
    EXPECT_EQ(a->codes(), (std::vector<int>{3, 4, 7}));

    press();
    ASSERT_EQ(a->seen.size(), 4u);
    EXPECT_EQ(a->seen.back(), (Seen{PointerEvent::LEAVE, dispatcher, nullptr, nullptr}));
    EXPECT_EQ(dispatcher->hoverTarget.target, nullptr);

    dispatcher->seen.clear();
    move(5, 0);
    ASSERT_EQ(dispatcher->seen.size(), 2u); // a move and, with the button down, a drag
    EXPECT_EQ(dispatcher->seen[0], (Seen{PointerEvent::MOVE, dispatcher, nullptr, nullptr}));
    EXPECT_EQ(dispatcher->seen[1].code, PointerEvent::DRAG);
    EXPECT_EQ(a->seen.size(), 4u);
}

TEST_F(PointerDispatcherTest, LeaveNamesTheNextTarget) {
    auto* a = new Target(400, 300);
    auto* b = new Target(500, 300);
    root->append(a);
    root->append(b);
    press();
    release();
    movePointerTo(500, 300);
    step();
    press();
    EXPECT_EQ(a->seen.back(), (Seen{PointerEvent::LEAVE, dispatcher, b, nullptr}));
    EXPECT_EQ(b->codes(), (std::vector<int>{3}));
}

TEST_F(PointerDispatcherTest, PressOnTheTargetAgainSendsNoEnter) {
    auto* a = new Target(400, 300);
    root->append(a);
    press();
    release();
    press();
    EXPECT_EQ(a->codes(), (std::vector<int>{3, 4}));
}

class TabCase : public PointerDispatcherTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TabCase, TabHeldPicksTheObjectBeneath) {
    const bool tab = GetParam();
    auto* lower = new Target(400, 300);
    auto* upper = new Target(400, 300); // the last child is searched first: on top
    root->append(lower);
    root->append(upper);
    plat::null::setKey(DIK_TAB, tab);
    press();
    EXPECT_EQ(dispatcher->underPointer.target, tab ? lower : upper);
    EXPECT_EQ(dispatcher->hoverTarget.target, tab ? lower : upper);
}

INSTANTIATE_TEST_SUITE_P(Held, TabCase, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tab" : "NoTab"; });

TEST_F(PointerDispatcherTest, KeysGoToTheTargetOnThePressAndOnRepeats) {
    auto* a = new Target(400, 300);
    root->append(a);
    press();
    release();
    a->seen.clear();
    plat::null::setKey(DIK_A, true);
    step();
    step(); // held, before its repeat time
    EXPECT_EQ(a->codes(), (std::vector<int>{PointerEvent::KEY}));
    step(qel->input->repeatDelay); // past the repeat delay

    EXPECT_EQ(a->codes(), (std::vector<int>{PointerEvent::KEY, PointerEvent::KEY}));
}

TEST_F(PointerDispatcherTest, DyingTargetClearsTheReferenceWithoutALeave) {
    auto* a = new Target(400, 300);
    root->append(a);
    press();
    dispatcher->seen.clear();
    delete a;
    EXPECT_EQ(dispatcher->hoverTarget.target, nullptr);
    EXPECT_EQ(dispatcher->underPointer.target, nullptr);
    // Only the dispatcher, the owner of both references, hears of it.
    ASSERT_EQ(dispatcher->seen.size(), 2u);
    for (const Seen& s : dispatcher->seen) {
        EXPECT_EQ(s.code, PointerEvent::REFERENCE_CLEARED);
        EXPECT_EQ(s.sender, nullptr);
    }
    EXPECT_TRUE(dispatcher->seen[0].ref == &dispatcher->hoverTarget ||
                dispatcher->seen[1].ref == &dispatcher->hoverTarget);
}

TEST_F(PointerDispatcherTest, UpdateRunsWithoutARole) {
    NetRole role(true); // a new role is the one at work
    ASSERT_EQ(THEROLE, &role);
    step();
    EXPECT_EQ(THEROLE, nullptr);
}

TEST_F(PointerDispatcherTest, TheRootOwnsOneDispatcher) {
    ASSERT_NE(qel->pointerDispatcher, nullptr);
    // It reports the class record of QelBase: it is not registered itself.
    EXPECT_EQ(qel->pointerDispatcher->getClass(), QelBase::staticClass());
}

} // namespace
