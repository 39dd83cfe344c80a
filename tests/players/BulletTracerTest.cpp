// Tracers: the tested part of the streak (never the part still in the muzzle), one
// strike in list order, the impact distance every host learns, the end once the
// streak has run into the target, the side each kind aims at, flares and counters.
#include <gtest/gtest.h>

#include "game/app/GameSettings.h"
#include "game/objects/MuzzleFlare.h"
#include "game/players/BulletTracer.h"
#include "players/BulletFixture.h"

namespace {

class BulletTracerTest : public test::BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        joinAndPlay();
    }

    // A gatling tracer of this host's player, or an enemy's thick laser.
    BulletTracer* fireTracer(bool bOwned, float x, float y, float heading, float speed) {
        // The owner decides the rest: a gatling gets the host's player and goes into the
        // player-shot layer, while a thick laser gets a null owner and, through the final true,
        // the enemy-shot layer.
        if (bOwned) {
            return shoot<BulletGatling>([=](BulletGatling* b) {
                b->construct(hostPlayer(), D3DXVECTOR3(x, y, 0), heading, speed);
            });
        }
        return shoot<BulletThickLaser>(
            [=](BulletThickLaser* b) { b->construct(nullptr, D3DXVECTOR3(x, y, 0), heading, speed); }, true);
    }
    int clientFlares() const {
        int n = 0;
        // Counts on the client's layer only, and by type, since other effects may share that
        // layer.
        for (BasicLink* e = clientRoot()->gameController->overEffectLayer->firstChild; e; e = e->next)
            n += dynamic_cast<MuzzleFlare*>(e) != nullptr;
        return n;
    }
};

TEST_F(BulletTracerTest, TheKindsCarryTheirDamageThicknessAndTrimming) {
    struct Case {
        const char* name;
        BulletTracer* (*make)();
        int32_t damage;
        int32_t damageType;
        float thickness;
        bool bTrimAtMuzzle;
    };
    const Case cases[] = {
        {"gatling", []() -> BulletTracer* { return new BulletGatling; }, 50, 2, 0.5f, false},
        {"gatling 2", []() -> BulletTracer* { return new BulletGatling2; }, 75, 2, 0.85f, false},
        {"gatling 3", []() -> BulletTracer* { return new BulletGatling3; }, 125, 2, 1.0f, false},
        {"thick laser", []() -> BulletTracer* { return new BulletThickLaser; }, 1, 0, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One cast serves all four kinds, because they share BulletTracer's construct. The
        // allocating script holds c by reference, so the client has to run it while the table is
        // alive; settle() at the end of each pass gives it the time.
        auto* shot = static_cast<BulletTracer*>(shoot([&c] { return c.make(); }, [](Bullet* b) {
            static_cast<BulletTracer*>(b)->construct(nullptr, D3DXVECTOR3(0, 0, 0), 0, 100);
        }));
        EXPECT_EQ(shot->damage, c.damage);
        EXPECT_EQ(shot->damageType, c.damageType);
        // A tracer outlasts its strike, unlike a projectile: it stays until the streak has run
        // into the target.
        EXPECT_FALSE(shot->bDestroyedOnImpact);
        EXPECT_EQ(shot->bTrimAtMuzzle, c.bTrimAtMuzzle);
        EXPECT_FLOAT_EQ(shot->scale.y, c.thickness);
        // The length comes from the frame width of the image. The fixture gives both tracer images
        // the width kStreak, so all the kinds measure 64 here.
        EXPECT_FLOAT_EQ(shot->streakLength(), float(kStreak));
        shot->bDead = true;
        settle();
    }
}

TEST_F(BulletTracerTest, ThePartOfTheStreakStillInTheMuzzleNeverStrikes) {
    // 640 units/s: the head moves 10 units a tick; 0.8 of the 64-unit streak is 51.2.
    struct Case {
        const char* name;
        float areaX;
        bool bHit;
    };
    // After one tick the head is at 10 and a full streak would reach back to -54, covering the
    // area at -5. Testing only what has left the muzzle at 0 spares it. The area at 30 begins at
    // 28 and is met in the third tick.
    const Case cases[] = {{"behind the muzzle", -5, false}, {"ahead of the muzzle", 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::BulletTarget* target = makeTarget(c.areaX, 0, 2);
        settle();
        const int32_t tracerId = fireTracer(true, 0, 0, 0, 640)->objectUID;
        // A tracer that struck is deleted once it has run into its target: look it up
        // each frame instead of keeping its address.
        const auto serverTracer = [&] {
            return dynamic_cast<BulletTracer*>(harness->server->findObject(tracerId, false));
        };
        bool bImpacted = false;
        // Twenty ticks take the head 200 units, long past either area. A tracer that struck is
        // gone before the loop ends, so bImpacted keeps the last value seen while it lived.
        for (int i = 0; i < 20; ++i) {
            frame();
            if (BulletTracer* tracer = serverTracer()) bImpacted = tracer->bImpacted;
        }
        EXPECT_EQ(target->hits.size(), c.bHit ? 1u : 0u);
        EXPECT_EQ(bImpacted, c.bHit);
        target->bDead = true;
        // The tracer that missed is still flying and would meet the next case's target, so it is
        // ended together with the old one.
        if (BulletTracer* tracer = serverTracer(); tracer && !tracer->bDead) tracer->bDead = true;
        frame();
        settle();
    }
}

TEST_F(BulletTracerTest, ATracerStrikesOnceFliesIntoItsTargetAndEndsWhenItHasRunIn) {
    test::BulletTarget* first = makeTarget(0, 0, 10);
    // This area begins at x = 20. After the strike at x = -10 the head runs on by a streak length,
    // to about x = 54, and so crosses it; no second strike may follow.
    test::BulletTarget* behind = makeTarget(30, 0, 10);
    settle();
    const int32_t impactedBefore = serverStats().shotsImpacted;
    BulletTracer* tracer = fireTracer(true, -200, 0, 0, 640);
    const int32_t id = tracer->objectUID;
    ASSERT_TRUE(harness->stepUntil([&] { return tracer->bImpacted; }, 100));
    // Where along its way from the muzzle the streak met the circle.
    EXPECT_NEAR(tracer->impactDistance, 190, 1e-3);
    EXPECT_NEAR(first->hits[0].location.x, -200 + tracer->impactDistance, 1e-3);
    // Copied now, because the tracer is deleted before the test ends.
    const float impactDistance = tracer->impactDistance;
    settle();
    EXPECT_NEAR(clientCopy<BulletTracer>(tracer)->impactDistance, impactDistance, 0.25f);
    ASSERT_TRUE(harness->stepUntil([&] { return !onServerStill(id); }, 100));
    settle();
    EXPECT_FALSE(onClientStill(id));
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_TRUE(behind->hits.empty());
    EXPECT_EQ(clientCopy<test::BulletTarget>(first)->hits.size(), 1u);
    EXPECT_EQ(serverStats().shotsImpacted - impactedBefore, 1);
    expectLockstep();
}

TEST_F(BulletTracerTest, ATracerLivesUntilItsTailHasPassedTheImpactPoint) {
    test::BulletTarget* target = makeTarget(0, 0, 10);
    settle();
    BulletTracer* tracer = fireTracer(true, -200, 0, 0, 640);
    const int32_t id = tracer->objectUID;
    float lastTravelled = 0;
    float impactDistance = 0;
    // The id is checked before each pass touches the tracer, so the pointer is read only while the
    // object exists.
    for (int i = 0; i < 100 && onServerStill(id); ++i) {
        // Taken before the frame runs, so after the loop both values describe the tick before the
        // last. With impact at 190 the limit is 190 + 64 = 254: the tracer still lives at 250 and
        // ends on reaching 260.
        lastTravelled = tracer->travelled;
        impactDistance = tracer->impactDistance;
        frame();
    }
    ASSERT_FALSE(onServerStill(id));
    ASSERT_EQ(target->hits.size(), 1u);
    // Its last tick took it beyond impact + streak length; the one before did not.
    EXPECT_LE(lastTravelled, impactDistance + kStreak);
    EXPECT_GT(lastTravelled + 10, impactDistance + kStreak);
}

TEST_F(BulletTracerTest, AnOwnedTracerAimsAtTheEnemiesAndAThickLaserAtThePlayers) {
    struct Case {
        const char* name;
        bool bOwned;
    };
    for (const Case& c : {Case{"owned", true}, Case{"owner-less", false}}) {
        SCOPED_TRACE(c.name);
        test::BulletTarget* enemy = makeTarget(0, 0, 10, false);
        // Both targets have the same place and radius, so nothing but the side they are listed on
        // can decide which one is struck.
        test::BulletTarget* player = makeTarget(0, 0, 10, true);
        settle();
        const int32_t firedBefore = serverStats().shotsFired;
        const int32_t clientFiredBefore = clientStats().shotsFired;
        const int32_t impactedBefore = serverStats().shotsImpacted;
        const int32_t clientImpactedBefore = clientStats().shotsImpacted;
        BulletTracer* tracer = fireTracer(c.bOwned, -150, 0, 0, 640);
        EXPECT_EQ(tracer->bPlayerOwned, c.bOwned);
        // Forty ticks carry the head 400 units. The strike needs 140 and the run-in 64 more, so
        // the tracer has ended before the counters and hosts are compared.
        frames(40);
        settle();
        EXPECT_EQ(enemy->hits.size(), c.bOwned ? 1u : 0u);
        EXPECT_EQ(player->hits.size(), c.bOwned ? 0u : 1u);
        EXPECT_EQ(clientCopy<test::BulletTarget>(player)->hits.size(), player->hits.size());
        // Every tracer counts as fired; only an owned one as impacted.
        EXPECT_EQ(serverStats().shotsFired - firedBefore, 1);
        EXPECT_EQ(clientStats().shotsFired - clientFiredBefore, 1);
        EXPECT_EQ(serverStats().shotsImpacted - impactedBefore, c.bOwned ? 1 : 0);
        EXPECT_EQ(clientStats().shotsImpacted - clientImpactedBefore, c.bOwned ? 1 : 0);
        enemy->bDead = true;
        player->bDead = true;
        frame();
        settle();
        expectLockstep();
    }
}

TEST_F(BulletTracerTest, TheGatlingFlareNeedsHighDetailAndTheThickLasersDoesNot) {
    struct Case {
        bool bOwned;
        int32_t detail;
        int flares;
    };
    // Only the first row against the second shows a difference: the gatling loses its flare at
    // detail 0, and the thick laser keeps its flare at both settings.
    const Case cases[] = {{true, 1, 1}, {true, 0, 0}, {false, 0, 1}, {false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owned " << c.bOwned << " detail " << c.detail);
        global->settings->detail = c.detail;
        // The target goes to the side the shot aims at: the player side for the owner-less laser,
        // the enemy side for the gatling.
        test::BulletTarget* target = makeTarget(0, 0, 10, !c.bOwned);
        settle();
        // Flares from the case before would be counted too, so the layer is emptied before the
        // shot.
        clientRoot()->gameController->overEffectLayer->deleteChildren();
        fireTracer(c.bOwned, -100, 0, 0, 640);
        // The gatling's flare lives only 1/6 s: look as soon as the client struck.
        frames(4);
        auto* copy = clientCopy<test::BulletTarget>(target);
        // Waits for the client's hit and not the server's, since the flare is counted on the
        // client and appears with its own strike. The first four frames cover 40 of the 90 units
        // to the target's edge, so the shot is still on its way.
        ASSERT_TRUE(harness->stepUntil([&] { return !copy->hits.empty(); }, 100));
        EXPECT_EQ(clientFlares(), c.flares);
        EXPECT_EQ(target->hits.size(), 1u);
        target->bDead = true;
        frame();
        settle();
    }
    global->settings->detail = 1;
}

} // namespace
