// Homing rockets: tuning, the path laid once on the first server tick toward a point
// beyond the target, the explosion without points at its end, the shot-down reward,
// and the client-side exhaust, launch sound and explosion.
#include "enemies/OtherEnemiesFixture.h"
#include "game/enemies/Rocket.h"
#include "game/objects/Mover.h"
#include "engine/media/Vector.h"
#include "game/objects/ParticleBurst.h"
#include "game/players/PlayerObject.h"
#include "game/players/CollectibleCoin.h"

namespace test {
namespace {

// A rocket starts with a speed, a place and a heading, and its first server tick puts a
// `BezierMover` into its motion sequencer, which then carries it to the end. The tests read that
// mover's single segment to check the aim, or let the rocket run on to see how it ends. A server
// tick therefore has to come before any look at the path. Client effects are checked afterwards on
// the same rocket, inside `asClient`.
class RocketTest : public OtherEnemiesBench {
protected:
    RocketHoming* rocket(float speed, const D3DXVECTOR3& at, float heading) {
        RocketHoming* r = spawn<RocketHoming>([&](RocketHoming& e) { e.construct(speed); });
        r->motionSequencer->setRelOutput(at, heading, 0);
        return r;
    }
    // Gives null while the sequencer is empty or when its first child is another kind of mover, so
    // callers assert on it before reading the path.
    static BezierMover* pathOf(Rocket* r) { return dynamic_cast<BezierMover*>(r->motionSequencer->firstChild); }
};

TEST_F(RocketTest, Tuning) {
    // Health depends on the planet at spawn: planets 0 and 1 both give 100, planet 3 gives 500.
    // Points, radius and the single coin do not change.
    for (const auto& [planet, health] : {std::pair{0, 100}, std::pair{1, 100}, std::pair{3, 500}}) {
        gc->planet = planet;
        RocketHoming* r = rocket(200, D3DXVECTOR3(0, 0, 0), 0);
        EXPECT_EQ(r->health, health);
        EXPECT_EQ(r->basePoints, 2500);
        EXPECT_EQ(areaOf(r)->radius, 24.0f);
        EXPECT_EQ(r->lootChance[Enemy::LOOT_COINRANDOM], 1.0f);
        EXPECT_EQ(r->lootCount[Enemy::LOOT_COINRANDOM], 1);
        EXPECT_EQ(r->attackIntervalMin, 0);
        EXPECT_EQ(r->_speed, 200.0f);
    }
}

TEST_F(RocketTest, WithoutAShipItAimsBeyondTheOriginAndNeverReAims) {
    addPlayer(); // a player without a ship
    RocketHoming* r = rocket(100, D3DXVECTOR3(0, 400, 0), 3 * kPi / 2);
    run(r, kDt);
    BezierMover* mover = pathOf(r);
    ASSERT_NE(mover, nullptr);
    ASSERT_EQ(mover->path.segmentCount(), 1);
    const BezierSegment* s = mover->path.firstSegment();
    // The start tangent is 200 long along the heading the sequencer holds after the tick, so it is
    // compared with that value and not with the heading passed in.
    const float h = r->motionSequencer->absOutputHeading;
    EXPECT_NEAR(s->p0.y, 400, 0.5f);
    EXPECT_NEAR(s->t0.x, 200 * std::cos(h), 0.5f);
    EXPECT_NEAR(s->t0.y, 200 * std::sin(h), 0.5f);
    EXPECT_NEAR(s->p1.x, 0, 0.5f);
    // With no ship the target is the origin. From (0, 400) the direction is straight down, and the
    // end lies 100 beyond the target, at (0, -100).
    EXPECT_NEAR(s->p1.y, -100, 0.5f);
    EXPECT_NEAR(s->t1.y, -200, 0.5f);
    run(r, 0.5);
    // The same mover, still alone in the sequencer, means that no second path was laid in the half
    // second since.
    EXPECT_EQ(pathOf(r), mover);
    EXPECT_EQ(r->motionSequencer->count(), 1u);
}

TEST_F(RocketTest, AimsBeyondARandomPlayersShip) {
    // The bench's own resources do not include these ship textures, so they are added before the
    // ship is made, skipping any already there.
    for (const char* name : {"spaceship", "networkPredictor", "exhaustSpaceship"})
        if (!qel->resourceManager->find(name, false)) addTexture(name, 16, 16, 4);
    // With one player the random pick has a single outcome, which makes the expected aim exact.
    PlayerInfo* player = addPlayer();
    auto* ship = new PlayerObject;
    role->registerObject(ship);
    ship->setPosition(300, -200, 0);
    ship->invalidate();
    gc->playerLayer->append(ship);
    player->ship.assign(ship);
    RocketHoming* r = rocket(100, D3DXVECTOR3(0, 200, 0), 3 * kPi / 2);
    run(r, kDt);
    ASSERT_NE(pathOf(r), nullptr);
    const BezierSegment* s = pathOf(r)->path.firstSegment();
    // From (0, 200) to the ship is (300, -400), of length 500, so `d` is (0.6, -0.8). The path
    // then ends at (360, -280) with an end tangent of (120, -160).
    const D3DXVECTOR3 d = normalize(D3DXVECTOR3(300, -400, 0));
    EXPECT_NEAR(s->p1.x, 300 + 100 * d.x, 0.5f);
    EXPECT_NEAR(s->p1.y, -200 + 100 * d.y, 0.5f);
    EXPECT_NEAR(s->t1.x, 200 * d.x, 0.5f);
    EXPECT_NEAR(s->t1.y, 200 * d.y, 0.5f);
}

TEST_F(RocketTest, EndOfPathExplodesWithoutPoints) {
    PlayerInfo* player = addPlayer();
    RocketHoming* r = rocket(800, D3DXVECTOR3(0, 100, 0), 3 * kPi / 2);
    run(r, 3.0);
    EXPECT_TRUE(r->bDead);
    // `run` stops at death, so `clock` holds the moment of the explosion; a rocket that never blew
    // up would leave it at 3.0.
    EXPECT_LT(clock, 2.0);
    EXPECT_EQ(player->_score, 0);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 0);
    EXPECT_EQ(children(gc->collectibleLayer), 0);
}

TEST_F(RocketTest, ShotDownGivesPointsAndACoin) {
    gc->difficulty = 1;
    PlayerInfo* player = addPlayer();
    RocketHoming* r = rocket(100, D3DXVECTOR3(0, 100, 0), 3 * kPi / 2);
    run(r, 0.25);
    kill(r, player);
    EXPECT_TRUE(r->bDead);
    // Difficulty 1 triples the 2500 base points. A rocket that ends its own path gives neither
    // these nor the coin.
    EXPECT_EQ(player->_score, 7500);
    EXPECT_EQ(gc->waveStats.getEnemiesKilled(), 1);
    EXPECT_EQ(inLayer<CollectibleCoin>(gc->collectibleLayer).size(), 1u);
}

TEST_F(RocketTest, ClientsShowExhaustLaunchSoundAndExplosion) {
    RocketHoming* r = rocket(100, D3DXVECTOR3(0, 100, 0), 3 * kPi / 2);
    // This tick runs as the server: it lays the path that the client ticks then follow, and it
    // must leave the sound pending and emit no exhaust.
    run(r, kDt);
    EXPECT_TRUE(r->bSoundPending);
    EXPECT_EQ(children(gc->underEffectLayer), 0);
    asClient([&] {
        run(r, kDt);
        EXPECT_FALSE(r->bSoundPending);
        EXPECT_NEAR(r->rotation.z, r->motionSequencer->absOutputHeading, 1e-6);
        // Together with the tick above this makes 64 client ticks. Puffs can start only on a tick,
        // so an interval of 0.05 s stretches to four ticks and gives 16 puffs in the second, not
        // 20.
        run(r, 1.0 - kDt);
        // A puff every fourth frame at 64 frames a second (0.0625 s >= 0.05 s).
        EXPECT_EQ(children(gc->underEffectLayer), 16);
        // The explosion's two bursts go to the layer above, so the exhaust puffs in the lower
        // layer do not disturb the count.
        r->explode();
    });
    EXPECT_EQ(inLayer<SmokeBurst>(gc->overEffectLayer).size(), 2u);
}

} // namespace
} // namespace test
