// The enemy base: the damage rule, death and points, the attack schedule, the end of
// motion and carried items.
#include <cmath>
#include <vector>

#include "enemies/EnemiesFixture.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleFood.h"

namespace test {
namespace {

// Records the hooks the base calls on every host.
class RecordingEnemy : public Enemy {
public:
    TEST_CLASS_RECORD(RecordingEnemy, "~RecordingEnemy", Enemy)

    void onHit(const D3DXVECTOR3&, bool bLethal) override { hits.push_back(bLethal); }
    // Counts the call and then runs the base, so points, loot and statistics still happen as for
    // any enemy.
    void die(GameObject* fromObject) override {
        ++deaths;
        Enemy::die(fromObject);
    }
    // Notes the frame time in place of an attack; it comes from lastTime because the hook is not
    // given the time.
    void attack(const D3DXVECTOR3&, int32_t) override { attacks.push_back(lastTime); }
    // The time is stored before the base tick, because attack is called from inside it and would
    // otherwise record the previous frame.
    void tick(double time, double dt) override {
        lastTime = time;
        Enemy::tick(time, dt);
    }

    std::vector<bool> hits;
    int deaths = 0;
    std::vector<double> attacks;
    double lastTime = 0;
};

// The comma expression calls staticClass() during static initialisation, before any test runs, and
// yields true just to have a value to store.
const bool kRecordingRegistered [[maybe_unused]] = (RecordingEnemy::staticClass(), true);

class EnemyBaseTest : public EnemyBench {
protected:
    // The hit area is what the damage tests strike through areaOf, so it has to exist before the
    // first hit.
    RecordingEnemy* recording(int32_t health) {
        return spawn<RecordingEnemy>([&](RecordingEnemy& e) {
            e.local_construct();
            e.setHealth(health);
            e.createHitArea(D3DXVECTOR3(0, 0, 0), 10);
        });
    }
};

// One hit and its outcome. damageType is a bit that is matched against the three masks, so a type
// of 8 is untouched by masks of 4.
struct DamageCase {
    const char* name;
    int amount;
    int damageType;
    uint32_t immune, resistant, vulnerable;
    float areaScale;
    int difficulty;
    int players;
    int32_t health;
    // What hit returns: the scaled amount, not limited by the health left.
    int expectedDamage;
    // May go below zero: 30 - 100 = -70.
    int32_t expectedHealth;
    // The statistics count only health really taken, so an overkill of 100 on 30 health adds 30.
    int32_t expectedDealt;
    std::vector<bool> expectedHits; // bLethal of each onHit
    int expectedDeaths;
};

class EnemyDamageRuleTest : public EnemyBaseTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(EnemyDamageRuleTest, FollowsTheRule) {
    const DamageCase& c = GetParam();
    gc->difficulty = c.difficulty;
    // The number of players divides the damage, so they must join before the hit.
    for (int i = 0; i < c.players; ++i) addPlayer();
    RecordingEnemy* e = recording(c.health);
    e->immuneDamageMask = c.immune;
    e->resistantDamageMask = c.resistant;
    e->vulnerableDamageMask = c.vulnerable;
    areaOf(e)->damageScale = c.areaScale;
    const int32_t dealtBefore = gc->waveStats.getDamageDealt();

    const int damage = areaOf(e)->hit(shotOf(nullptr), c.amount, c.damageType, e->position);

    EXPECT_EQ(damage, c.expectedDamage);
    EXPECT_EQ(e->health, c.expectedHealth);
    EXPECT_EQ(gc->waveStats.getDamageDealt() - dealtBefore, c.expectedDealt);
    EXPECT_EQ(e->hits, c.expectedHits);
    EXPECT_EQ(e->deaths, c.expectedDeaths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyDamageRuleTest,
    ::testing::Values(
        // 100 x 0.85 = 85; / 2 = 42.5; / 1.5 = 28.33.
        DamageCase{"WorkedExample", 100, 2, 0, 2, 0, 1.0f, 1, 2, 1000, 28, 972, 28, {false}, 0},
        DamageCase{"ImmuneBeatsVulnerable", 100, 4, 4, 0, 4, 1.0f, 0, 1, 1000, 0, 1000, 0, {}, 0},
        DamageCase{"OtherTypeUnscaled", 100, 8, 4, 4, 4, 1.0f, 0, 1, 1000, 100, 900, 100, {false}, 0},
        DamageCase{"Vulnerable", 100, 16, 0, 0, 16, 1.0f, 0, 1, 1000, 125, 875, 125, {false}, 0},
        DamageCase{"AreaScale", 100, 2, 0, 0, 0, 0.5f, 0, 1, 1000, 50, 950, 50, {false}, 0},
        DamageCase{"ThreePlayers", 100, 2, 0, 0, 0, 1.0f, 0, 3, 1000, 50, 950, 50, {false}, 0},
        DamageCase{"HardDifficulty", 90, 2, 0, 0, 0, 1.0f, 2, 1, 1000, 30, 970, 30, {false}, 0},
        // 1 / 3 truncates to 0: no hook, no death.
        DamageCase{"TruncatedToZero", 1, 2, 0, 0, 0, 1.0f, 2, 1, 1, 0, 1, 0, {}, 0},
        DamageCase{"Overkill", 100, 2, 0, 0, 0, 1.0f, 0, 1, 30, 100, -70, 30, {true}, 1},
        DamageCase{"ExactKill", 30, 2, 0, 0, 0, 1.0f, 0, 1, 30, 30, 0, 30, {true}, 1},
        DamageCase{"AlreadyDead", 100, 2, 0, 0, 0, 1.0f, 0, 1, 0, 0, 0, 0, {}, 0}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(EnemyBaseTest, SecondHitOnADeadEnemyDoesNothing) {
    addPlayer();
    RecordingEnemy* e = recording(50);
    areaOf(e)->hit(shotOf(nullptr), 100, 2, e->position);
    // The first hit left the health at or below zero, so this one returns 0 and neither die nor
    // the kill count runs again.
    EXPECT_EQ(areaOf(e)->hit(shotOf(nullptr), 100, 2, e->position), 0);
    EXPECT_EQ(e->deaths, 1);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 1);
}

TEST_F(EnemyBaseTest, DeathScoresForTheKillersPlayerThenCountsTheKill) {
    PlayerInfo* killer = addPlayer();
    PlayerInfo* other = addPlayer();
    gc->difficulty = 1;
    RecordingEnemy* e = recording(10);
    e->basePoints = 1000;

    // Difficulty 1 and two players shrink the 5000 to 5000 / 2 / 1.5 = 1666, still far more than
    // the 10 health.
    areaOf(e)->hit(shotOf(killer), 5000, 1, e->position);

    // 1000 x 3; the first kill of a young wave also earns the early-bird bonus, which
    // the record gives only while the wave has no kill counted yet.
    const int32_t earlyBird = PlayerInfo::bonusRule(BONUS_EARLYBIRD, 0).points;
    EXPECT_EQ(killer->_score, 3000 + earlyBird);
    EXPECT_EQ(other->_score, 0);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 1);
    EXPECT_TRUE(e->bDead);
}

TEST_F(EnemyBaseTest, KillWithoutOwnerOrKillerScoresNothingButCounts) {
    PlayerInfo* p = addPlayer();
    RecordingEnemy* a = recording(10);
    RecordingEnemy* b = recording(10);
    areaOf(a)->hit(shotOf(nullptr), 100, 2, a->position);
    b->sendDie(nullptr); // the killer is gone on this host
    EXPECT_EQ(p->_score, 0);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 2);
}

TEST_F(EnemyBaseTest, GroupsCountNeitherSpawnNorKill) {
    auto* group = spawn<EnemyGroup>([](EnemyGroup& g) { g.construct(); });
    EXPECT_EQ(gc->waveStats.getEnemiesSpawned(), 0);
    group->setHealth(10);
    group->sendDie(nullptr);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 0);
    recording(10);
    EXPECT_EQ(gc->waveStats.getEnemiesSpawned(), 1);
    // Health was set to 10 on the group and on the enemy, and the total is 20 although only one
    // spawn is counted.
    EXPECT_EQ(gc->waveStats.getHealthSpawned(), 20);
}

TEST_F(EnemyBaseTest, PlanetScaledGrowsFromTheThirdStarSystem) {
    // The second argument is added once for each planet index above 1: index 3 gives 100 + 2 x 100
    // = 300.
    const int32_t expected[] = {100, 100, 200, 300};
    for (int32_t planet = 0; planet < 4; ++planet) {
        gc->planet = planet;
        EXPECT_EQ(Enemy::planetScaled(100, 100), expected[planet]) << planet;
    }
}

// Runs `e` frame by frame from time 0 to `until`.
void runFrames(Enemy* e, double until) {
    // A power of two keeps t exact, so tests can name the very frame in which something happens.
    const double dt = 1.0 / 64;
    for (double t = 0; t <= until; t += dt) e->tick(t, dt);
}

TEST_F(EnemyBaseTest, BurstsFollowTheFirstDelayThenRandomPauses) {
    RecordingEnemy* e = recording(100);
    e->firstAttackDelay = 2.0;
    e->attacksPerBurst = 3;
    e->burstInterval = 0.2;
    e->attackIntervalMin = 4;
    e->attackIntervalMax = 6;
    // The first burst ends near 2.4 s and the pause is at most 6 s, so 12 s surely reach the
    // fourth attack.
    runFrames(e, 12.0);

    ASSERT_GE(e->attacks.size(), 4u);
    // Strictly after 2.0 s: 2.0 itself is a frame time and does not attack.
    EXPECT_DOUBLE_EQ(e->attacks[0], 2.0 + 1.0 / 64);
    // 0.2 s are 12.8 frames, so the attack falls on a later whole frame, hence the tolerance of
    // one frame.
    EXPECT_NEAR(e->attacks[1] - e->attacks[0], 0.2, 1.0 / 64 + 1e-9);
    EXPECT_NEAR(e->attacks[2] - e->attacks[1], 0.2, 1.0 / 64 + 1e-9);
    // The random pause runs from the last attack of one burst to the first of the next.
    const double pause = e->attacks[3] - e->attacks[2];
    EXPECT_GE(pause, 4.0);
    EXPECT_LE(pause, 6.0 + 1.0 / 64);
}

TEST_F(EnemyBaseTest, NoAttacksWithoutAPositiveInterval) {
    RecordingEnemy* e = recording(100);
    e->firstAttackDelay = 1.0;
    // The first delay passes after 1 s, but with no attack interval set nothing is scheduled and
    // nextAttackTime keeps its 0.
    runFrames(e, 5.0);
    EXPECT_TRUE(e->attacks.empty());
    EXPECT_EQ(e->nextAttackTime, 0);
}

TEST_F(EnemyBaseTest, AttackPositionIsRoundedAsThePeersReceiveIt) {
    struct Probe : RecordingEnemy {
        void attack(const D3DXVECTOR3& at, int32_t) override { where = at; }
        D3DXVECTOR3 where{0, 0, 0};
    } probe;
    // The z of 5 is there to be lost: attack must receive 0 for it, and x and y as their 16-bit
    // values.
    probe.sendAttack(D3DXVECTOR3(123.456f, -77.777f, 5), 0);
    EXPECT_EQ(probe.where.x, quantizeFloat16(123.456f));
    EXPECT_EQ(probe.where.y, quantizeFloat16(-77.777f));
    EXPECT_EQ(probe.where.z, 0);
}

TEST_F(EnemyBaseTest, EndOfMotionRemovesWithoutPointsOrLoot) {
    PlayerInfo* p = addPlayer();
    RecordingEnemy* e = recording(100);
    e->setLoot(Enemy::LOOT_FOOD0, 1.0f, 1);
    // No mover was added, so the motion counts as finished in the very first tick.
    e->motionSequencer->setKillWhenDone(true);
    e->tick(0, 1.0 / 64);
    EXPECT_TRUE(e->bDead);
    // The enemy is removed without die being called, which is why the sure loot, the points and
    // the kill count all stay away.
    EXPECT_EQ(e->deaths, 0);
    EXPECT_EQ(p->_score, 0);
    EXPECT_EQ(children(gc->collectibleLayer), 0);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 0);
}

TEST_F(EnemyBaseTest, CarriedItemsDropInsteadOfLoot) {
    RecordingEnemy* e = recording(10);
    // A sure roll of five foods, so that a single pickup in the layer can only mean the loot was
    // not rolled.
    e->setLoot(Enemy::LOOT_FOOD0, 1.0f, 5);
    auto* coin = new CollectibleCoin;
    role->registerObject(coin);
    coin->construct(1, e->position);
    e->addCarried(coin);
    ASSERT_EQ(coin->parent, e->carriedItems);

    areaOf(e)->hit(shotOf(nullptr), 100, 2, e->position);

    ASSERT_EQ(children(gc->collectibleLayer), 1);
    // Pointer equality shows that the carried coin itself moved to the layer and was not replaced
    // by a new one.
    EXPECT_EQ(gc->collectibleLayer->firstChild, coin);
    EXPECT_EQ(children(e->carriedItems), 0);
}

TEST_F(EnemyBaseTest, DestroyingTheEnemyTakesItsHeldNodes) {
    RecordingEnemy* e = recording(10);
    // The ids are read first because e and its nodes must not be touched after destroy; the role's
    // object map is then asked by id.
    const int32_t sequencerID = e->motionSequencer->objectUID;
    const int32_t carriedID = e->carriedItems->objectUID;
    e->destroy();
    EXPECT_EQ(role->findObject(sequencerID, false), nullptr);
    EXPECT_EQ(role->findObject(carriedID, false), nullptr);
}

} // namespace
} // namespace test
