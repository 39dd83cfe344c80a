// The controller's damage to every enemy at once (the super weapons' blast): each
// awake enemy is hit once through its first live area, a boss of several areas too;
// dormant enemies and areas switched off are left alone.
#include <gtest/gtest.h>

#include "enemies/EarlyBossFixture.h"

namespace test {
namespace {

class AreaDamageTest : public EarlyBossBench {};

TEST_F(AreaDamageTest, TheBlastHitsEachAwakeEnemyOnceAndSkipsDormantOnesAndInactiveAreas) {
    addPlayer();
    constexpr int kAmount = 30;
    // What one hit through the first area takes from each kind.
    BossChicken2* bossGauge = chickenBoss<BossChicken2>();
    Chicken* chickenGauge = chicken();
    const int bossHit = areaOf(bossGauge)->hit(nullptr, kAmount, 0, D3DXVECTOR3(0, 0, 0));
    const int chickenHit = areaOf(chickenGauge)->hit(nullptr, kAmount, 0, D3DXVECTOR3(0, 0, 0));
    ASSERT_GT(bossHit, 0);
    ASSERT_GT(chickenHit, 0);

    BossChicken2* boss = chickenBoss<BossChicken2>();
    ASSERT_GE(boss->hitAreas.count(), 3u);
    Chicken* awake = chicken();
    Chicken* dormant = chicken();
    dormant->bDormant = true;
    Chicken* switchedOff = chicken();
    areaOf(switchedOff)->bActive = false;
    // A second area behind one that is switched off still takes the hit.
    Enemy* secondArea = plainEnemy(100);
    secondArea->createHitArea(D3DXVECTOR3(0, 0, 0), 10.0f)->bActive = false;
    secondArea->createHitArea(D3DXVECTOR3(0, 20, 0), 10.0f);
    secondArea->registerHitAreas(&gc->enemyAreas);

    struct Case {
        Enemy* enemy;
        int32_t health;
        int loss;
    };
    const Case cases[] = {{boss, boss->health, bossHit},
                          {awake, awake->health, chickenHit},
                          {dormant, dormant->health, 0},
                          {switchedOff, switchedOff->health, 0},
                          {secondArea, 100, chickenHit}};
    gc->damage(nullptr, kAmount, 0, D3DXVECTOR3(0, 0, 0));
    for (const Case& c : cases)
        EXPECT_EQ(c.health - c.enemy->health, c.loss) << c.enemy->getClass()->name;
}

} // namespace
} // namespace test
