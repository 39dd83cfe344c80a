// The damage indicator: with its unlockable switched on, each hit that removes health
// shows the damage as a red "-N" drifting up from the hit on the client, never on the
// server; switched off, no hit shows anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/EnemyPlayersFixture.h"
#include "game/menus/TextLabel.h"

namespace test {
namespace {

class DamageIndicatorTest : public EnemyPlayersFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EnemyPlayersFixture::SetUp();
        profile().unlockableOn[ProfileData::UNLOCKABLE_DAMAGEINDICATOR] = GetParam() ? 1 : 0;
        joinAndPlay();
    }

    static std::vector<const MovingTextLabel*> labels(MyRootObject* root) {
        std::vector<const MovingTextLabel*> found;
        for (BasicLink* l = root->gameController->overEffectLayer->firstChild; l; l = l->next)
            if (const auto* label = dynamic_cast<const MovingTextLabel*>(l)) found.push_back(label);
        return found;
    }
};

TEST_P(DamageIndicatorTest, EachHitThatRemovesHealthShowsItsDamageOnTheClientOnly) {
    const bool on = GetParam();
    Chicken* chicken = nullptr;
    onServer([&] {
        chicken = new Chicken;
        THEROLE->registerObject(chicken);
        chicken->construct();
        chicken->rpc_netPostReplicate();
        chicken->rpc_netPostInitialState();
        chicken->firstAttackDelay = 1000;
        serverRoot()->gameController->enemyLayer->rpc_addChild(chicken);
    });
    settle();
    ASSERT_EQ(chicken->health, 100); // star system 0
    const struct {
        int32_t amount;
        D3DXVECTOR3 at;
        const char* text; // null: nothing shown
    } hits[] = {
        {37, D3DXVECTOR3(-120, 40, 0), "-37"},
        // The damage, not the health it took.
        {1000, D3DXVECTOR3(60, -20, 0), "-1000"},
        // A dead enemy takes none.
        {50, D3DXVECTOR3(0, 0, 0), nullptr},
    };
    for (const auto& h : hits) {
        SCOPED_TRACE(h.amount);
        const size_t before = labels(clientRoot()).size();
        onServer([&] { serverRoot()->gameController->damage(serverShip(), h.amount, 2, h.at); });
        settle();
        const std::vector<const MovingTextLabel*> shown = labels(clientRoot());
        EXPECT_TRUE(labels(serverRoot()).empty());
        if (!on || !h.text) {
            EXPECT_EQ(shown.size(), before);
            continue;
        }
        ASSERT_EQ(shown.size(), before + 1);
        const MovingTextLabel* label = shown.back();
        EXPECT_EQ(label->text, h.text);
        EXPECT_EQ(uint32_t(label->color), 0xFFFF0000u);
        EXPECT_EQ(label->velocity, D3DXVECTOR3(0, 64, 0));
        EXPECT_DOUBLE_EQ(label->lifetime, 0.75);
        // Where the hit was, drifted by 64 a second since.
        EXPECT_FLOAT_EQ(label->position.x, h.at.x);
        EXPECT_GE(label->position.y, h.at.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Unlockable, DamageIndicatorTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

} // namespace
} // namespace test
