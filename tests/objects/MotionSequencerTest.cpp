// The sequencer's queue on the server: a finished mover is retired into the finished
// list, the next one continues from where it ended, a looping queue comes round again
// in the order its movers finished, a plain one drops them and holds its last output,
// and clear empties both lists.
#include <gtest/gtest.h>

#include <vector>

#include "MotionTestSupport.h"

namespace {

using test::expectNear;
using test::MotionBench;
using V = D3DXVECTOR3;

class MotionSequencerTest : public ::testing::Test {
protected:
    // Three straight legs of 1 s each: to (100, 0), (100, 100), (0, 0).
    std::vector<Mover*> threeLegs(MotionSequencer* s) {
        return {bench.moveTo(s, 1, true, V(100, 0, 0)), bench.moveTo(s, 1, true, V(100, 100, 0)),
                bench.moveTo(s, 1, true, V(0, 0, 0))};
    }
    static std::vector<BasicLink*> children(const BasicLink* node) {
        std::vector<BasicLink*> out;
        for (BasicLink* c = node->firstChild; c; c = c->next) out.push_back(c);
        return out;
    }
    static constexpr double kDt = 1.0 / 64;

    MotionBench bench;
};

TEST_F(MotionSequencerTest, NextMoverStartsWhereTheFinishedOneEnded) {
    MotionSequencer* s = bench.sequencer();
    std::vector<Mover*> legs = threeLegs(s);
    MotionBench::run(s, 1.0);
    EXPECT_EQ(s->getCurrentMover(), legs[0]) << "retired only in the next tick";
    EXPECT_EQ(legs[0]->alphaDone, 1.0f);
    s->tick(0, kDt);
    EXPECT_EQ(s->getCurrentMover(), legs[1]);
    EXPECT_EQ(legs[0]->parent, s->getFinishedMovers());
    EXPECT_EQ(static_cast<MoveToMover*>(legs[1])->posFrom, V(100, 0, 0));
    expectNear(s->absOutputPos, V(100, 100 * kDt, 0), 1e-4f);
}

TEST_F(MotionSequencerTest, PlainQueueDropsItsMoversAndHoldsTheLastOutput) {
    MotionSequencer* s = bench.sequencer();
    s->setKillWhenDone(true);
    std::vector<Mover*> legs = threeLegs(s);
    std::vector<int32_t> ids;
    for (Mover* m : legs) ids.push_back(m->objectUID);
    MotionBench::run(s, 3.0 + 3 * kDt);
    EXPECT_EQ(s->getCurrentMover(), nullptr);
    EXPECT_EQ(s->getFinishedMovers()->firstChild, nullptr);
    for (int32_t id : ids) EXPECT_EQ(bench.role->findObject(id, false), nullptr);
    EXPECT_TRUE(s->bKillWhenDone);
    MotionBench::run(s, 1.0);
    EXPECT_EQ(s->absOutputPos, V(0, 0, 0));
}

TEST_F(MotionSequencerTest, LoopingQueueComesRoundInTheOrderTheMoversFinished) {
    MotionSequencer* s = bench.sequencer();
    s->setLooping(true);
    std::vector<Mover*> legs = threeLegs(s);
    MotionBench::run(s, 2.0 + 2 * kDt);
    EXPECT_EQ(children(s->getFinishedMovers()), (std::vector<BasicLink*>{legs[0], legs[1]}));
    MotionBench::run(s, 1.0);
    // The last one is retired: the queue is empty and the finished ones come back.
    EXPECT_EQ(children(s), (std::vector<BasicLink*>{legs[0], legs[1], legs[2]}));
    EXPECT_EQ(s->getFinishedMovers()->firstChild, nullptr);
    for (Mover* m : legs) EXPECT_LE(m->alphaDone, 1.0f);
    EXPECT_GT(legs[0]->alphaDone, 0.0f) << "restarted in the same tick";
    EXPECT_EQ(legs[1]->alphaDone, 0.0f);
    // The second round starts afresh from where the first ended.
    EXPECT_EQ(static_cast<MoveToMover*>(legs[0])->posFrom, V(0, 0, 0));
    MotionBench::run(s, 1.0 - 2 * kDt); // the tick that finishes it again
    expectNear(s->absOutputPos, V(100, 0, 0), 1e-3f);
}

TEST_F(MotionSequencerTest, ClearDropsQueuedAndFinishedMovers) {
    MotionSequencer* s = bench.sequencer();
    std::vector<int32_t> ids;
    for (Mover* m : threeLegs(s)) ids.push_back(m->objectUID);
    MotionBench::run(s, 1.0 + kDt);
    ASSERT_NE(s->getFinishedMovers()->firstChild, nullptr);
    s->clear();
    EXPECT_EQ(s->firstChild, nullptr);
    EXPECT_EQ(s->getFinishedMovers()->firstChild, nullptr);
    for (int32_t id : ids) EXPECT_EQ(bench.role->findObject(id, false), nullptr);
    const V held = s->absOutputPos;
    s->tick(0, kDt);
    EXPECT_EQ(s->absOutputPos, held);
}

TEST_F(MotionSequencerTest, RepeatedFinishedListCallMakesNoSecondNode) {
    MotionSequencer* s = bench.sequencer();
    QelBase* first = s->getFinishedMovers();
    const int32_t next = bench.role->nextObjectUID;
    s->createFinishedList();
    EXPECT_EQ(s->getFinishedMovers(), first);
    EXPECT_EQ(bench.role->nextObjectUID, next);
}

} // namespace
