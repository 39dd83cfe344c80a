// A holder frees only the nodes it holds, and never one it dies with: an enemy that
// names another enemy's node leaves it to that one, and an enemy under a node that its
// own sequencer holds does not destroy that sequencer (and, through it, itself) again.
#include <gtest/gtest.h>

#include "engine/core/ObjectRef.h"
#include "game/enemies/Enemy.h"
#include "game/objects/MotionSequencer.h"
#include "game/session/MyRootObject.h"
#include "support/NullEngine.h"

namespace {

class HeldNodesTest : public ::testing::Test {
protected:
    test::NullEngine engine;
};

TEST_F(HeldNodesTest, AnEnemyLeavesANodeItDoesNotHoldToItsHolder) {
    auto* holder = new Enemy;
    auto* other = new Enemy;
    auto* node = new QelBase;
    holder->carriedItems = node;
    MyRootObject::hold(holder, node);
    other->carriedItems = node;
    ObjectRef alive;
    alive.assign(node);
    delete other;
    ASSERT_EQ(alive.target, node);
    EXPECT_EQ(MyRootObject::holderOf(node), holder);
    delete holder;
    EXPECT_EQ(alive.target, nullptr);
}

TEST_F(HeldNodesTest, AnEnemyUnderWhatItsSequencerHoldsDoesNotDestroyTheSequencer) {
    auto* enemy = new Enemy;
    auto* sequencer = new MotionSequencer;
    auto* finished = new QelBase;
    enemy->motionSequencer = sequencer;
    MyRootObject::hold(enemy, sequencer);
    sequencer->finishedMovers.assign(finished);
    MyRootObject::hold(sequencer, finished);
    finished->append(enemy);
    ObjectRef alive;
    alive.assign(sequencer);
    delete enemy;
    ASSERT_EQ(alive.target, sequencer);
    EXPECT_EQ(finished->firstChild, nullptr);
    EXPECT_EQ(MyRootObject::holderOf(sequencer), nullptr);
    delete sequencer;
    EXPECT_EQ(alive.target, nullptr);
}

} // namespace
