// Flying saucers: the size table, bursts of bolts by star system, the engine hum once
// when first visible, and the death effects.
#include <algorithm>

#include "enemies/OtherEnemiesFixture.h"
#include "engine/media/Texture.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/objects/SparkFlare.h"
#include "game/players/BulletEnemy.h"

namespace test {
namespace {

// Each test spawns a saucer through `saucer()`, which sets the size and then places it through the
// motion sequencer, and reads fields straight away or after ticking it with `run`. Server
// behaviour is the default; wrapping a run in `asClient` flips the shared role for that stretch,
// so one saucer can be watched from both sides in turn. `gc->planet` has to be set before the
// spawn, since the tests read health and burst length from the new saucer without a tick. The
// bench's `clock` carries on from one run to the next unless a test resets it.
class FlyingSaucerTest : public OtherEnemiesBench {
protected:
    FlyingSaucer* saucer(int32_t size, const D3DXVECTOR3& at = D3DXVECTOR3(0, 100, 0)) {
        FlyingSaucer* f = spawn<FlyingSaucer>([&](FlyingSaucer& s) { s.construct(size); });
        f->motionSequencer->setRelOutput(at, 0, 0);
        return f;
    }
};

// One row of the size table, filled by position, so the order of the fields must match the rows
// below. `planet` goes into `gc->planet` before the spawn; the last four are what the saucer must
// then show.
struct SaucerCase {
    int32_t size;
    int32_t planet;
    float scale;
    int32_t health;
    float radius;
    int32_t points;
};

class FlyingSaucerSizeTest : public FlyingSaucerTest, public ::testing::WithParamInterface<SaucerCase> {};

TEST_P(FlyingSaucerSizeTest, FollowsTheSizeTable) {
    const SaucerCase& c = GetParam();
    gc->planet = c.planet;
    FlyingSaucer* f = saucer(c.size);
    EXPECT_EQ(f->scale.x, c.scale);
    EXPECT_EQ(f->scale.y, c.scale);
    EXPECT_EQ(f->health, c.health);
    EXPECT_FLOAT_EQ(areaOf(f)->radius, c.radius);
    EXPECT_EQ(f->basePoints, c.points);
    EXPECT_FLOAT_EQ(f->lootChance[Enemy::LOOT_GIFT], 0.033333335f);
    EXPECT_FLOAT_EQ(f->lootChance[Enemy::LOOT_POWERUP], 0.033333335f);
    EXPECT_EQ(f->lootCount[Enemy::LOOT_COINRANDOM], 4);
}

// Radius is 18 times the scale (0.75 gives 13.5) and points are 3000 plus 1000 per size. The last
// two rows share size 3 and differ only in planet: health goes from 400 to 900 while scale, radius
// and points stay put.
INSTANTIATE_TEST_SUITE_P(Table, FlyingSaucerSizeTest,
                         ::testing::Values(SaucerCase{0, 0, 0.5f, 100, 9.0f, 3000},
                                           SaucerCase{1, 1, 0.75f, 200, 13.5f, 4000},
                                           SaucerCase{2, 0, 1.0f, 300, 18.0f, 5000},
                                           SaucerCase{3, 0, 1.5f, 400, 27.0f, 6000},
                                           SaucerCase{3, 6, 1.5f, 900, 27.0f, 6000}));

// The planets chosen sit on both sides of each step: 4 and 5, then 9 and 10. They fit 1 + planet /
// 5 in whole numbers, so 9 gives 2 and 10 gives 3.
TEST_F(FlyingSaucerTest, BurstsGrowWithTheStarSystem) {
    const struct {
        int32_t planet;
        int32_t perBurst;
    } cases[] = {{0, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}, {12, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(FlyingSaucer::burstFor(c.planet), c.perBurst) << c.planet;
        gc->planet = c.planet;
        // Bolts of the previous case must go, because the count below starts from zero and takes
        // every child of the layer as a shot of this saucer.
        gc->enemyShotLayer->destroyChildren();
        FlyingSaucer* f = saucer(1);
        EXPECT_EQ(f->attacksPerBurst, c.perBurst);
        clock = 0;
        std::vector<double> fired;
        size_t seen = 0;
        // Three-bolt bursts need the longest run: bolts at about 1.0, 1.25 and 1.5 s, then the
        // next burst at 2.5 s, which 3.6 s covers.
        run(f, 3.6, [&] {
            for (; seen < size_t(children(gc->enemyShotLayer)); ++seen) fired.push_back(clock);
        });
        // One bolt more than a burst is required because `fired[perBurst]`, the first bolt of the
        // next burst, is read below.
        ASSERT_GE(fired.size(), size_t(c.perBurst + 1)) << c.planet;
        EXPECT_NEAR(fired[0], 1.0, 3 * kDt);
        for (int32_t i = 1; i < c.perBurst; ++i) EXPECT_NEAR(fired[size_t(i)] - fired[size_t(i - 1)], 0.25, 2 * kDt);
        // A second's pause after the last bolt of a burst.
        EXPECT_NEAR(fired[size_t(c.perBurst)] - fired[size_t(c.perBurst - 1)], 1.0, 2 * kDt) << c.planet;
    }
    // The layer was emptied at the start of each case, so these are the bolts of the last one,
    // planet 12. A heading of 3 pi / 2 is straight down.
    for (BulletZigZag* bolt : inLayer<BulletZigZag>(gc->enemyShotLayer)) {
        EXPECT_NEAR(bolt->heading, 3 * kPi / 2, 1e-3);
        EXPECT_NEAR(bolt->speed, 256, 0.2f);
    }
}

TEST_F(FlyingSaucerTest, EngineHumPitchBySize) {
    const struct {
        int32_t size;
        float pitch;
    } cases[] = {{0, -0.5f}, {1, -0.25f}, {2, 0.0f}, {3, 0.0f}};
    // Pitch is the scale minus 1, held at 0 from above: 0.75 gives -0.25, while 1.5 gives 0 and
    // not 0.5.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(FlyingSaucer::enginePitch(FlyingSaucer::kScale[c.size]), c.pitch);
}

TEST_F(FlyingSaucerTest, HumsOnceWhenItFirstShowsOnAClient) {
    FlyingSaucer* f = saucer(2, D3DXVECTOR3(-1000, 0, 0));
    run(f, 0.25);
    // Client ticks alone do not start the hum; the saucer is still far off to the left, so the
    // sound must stay pending.
    asClient([&] { run(f, 0.25); });
    EXPECT_TRUE(f->bEngineSoundPending) << "never in view";
    f->motionSequencer->setRelOutput(D3DXVECTOR3(0, 0, 0), 0, 0);
    run(f, kDt);
    EXPECT_TRUE(f->bEngineSoundPending) << "the server plays nothing";
    asClient([&] { run(f, kDt); });
    EXPECT_FALSE(f->bEngineSoundPending);
}

TEST_F(FlyingSaucerTest, AnimatesOnClientsOnly) {
    FlyingSaucer* f = saucer(0);
    Skin* first = f->pSkin;
    run(f, 1.0);
    EXPECT_EQ(f->pSkin, first);
    std::vector<Skin*> shown;
    // The skin is noted after every tick, since the one left at the end would not tell which
    // frames were passed through. The texture has four frames, so `skins[3]` exists and its
    // absence means the animation leaves it out.
    asClient([&] { run(f, 1.0, [&] { shown.push_back(f->pSkin); }); });
    Texture* frames = findTexture("flyingSaucer");
    EXPECT_NE(std::find(shown.begin(), shown.end(), frames->skins[1]), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), frames->skins[3]), shown.end());
}

TEST_F(FlyingSaucerTest, DiesWithSparksOnClients) {
    PlayerInfo* player = addPlayer();
    FlyingSaucer* f = saucer(3);
    kill(f, player);
    EXPECT_TRUE(f->bDead);
    EXPECT_EQ(player->_score, 6000);
    // The kill ran as the server, so the death is played again as a client to get its effects. A
    // single flare afterwards shows that the server's death added none.
    asClient([&] { f->die(nullptr); });
    const std::vector<SparkFlare*> flares = inLayer<SparkFlare>(gc->overEffectLayer);
    ASSERT_EQ(flares.size(), 1u);
    EXPECT_EQ(children(flares[0]), 10);
}

} // namespace
} // namespace test
