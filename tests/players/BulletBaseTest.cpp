// The shot base: an impact reported straight from server code reaches the clients
// with the server's place in 16-bit precision and z = 0; only shots destroyed on
// impact end, on the server first and then everywhere; only owned shots count; an
// impact on an area a host no longer knows is dropped there.
#include <gtest/gtest.h>

#include "game/players/Bullet.h"
#include "players/BulletFixture.h"

namespace {

// Each test starts with a player already in play, so there is an owner for shots and a set of
// counters to compare on both hosts.
class BulletBaseTest : public test::BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        joinAndPlay();
    }
};

TEST_F(BulletBaseTest, AnImpactEndsOnlyAShotDestroyedOnImpactAndCountsOnlyAnOwnedOne) {
    struct Case {
        bool bOwned;
        bool bDestroyedOnImpact;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    // One target serves all four cases, so hits and counters are measured as differences from the
    // values before each case.
    test::BulletTarget* target = makeTarget(0, 0, 20);
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owned " << c.bOwned << " destroyed " << c.bDestroyedOnImpact);
        Bullet* shot = shoot<Bullet>([c](Bullet* b) {
            b->bDestroyedOnImpact = c.bDestroyedOnImpact;
            if (c.bOwned) b->setOwner(hostPlayer());
        });
        // The ID is kept because the shot may be deleted by its first impact; later checks go
        // through the ID before touching the pointer.
        const int32_t id = shot->objectUID;
        settle();
        const int32_t before = serverStats().shotsImpacted;
        const int32_t clientBefore = clientStats().shotsImpacted;
        const size_t hitsBefore = target->hits.size();
        // Up to three impacts are reported. A shot destroyed on impact is gone after the first
        // frame, which ends the loop at one; the others take all three.
        for (int i = 0; i < 3 && onServerStill(id); ++i) {
            serverOnly([&] { shot->reportImpact(target->area(), D3DXVECTOR3(1, 2, 0)); });
            frame();
        }
        settle();
        const int impacts = c.bDestroyedOnImpact ? 1 : 3;
        EXPECT_EQ(target->hits.size() - hitsBefore, size_t(impacts));
        EXPECT_EQ(clientCopy<test::BulletTarget>(target)->hits.size(), target->hits.size());
        EXPECT_EQ(onServerStill(id), !c.bDestroyedOnImpact);
        EXPECT_EQ(onClientStill(id), !c.bDestroyedOnImpact);
        // A shot without an owner still lands its hits on the target but leaves the counters alone
        // on both hosts.
        EXPECT_EQ(serverStats().shotsImpacted - before, c.bOwned ? impacts : 0);
        EXPECT_EQ(clientStats().shotsImpacted - clientBefore, c.bOwned ? impacts : 0);
        // A surviving shot is marked dead so that it does not carry over into the next case.
        if (onServerStill(id)) shot->bDead = true;
        expectLockstep();
    }
}

TEST_F(BulletBaseTest, ADirectReportReachesTheClientsWithTheServersPlaneAndZeroDepth) {
    test::BulletTarget* target = makeTarget(0, 0, 20);
    // The shot has to outlive its impact, because its ID is read at the end of the test.
    Bullet* shot = shoot<Bullet>([](Bullet* b) { b->bDestroyedOnImpact = false; });
    settle();
    const D3DXVECTOR3 at(10.3f, -20.7f, 5.0f);
    serverOnly([&] { shot->reportImpact(target->area(), at); });
    settle();
    ASSERT_EQ(target->hits.size(), 1u);
    // The server's target gets the location as passed in, with full floats and the depth of 5
    // kept.
    EXPECT_EQ(target->hits[0].location.x, at.x);
    EXPECT_EQ(target->hits[0].location.y, at.y);
    EXPECT_EQ(target->hits[0].location.z, at.z);
    auto* copy = clientCopy<test::BulletTarget>(target);
    ASSERT_EQ(copy->hits.size(), 1u);
    // The tolerances match the steps of a 16-bit float, which grow with the value: 1/128 between 8
    // and 16, 1/64 between 16 and 32.
    EXPECT_NEAR(copy->hits[0].location.x, at.x, 0.01f);
    EXPECT_NEAR(copy->hits[0].location.y, at.y, 0.02f);
    EXPECT_EQ(copy->hits[0].location.z, 0.0f);
    EXPECT_EQ(copy->hits[0].fromUID, shot->objectUID);
}

TEST_F(BulletBaseTest, AnImpactOnAnAreaThisHostNoLongerKnowsIsDropped) {
    Bullet* shot = shoot<Bullet>([](Bullet*) {});
    settle();
    const int32_t impactedBefore = serverStats().shotsImpacted;
    onServer([&] {
        // The calls are filled in and executed by hand, with a null area in place of one that the
        // host could not find. Both kinds must return without ending the shot or raising the
        // counter.
        Bullet::ImpactRpc impact;
        impact.target = shot;
        impact.areaHit = nullptr;
        impact.execute();
        Bullet::AreaHitRpc areaHit;
        areaHit.target = shot;
        areaHit.areaHit = nullptr;
        areaHit.execute();
    });
    EXPECT_FALSE(shot->bDead);
    EXPECT_EQ(serverStats().shotsImpacted, impactedBefore);
}

} // namespace
