// The enemies' bolts and tapered beams: straight flight, the swept catch of a player
// area with the extra radius, the last on-screen test, the beam's opening and
// closing, the strikes of its open phase, and its end with its life or its enemy.
#include <gtest/gtest.h>

#include "game/objects/TaperQuad.h"
#include "game/players/BulletEnemy.h"
#include "players/BulletFixture.h"

namespace {

// Headings turn from the +x axis, so the negative quarter turn points down the screen, from the
// enemies towards the player.
constexpr float kDown = -1.57079632679f;
constexpr float kUp = 1.57079632679f;

class BulletEnemyTest : public test::BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        joinAndPlay();
    }

    // Both kinds of bolt take the same arguments and come back as their common base, so a test can
    // run the same checks on either.
    Bullet* fireBolt(bool bZigZag, float x, float y, float heading, float speed) {
        if (bZigZag) {
            return shoot<BulletZigZag>([=](BulletZigZag* b) { b->construct(D3DXVECTOR3(x, y, 0), heading, speed); },
                                       true);
        }
        return shoot<BulletPurpleBolt>(
            [=](BulletPurpleBolt* b) { b->construct(D3DXVECTOR3(x, y, 0), heading, speed); }, true);
    }
    template <class Kind>
    BulletTaperBeam* fireBeam(test::BulletTarget* enemy, float heading, float spread, double timeFactor) {
        // The enemy is captured by its ID and looked up again inside the callback, so the beam is
        // built with the object that the current role knows. The lookup throws if the enemy is not
        // there, so it must still be alive.
        const int32_t enemyId = enemy->objectUID;
        const D3DXVECTOR3 origin = enemy->position;
        return shoot<Kind>(
            [=](Kind* b) {
                auto* own = dynamic_cast<GameObject*>(THEROLE->objectMap.at(enemyId));
                b->construct(own, origin, heading, spread, timeFactor);
            },
            true);
    }
};

TEST_F(BulletEnemyTest, ABoltFliesStraightAtItsSpeedWithoutAnOwnerOrACount) {
    for (const bool bZigZag : {false, true}) {
        SCOPED_TRACE(bZigZag ? "zig-zag" : "purple");
        const int32_t firedBefore = serverStats().shotsFired;
        Bullet* bolt = fireBolt(bZigZag, 0, 200, kDown, 128);
        frames(32);
        // 32 frames are half a second, so a speed of 128 covers 64. The check on x holds for the
        // zig-zag bolt as well: its path is straight.
        EXPECT_NEAR(bolt->position.y, 200 - 64, 1e-3);
        EXPECT_NEAR(bolt->position.x, 0, 1e-3);
        EXPECT_EQ(bolt->getOwnerOrNull(), nullptr);
        EXPECT_EQ(bolt->damage, 1);
        EXPECT_EQ(bolt->damageType, 0);
        settle();
        EXPECT_NEAR(clientCopy<Bullet>(bolt)->position.x, 0, 0.1f);
        EXPECT_EQ(serverStats().shotsFired, firedBefore);
        bolt->bDead = true;
        expectLockstep();
    }
}

TEST_F(BulletEnemyTest, ABoltCatchesAPlayerAreaThatSweptAcrossItsPath) {
    struct Case {
        const char* name;
        float fromX;
        float toX;
        bool bHit;
    };
    // The bolt stands at x = 0. In the first case the area jumps from -100 to 100 and is 90 clear
    // of the bolt at both ends, so a test of the end positions alone would miss it. In the second
    // it stops at -40 with its edge at -30 and never reaches the bolt.
    const Case cases[] = {
        {"swept across", -100, 100, true},
        {"stayed aside", -100, -40, false},
        {"within the extra radius", -100, 19.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BulletTarget* player = makeTarget(c.fromX, 0, 10, true);
        settle();
        placeTarget(player, c.fromX, 0); // no sweep from where it was made
        // With a speed of 0 the bolt stays put, and any meeting comes from the player's movement
        // alone.
        Bullet* bolt = fireBolt(false, 0, 0, kDown, 0);
        const int32_t id = bolt->objectUID;
        frames(2);
        // Nothing may have been hit while the player stood aside, so a hit counted later belongs
        // to the jump.
        ASSERT_TRUE(player->hits.empty());
        placeTarget(player, c.toX, 0);
        // One frame must be enough, because the whole sweep lies between two neighbouring ticks.
        frame();
        settle();
        EXPECT_EQ(player->hits.size(), c.bHit ? 1u : 0u);
        EXPECT_EQ(clientCopy<test::BulletTarget>(player)->hits.size(), player->hits.size());
        EXPECT_EQ(onServerStill(id), !c.bHit);
        EXPECT_EQ(onClientStill(id), !c.bHit);
        // After a hit the bolt is already deleted, so the pointer is used only if the server still
        // knows the ID.
        if (onServerStill(id)) bolt->bDead = true;
        player->bDead = true;
        frame();
        settle();
    }
}

TEST_F(BulletEnemyTest, ABoltLeavingTheScreenIsStillTestedInThatTick) {
    test::BulletTarget* player = makeTarget(0, -318, 10, true);
    settle();
    // At 640 a second the bolt moves 10 a frame, from -296 to -306 and then to -316, while the
    // player's area reaches up to -308. Ending the bolt before testing its last move would leave
    // the hit count at 0.
    Bullet* bolt = fireBolt(true, 0, -296, kDown, 640);
    const int32_t id = bolt->objectUID;
    frames(3);
    EXPECT_EQ(player->hits.size(), 1u);
    EXPECT_FALSE(onServerStill(id));
}

TEST(BulletTaperBeamShapeTest, TheBeamOpensInItsFirstQuarterAndClosesInItsLast) {
    struct Case {
        float progress;
        float angle; // as a share of the spread
        bool bActive;
    };
    // Opening and closing both start fast and slow down: halfway through the opening the beam has
    // 0.75 of its spread, halfway through the closing 0.25. With the spread of 2.0 used here that
    // is 1.5 and 0.5. The beam is active from 0.25 to 0.75 with both ends included, and past 1 it
    // stays shut.
    const Case cases[] = {
        {0.0f, 0.0f, false},  {0.125f, 0.75f, false}, {0.25f, 1.0f, true},  {0.5f, 1.0f, true},
        {0.75f, 1.0f, true},  {0.875f, 0.25f, false}, {1.0f, 0.0f, false}, {1.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_FLOAT_EQ(BulletTaperBeam::openingAngle(2.0f, c.progress), 2.0f * c.angle);
        EXPECT_EQ(BulletTaperBeam::isActiveAt(c.progress), c.bActive);
    }
}

TEST_F(BulletEnemyTest, ABeamStrikesEveryTickOfItsOpenHalfAndEndsWithItsLife) {
    test::BulletTarget* enemy = makeTarget(0, 200, 20);
    test::BulletTarget* player = makeTarget(0, -100, 10, true);
    settle();
    BulletTaperBeam* beam = fireBeam<BulletTaperBeamGreen>(enemy, kDown, 0.4f, 0.5);
    const int32_t id = beam->objectUID;
    std::vector<int> hitFrames;
    int frame0 = harness->frames;
    int lastFrame = 0;
    // The limit of 200 frames is well above the 128 expected, so a beam that fails to end is
    // caught by the check after the loop instead of hanging the test.
    for (int i = 0; i < 200 && onServerStill(id); ++i) {
        const size_t before = player->hits.size();
        frame();
        if (player->hits.size() > before) hitFrames.push_back(harness->frames - frame0);
        lastFrame = harness->frames - frame0;
    }
    ASSERT_FALSE(onServerStill(id));
    // 1 / 0.5 = 2 s of life (128 frames); strikes from 0.5 s to 1.5 s only.
    EXPECT_NEAR(lastFrame, 128, 1);
    ASSERT_FALSE(hitFrames.empty());
    EXPECT_NEAR(hitFrames.front(), 32, 1);
    EXPECT_NEAR(hitFrames.back(), 96, 1);
    // The number of strikes must equal the span from first to last, about 96 - 32 + 1 = 65, which
    // rules out a skipped tick.
    EXPECT_EQ(int(hitFrames.size()), hitFrames.back() - hitFrames.front() + 1);
    settle();
    EXPECT_FALSE(onClientStill(id));
    EXPECT_EQ(clientCopy<test::BulletTarget>(player)->hits.size(), player->hits.size());
    // The beam starts at its own enemy's position and must not strike it.
    EXPECT_TRUE(enemy->hits.empty());
    expectLockstep();
}

TEST_F(BulletEnemyTest, ABeamEndsAtOnceWhenItsEnemyDies) {
    test::BulletTarget* enemy = makeTarget(0, 200, 20);
    settle();
    // A time factor of 0.1 gives a life of 10 s, or 640 frames, so an end after about a dozen
    // frames can only come from the enemy's death.
    BulletTaperBeam* beam = fireBeam<BulletTaperBeamRed>(enemy, kDown, 0.4f, 0.1);
    const int32_t id = beam->objectUID;
    frames(10);
    settle();
    ASSERT_TRUE(onServerStill(id));
    enemy->bDead = true;
    frames(2);
    EXPECT_FALSE(onServerStill(id));
    settle();
    EXPECT_FALSE(onClientStill(id));
}

TEST_F(BulletEnemyTest, EachBeamKindOpensItsMeshOnTheClientOnly) {
    struct Case {
        const char* name;
        float nearWidth;
        float scrollSpeed;
    };
    const Case cases[] = {{"green", 8, 256}, {"red", 8, 256}, {"yolk", 30, 512}};
    test::BulletTarget* enemy = makeTarget(0, 200, 20);
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is picked by the first letter of the name, and anything other than g or r
        // becomes yolk, so a new kind needs a branch here as well as a row in the table.
        BulletTaperBeam* beam = c.name[0] == 'g'   ? fireBeam<BulletTaperBeamGreen>(enemy, kUp, 0.4f, 0.5)
                                : c.name[0] == 'r' ? fireBeam<BulletTaperBeamRed>(enemy, kUp, 0.4f, 0.5)
                                                   : fireBeam<BulletTaperBeamYolk>(enemy, kUp, 0.4f, 0.5);
        EXPECT_FLOAT_EQ(beam->nearWidth, c.nearWidth);
        EXPECT_FLOAT_EQ(beam->scrollSpeed, c.scrollSpeed);
        EXPECT_FALSE(beam->bDestroyedOnImpact);
        EXPECT_TRUE(beam->bSkipVisibility);
        // The server's mesh height is noted before any time passes and must be unchanged at the
        // end, while the client's mesh opens.
        const float serverHeight = beam->mesh()->height;
        // The factor of 0.5 gives 2 s of life, so after 1 s the beam is in the middle of its open
        // phase, with room for the settling before it starts to close. The far end is then about
        // 389 wide.
        seconds(1.0);
        settle();
        auto* copy = clientCopy<BulletTaperBeam>(beam);
        ASSERT_NE(copy, nullptr);
        // Open at 1 s: the far end is 1000 x sin(spread) wide on the client.
        EXPECT_NEAR(copy->mesh()->height, 1000 * std::sin(0.4f), 1.0f);
        EXPECT_GT(copy->mesh()->texOffset.x, 0.0f);
        EXPECT_FLOAT_EQ(beam->mesh()->height, serverHeight);
        beam->bDead = true;
        frame();
        settle();
    }
}

} // namespace
