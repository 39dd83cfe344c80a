// Egg ships: tuning, the bursts of four big eggs 0.25 s apart every 3 s, launched
// backwards from behind the ship, and the client-side pop and explosion.
#include "enemies/OtherEnemiesFixture.h"
#include "game/enemies/EggShip.h"
#include "game/objects/ParticleBurst.h"

namespace test {
namespace {

// Places egg ships through their motion sequencer, runs them on the bench's clock and inspects the
// eggs that appear in the enemy shot layer. The sequencer's absolute output is the source of the
// ship's position and roll, and those in turn fix where an egg starts and which way it flies.
// Laying is checked with the bench as server, the explosion with it switched to a client.
class EggShipTest : public OtherEnemiesBench {
protected:
    EggShip* ship(const D3DXVECTOR3& at, float heading) {
        EggShip* s = spawn<EggShip>([](EggShip& e) { e.construct(); });
        // The output is set once the ship is spawned; the ship itself takes the place over when it
        // is next ticked.
        s->motionSequencer->setRelOutput(at, heading, 0);
        return s;
    }
};

TEST_F(EggShipTest, Tuning) {
    for (const auto& [planet, health] : {std::pair{0, 1000}, std::pair{1, 1000}, std::pair{6, 2000}}) {
        gc->planet = planet;
        EggShip* s = ship(D3DXVECTOR3(0, 0, 0), 0);
        EXPECT_EQ(s->health, health);
        EXPECT_EQ(s->basePoints, 7000);
        EXPECT_EQ(areaOf(s)->radius, 40.0f);
        EXPECT_EQ(s->attackIntervalMin, 3.0);
        EXPECT_EQ(s->attackIntervalMax, 3.0);
        EXPECT_EQ(s->attacksPerBurst, 4);
        EXPECT_EQ(s->burstInterval, 0.25);
        EXPECT_FLOAT_EQ(s->lootChance[Enemy::LOOT_COINRANDOM], 0.1f);
        EXPECT_EQ(s->lootCount[Enemy::LOOT_COINRANDOM], 4);
    }
}

TEST_F(EggShipTest, BurstsOfFourBigEggsOutOfItsBack) {
    EggShip* s = ship(D3DXVECTOR3(50, 20, 0), kPi / 2);
    std::vector<double> laid;
    size_t seen = 0;
    // After each frame the eggs new to the layer are stamped with the clock, which works as long
    // as the layer only grows during the run. Seven seconds reach into a second burst: eggs at
    // about 3.0, 3.25, 3.5 and 3.75, then 6.75, since the 3 s pause counts from the last egg of a
    // burst.
    run(s, 7.0, [&] {
        for (; seen < size_t(children(gc->enemyShotLayer)); ++seen) laid.push_back(clock);
    });
    ASSERT_GE(laid.size(), 5u);
    EXPECT_NEAR(laid[0], 3.0, 3 * kDt);
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(laid[i] - laid[i - 1], 0.25, 2 * kDt) << i;
    EXPECT_NEAR(laid[4] - laid[3], 3.0, 2 * kDt);

    const float h = s->motionSequencer->absOutputHeading;
    // With the ship at (50, 20) and heading pi/2, the eggs start 30 units behind it, near (50,
    // -10), and fly on away from it.
    const D3DXVECTOR3 back = s->position + D3DXVECTOR3(std::cos(h), std::sin(h), 0) * -30.0f;
    for (Egg* egg : inLayer<Egg>(gc->enemyShotLayer)) {
        EXPECT_NEAR(egg->position.x, back.x, 0.01f);
        EXPECT_NEAR(egg->position.y, back.y, 0.01f);
        EXPECT_NEAR(egg->heading, h + kPi, 0.004); // as 16-bit floats carry it
        EXPECT_NEAR(std::hypot(egg->velocity.x, egg->velocity.y), 200.0f, 0.01f);
        EXPECT_EQ(egg->pSkin, textureFrame(findTexture("egg"), Egg::skinIndex(false, true)));
    }
}

TEST_F(EggShipTest, FollowsItsSequencerTurnedAlongThePath) {
    EggShip* s = ship(D3DXVECTOR3(-40, 60, 0), 1.0f);
    run(s, kDt);
    // Exact equality holds because the ship takes over the sequencer's output unchanged.
    EXPECT_EQ(s->position, s->motionSequencer->absOutputPos);
    EXPECT_EQ(s->rotation.z, s->motionSequencer->absOutputHeading);
}

TEST_F(EggShipTest, ExplodesOnClients) {
    EggShip* s = ship(D3DXVECTOR3(0, 0, 0), 0);
    asClient([&] { s->die(nullptr); });
    EXPECT_EQ(inLayer<ExplosionBurst>(gc->overEffectLayer).size(), 1u);
}

} // namespace
} // namespace test
