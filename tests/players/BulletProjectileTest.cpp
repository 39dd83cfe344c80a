// The players' projectiles and the hit flow they share with every shot: flight and
// kinds, hit radii, the server alone deciding, each host striking with its own copy,
// one area per shot in list order, dormant holders, the screen edge and the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/app/GameSettings.h"
#include "game/objects/ParticleBurst.h"
#include "game/objects/SparkFlare.h"
#include "game/players/BulletProjectile.h"
#include "players/BulletFixture.h"

namespace {

// Picks the cast in fire(), because each family declares its own construct. A large or numbered
// kind is built through its family's base: BulletForkLarge through BulletFork, BulletNeutron3
// through BulletNeutron. A kind put in the wrong family would be cast to a class it is not.
enum Family { DEFAULT, FORK, NEUTRON };

// The expected values of one kind beside the function that allocates it. hitRadius is added to the
// radius of the area struck. speed is in units per second, and for the DEFAULT family it is the
// launch speed only, as those bullets accelerate.
struct ProjectileKind {
    const char* name;
    std::function<Bullet*()> make;
    Family family;
    int32_t damage;
    int32_t damageType;
    float hitRadius;
    float speed;
};

// Tests pick rows by index: 0 is the accelerating default, 2 the fork, 4 the first neutron. New
// rows belong at the end, or those indices have to follow.
const ProjectileKind kKinds[] = {
    {"default", [] { return new BulletDefault; }, DEFAULT, 100, 2, 6.0f, 128.0f},
    {"default large", [] { return new BulletDefaultLarge; }, DEFAULT, 200, 2, 10.0f, 128.0f},
    {"fork", [] { return new BulletFork; }, FORK, 300, 16, 8.0f, 512.0f},
    {"fork large", [] { return new BulletForkLarge; }, FORK, 450, 16, 8.0f, 512.0f},
    {"neutron", [] { return new BulletNeutron; }, NEUTRON, 175, 8, 3.0f, 512.0f},
    {"neutron 2", [] { return new BulletNeutron2; }, NEUTRON, 300, 8, 5.0f, 544.0f},
    {"neutron 3", [] { return new BulletNeutron3; }, NEUTRON, 500, 8, 8.0f, 576.0f},
};

class BulletProjectileTest : public test::BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        joinAndPlay();
    }

    // A projectile of the kind fired by this host's player from the place.
    Bullet* fire(const ProjectileKind& kind, float x, float y, float heading) {
        // The script outlives this call, since the client runs it when the server's message
        // arrives. It therefore captures plain values and not the reference to kind.
        const Family family = kind.family;
        return shoot(kind.make, [family, x, y, heading](Bullet* b) {
            const D3DXVECTOR3 at(x, y, 0);
            // Looked up inside the script, so each host passes its own PlayerInfo. A pointer taken
            // outside would put the server's object into the client's bullet.
            PlayerInfo* owner = hostPlayer();
            if (family == DEFAULT) static_cast<BulletDefault*>(b)->construct(owner, at, heading);
            if (family == FORK) static_cast<BulletFork*>(b)->construct(owner, at, heading);
            if (family == NEUTRON) static_cast<BulletNeutron*>(b)->construct(owner, at, heading);
        });
    }

    // How far the kind flies in its first tick (exact: speeds and the frame are binary).
    static float firstStep(const ProjectileKind& kind) {
        // A default bullet gains 384 / 64 = 6 units per second before it moves, so its first step
        // is 134 / 64 = 2.09375 units. A fork moves 512 / 64 = 8 and a neutron 2 moves 544 / 64 =
        // 8.5.
        const float speed = kind.family == DEFAULT ? 128.0f + 384.0f / 64.0f : kind.speed;
        return speed / 64.0f;
    }
};

TEST_F(BulletProjectileTest, EachKindFliesStraightWithItsDamageAndIsCountedOnEveryHost) {
    for (const ProjectileKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // The counters run on through the loop, so each kind is judged by the difference it makes.
        const int32_t firedBefore = serverStats().shotsFired;
        const int32_t clientFiredBefore = clientStats().shotsFired;
        Bullet* bullet = fire(kind, -300, -100, 0);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->damage, kind.damage);
        EXPECT_EQ(bullet->damageType, kind.damageType);
        EXPECT_TRUE(bullet->bDestroyedOnImpact);
        EXPECT_EQ(bullet->getOwnerOrNull(), serverPlayer());

        const int ticks = 16;
        frames(ticks);
        float x = -300;
        if (kind.family == DEFAULT) {
            auto* b = static_cast<BulletDefault*>(bullet);
            float speed = 128;
            for (int i = 0; i < ticks; ++i) {
                // Speed has to rise before the move, as in the bullet's own tick. Sixteen ticks
                // end at speed 224 and cover (16 * 128 + 6 * 136) / 64 = 44.75 units, so x is
                // -255.25. Moving first would fall 1.5 units short.
                speed += 6;
                x += speed / 64;
            }
            EXPECT_FLOAT_EQ(b->speed, 128.0f + 384.0f * ticks / 64.0f);
        } else {
            x += kind.speed * ticks / 64;
        }
        EXPECT_FLOAT_EQ(bullet->position.x, x);
        EXPECT_FLOAT_EQ(bullet->position.y, -100);

        settle();
        auto* copy = clientCopy<Bullet>(bullet);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getClass(), bullet->getClass());
        EXPECT_EQ(copy->damage, kind.damage);
        EXPECT_EQ(copy->getOwnerOrNull(), clientPlayer());
        EXPECT_EQ(serverStats().shotsFired - firedBefore, 1);
        EXPECT_EQ(clientStats().shotsFired - clientFiredBefore, 1);
        bullet->bDead = true;
        expectLockstep();
    }
}

TEST_F(BulletProjectileTest, EachKindStrikesAnAreaOfRadius20OnlyWhenNearerThanItsReach) {
    test::BulletTarget* target = makeTarget(0, 0, 20);
    settle();
    for (const ProjectileKind& kind : kKinds) {
        // For the default kind the reach is 20 + 6 = 26. Passing at 25.9 strikes and passing at
        // exactly 26 does not, so touching is a strict "nearer than".
        const float reach = 20 + kind.hitRadius;
        for (const float offset : {reach - 0.1f, reach}) {
            SCOPED_TRACE(testing::Message() << kind.name << " at " << offset);
            const size_t before = target->hits.size();
            // After its first tick the bullet is right beside the centre; later only farther.
            Bullet* bullet = fire(kind, -firstStep(kind), offset, 0);
            // Read before the frames run, because a bullet that strikes is deleted and its address
            // can't be used afterwards. From here the id tells whether the pointer still holds.
            const int32_t id = bullet->objectUID;
            frames(8);
            const bool bHit = offset < reach;
            EXPECT_EQ(target->hits.size() - before, bHit ? 1u : 0u);
            EXPECT_EQ(onServerStill(id), !bHit);
            // A miss leaves the bullet flying, so it is ended here and can't take part in the next
            // pass.
            if (onServerStill(id)) bullet->bDead = true;
            settle();
        }
    }
    EXPECT_EQ(clientCopy<test::BulletTarget>(target)->hits.size(), target->hits.size());
    expectLockstep();
}

TEST_F(BulletProjectileTest, AHitRunsTheSameImpactOnEveryHostWithTheBulletAsSource) {
    test::BulletTarget* target = makeTarget(0, 100, 20);
    settle();
    const int32_t impactedBefore = serverStats().shotsImpacted;
    const int32_t clientImpactedBefore = clientStats().shotsImpacted;
    // acos(0) is a quarter turn, so the bullet flies straight up from y = -200 towards the target
    // at y = 100.
    Bullet* bullet = fire(kKinds[0], 0, -200, std::acos(0.0f));
    const int32_t id = bullet->objectUID;
    ASSERT_TRUE(harness->stepUntil([&] { return !target->hits.empty(); }, 400));
    settle();

    auto* copy = clientCopy<test::BulletTarget>(target);
    ASSERT_EQ(target->hits.size(), 1u);
    ASSERT_EQ(copy->hits.size(), 1u);
    for (const test::BulletTarget* t : {target, copy}) {
        // The strike place is compared with the bullet's position on the same host, not between
        // hosts. The area is likewise the host's own object, while the source id has to be the
        // same on both.
        const test::BulletTarget::Hit& hit = t->hits[0];
        EXPECT_EQ(hit.fromUID, id);
        EXPECT_EQ(hit.amount, 100);
        EXPECT_EQ(hit.damageType, 2);
        EXPECT_EQ(hit.area, t->area());
        // Each host strikes where its own copy of the bullet is, all three coordinates.
        EXPECT_EQ(hit.location.x, hit.fromPosition.x);
        EXPECT_EQ(hit.location.y, hit.fromPosition.y);
        EXPECT_EQ(hit.location.z, hit.fromPosition.z);
    }
    EXPECT_FALSE(onServerStill(id));
    EXPECT_FALSE(onClientStill(id));
    EXPECT_EQ(serverStats().shotsImpacted - impactedBefore, 1);
    EXPECT_EQ(clientStats().shotsImpacted - clientImpactedBefore, 1);
    expectLockstep();
}

TEST_F(BulletProjectileTest, OnlyTheServerDecidesAHit) {
    test::BulletTarget* target = makeTarget(300, 250, 20);
    settle();
    // Flies up along x = 0, 300 units to the side of the server's target.
    Bullet* bullet = fire(kKinds[2], 0, -250, std::acos(0.0f));
    const int32_t id = bullet->objectUID;
    settle();
    // On the client alone the target sits across the bullet's way.
    auto* copy = clientCopy<test::BulletTarget>(target);
    // Written to the client's copy alone, after settle() has brought both objects there. If the
    // client tested hits itself, its bullet would now strike at y = 100.
    copy->setPosition(0, 100, 0);
    copy->invalidate();
    // Ninety ticks at 8 units are 720 units, enough to cross the whole height from y = -250.
    frames(90);
    EXPECT_TRUE(target->hits.empty());
    EXPECT_TRUE(copy->hits.empty());
    EXPECT_FALSE(onServerStill(id)); // left the screen
}

TEST_F(BulletProjectileTest, TwoOverlappedAreasOnlyTheFirstInListOrderIsStruck) {
    test::BulletTarget* first = makeTarget(5, 0, 20);
    test::BulletTarget* second = makeTarget(0, 0, 20);
    settle();
    // After the first tick the bullet is at x = 0, right on the second target's centre and 5 units
    // from the first one's. Both lie within the reach of 23, so the result shows that list order
    // decides and not distance.
    Bullet* bullet = fire(kKinds[4], -firstStep(kKinds[4]), 0, 0);
    const int32_t id = bullet->objectUID;
    frames(8);
    settle();
    EXPECT_EQ(first->hits.size(), 1u);
    EXPECT_TRUE(second->hits.empty());
    EXPECT_EQ(clientCopy<test::BulletTarget>(first)->hits.size(), 1u);
    EXPECT_TRUE(clientCopy<test::BulletTarget>(second)->hits.empty());
    EXPECT_FALSE(onServerStill(id));
}

TEST_F(BulletProjectileTest, ABulletPassesThroughADormantOrInactiveArea) {
    test::BulletTarget* dormant = makeTarget(-100, 0, 20);
    test::BulletTarget* inactive = makeTarget(100, 0, 20);
    onServer([&] {
        // Two separate switches: the first one is set on the object that holds the area, the
        // second on the area itself. Either must be enough to let the bullet through.
        dormant->setDormant(true);
        inactive->area()->setActive(false);
    });
    settle();
    Bullet* bullet = fire(kKinds[2], -300, 0, 0);
    const int32_t id = bullet->objectUID;
    // At 8 units a tick the bullet passes x = 150 on the 57th frame, within the limit of 60.
    // Stopping there keeps it on the screen, so its survival can be checked.
    for (int i = 0; i < 60 && bullet->position.x < 150; ++i) frame();
    EXPECT_TRUE(onServerStill(id));
    EXPECT_GT(bullet->position.x, 150);
    EXPECT_TRUE(dormant->hits.empty());
    EXPECT_TRUE(inactive->hits.empty());
}

TEST_F(BulletProjectileTest, AtTheScreenEdgeTheForkIsTestedInItsLastTickAndTheDefaultIsNot) {
    // The area lies beyond the right edge: reachable only once a bullet has left.
    test::BulletTarget* target = makeTarget(435, 0, 20);
    settle();
    // The fork goes from 394 to 402 and then 410. Its distance to the centre falls from 33 to 25,
    // and its reach is 28, so the second tick strikes.
    Bullet* fork = fire(kKinds[2], 394, 0, 0);
    const int32_t forkId = fork->objectUID;
    frames(4);
    EXPECT_EQ(target->hits.size(), 1u);
    EXPECT_FALSE(onServerStill(forkId));

    Bullet* bullet = fire(kKinds[0], 394, 0, 0);
    const int32_t id = bullet->objectUID;
    // Left alone, the default bullet would travel about 103 units in 30 ticks and pass x = 409,
    // where its reach of 26 begins. The unchanged hit count therefore shows that it was removed
    // without a test beyond the edge.
    frames(30);
    EXPECT_EQ(target->hits.size(), 1u);
    EXPECT_FALSE(onServerStill(id));
    expectLockstep();
}

TEST_F(BulletProjectileTest, ImpactEffectsOnTheClientFollowTheDetailSetting) {
    struct Case {
        int kind;
        int32_t detail;
        bool bEffect;
    };
    // The fork in the last row has no effect even at detail 1, whereas the default and the neutron
    // lose theirs at detail 0.
    const Case cases[] = {{0, 1, true}, {0, 0, false}, {4, 1, true}, {4, 0, false}, {2, 1, false}};
    test::BulletTarget* target = makeTarget(0, 0, 20);
    settle();
    QelBase* clientLayer = clientRoot()->gameController->overEffectLayer;
    QelBase* serverLayer = serverRoot()->gameController->overEffectLayer;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kKinds[c.kind].name << " detail " << c.detail);
        global->settings->detail = c.detail;
        // Empties the layer so that the count below holds this shot's effect and none left from
        // the case before.
        clientLayer->deleteChildren();
        const size_t hitsBefore = target->hits.size();
        fire(kKinds[c.kind], -firstStep(kKinds[c.kind]), 0, 0);
        frames(4);
        settle();
        ASSERT_EQ(target->hits.size(), hitsBefore + 1);
        int sparks = 0;
        int sprays = 0;
        for (BasicLink* e = clientLayer->firstChild; e; e = e->next) {
            sparks += dynamic_cast<SparkFlare*>(e) != nullptr;
            sprays += dynamic_cast<ParticleSpray*>(e) != nullptr;
        }
        EXPECT_EQ(sparks + sprays, c.bEffect ? 1 : 0);
        // The server's layer stays empty at either detail, since the effects are made on the
        // client alone.
        EXPECT_EQ(serverLayer->firstChild, nullptr);
    }
    global->settings->detail = 1;
}

} // namespace
