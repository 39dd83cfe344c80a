// The aimed shots at the ship: cone beams (nearest area in the cone, the top-edge
// rule, locking on and off, the loops, the bend by side) and laser rays (nearest
// area on the ray, widths, the beam each client draws), with the counters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/media/Interpolated.h"
#include "engine/media/Quad.h"
#include "game/objects/BeamRenderable.h"
#include "game/objects/LaserBeam.h"
#include "game/objects/SoundEmitter.h"
#include "game/players/BulletConeBeam.h"
#include "game/players/BulletLaser.h"
#include "players/BulletFixture.h"

namespace {

// Headings are in radians from the +x axis, so this one points along +y, towards the top edge.
constexpr float kUp = 1.57079632679f;

// Areas placed relative to a shot's origin.
struct Place {
    float dx;
    float dy;
    float radius;
};

// The tests trigger each strike themselves with findTarget() on the server, then let the messages
// settle and compare the hosts.
class BulletBeamTest : public test::BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        joinAndPlay();
    }

    // relX is the beam's sideways offset from the ship, and the 10 is the damage that the targets
    // later report. The angle is fixed at straight up.
    BulletConeBeam* makeCone(float relX, float coneAngle) {
        return shoot<BulletLightning>([relX, coneAngle](BulletLightning* b) {
            b->construct(hostPlayer(), D3DXVECTOR3(relX, 0, 0), kUp, coneAngle, 10, 1.0f);
        });
    }
    template <class Ray>
    BulletLaser* makeRay() {
        return shoot<Ray>([](Ray* b) { b->construct(hostPlayer(), D3DXVECTOR3(0, 0, 0), kUp); });
    }
    // The places are offsets from a shot's origin, so the shot must exist first. The targets come
    // back in the order of the places, which lets a case name its struck target by index.
    std::vector<test::BulletTarget*> placeAround(const D3DXVECTOR3& origin, const std::vector<Place>& places) {
        std::vector<test::BulletTarget*> targets;
        for (const Place& p : places) targets.push_back(makeTarget(origin.x + p.dx, origin.y + p.dy, p.radius));
        settle();
        return targets;
    }
    // The vector is emptied at once because the pointers go stale as soon as the next frame
    // deletes the dead targets. The frame and the settling then let both hosts drop them before
    // the next case.
    void removeTargets(std::vector<test::BulletTarget*>& targets) {
        for (test::BulletTarget* t : targets) t->bDead = true;
        targets.clear();
        frame();
        settle();
    }
    // The laser beams the client shows, after waiting for the next one.
    std::vector<LaserBeam*> clientBeams() {
        QelBase* layer = clientRoot()->gameController->weaponEffectLayer;
        // The beam reaches the client by message, so up to 40 frames are allowed for it; after
        // that the list simply comes back empty.
        for (int i = 0; i < 40 && !layer->firstChild; ++i) frame();
        std::vector<LaserBeam*> beams;
        for (BasicLink* b = layer->firstChild; b; b = b->next)
            if (auto* beam = dynamic_cast<LaserBeam*>(b)) beams.push_back(beam);
        return beams;
    }
};

struct ConeCase {
    const char* name;
    std::vector<Place> places;
    int struck; // index, or -1
};

TEST_F(BulletBeamTest, AConeBeamStrikesTheNearestAreaInItsConeOnEveryHost) {
    BulletConeBeam* beam = makeCone(0, 0.5f);
    settle();
    // The origin is taken once for all the cases, which relies on the ship staying where it is.
    const D3DXVECTOR3 origin = beam->worldOrigin();
    const float top = 300 - origin.y; // how far the top edge is above the origin
    // The area at (100, 100) is pi/4 off the axis, well outside 0.5. Of two equally near areas the
    // first stays, so a later one has to be strictly nearer. At the top edge the near side
    // decides: top + 9 - 10 is 1 below it and counts, while top + 10 - 10 lies on it and does not.
    const ConeCase cases[] = {
        {"straight ahead", {{0, 100, 10}}, 0},
        {"equally near: the first in list order", {{-20, 100, 10}, {20, 100, 10}}, 0},
        {"the nearer wins", {{0, 150, 10}, {0, 80, 10}}, 1},
        {"outside the cone", {{100, 100, 10}}, -1},
        {"near edge just below the top", {{0, top + 9, 10}}, 0},
        {"near edge at the top", {{0, top + 10, 10}}, -1},
    };
    for (const ConeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<test::BulletTarget*> targets = placeAround(origin, c.places);
        const int32_t firedBefore = serverStats().shotsFired;
        const int32_t clientFiredBefore = clientStats().shotsFired;
        // The search runs on the server alone; what the client shows afterwards can only have come
        // from the messages it received.
        serverOnly([&] { beam->findTarget(); });
        settle();
        auto* copy = clientCopy<BulletConeBeam>(beam);
        for (size_t i = 0; i < targets.size(); ++i) {
            auto* clientTarget = clientCopy<test::BulletTarget>(targets[i]);
            const size_t expected = int(i) == c.struck ? 1u : 0u;
            EXPECT_EQ(targets[i]->hits.size(), expected) << i;
            EXPECT_EQ(clientTarget->hits.size(), expected) << i;
            if (!expected) continue;
            const test::BulletTarget::Hit& hit = targets[i]->hits[0];
            EXPECT_EQ(hit.amount, 10);
            EXPECT_EQ(hit.damageType, 4);
            // The point where the beam meets the near edge of the circle.
            const Place& p = c.places[i];
            // For the area at (-20, 100) with radius 10 the centre is 101.98 away, so the near
            // edge is at 91.98 and the hit lands at about (-18.04, 90.19) from the origin.
            const float distance = std::hypot(p.dx, p.dy) - p.radius;
            EXPECT_NEAR(hit.location.x, origin.x + p.dx / (distance + p.radius) * distance, 1e-3);
            EXPECT_NEAR(hit.location.y, origin.y + p.dy / (distance + p.radius) * distance, 1e-3);
            // The lock is held as each host's own area, so the two pointers differ although they
            // mean the same target.
            EXPECT_EQ(beam->getLockedTarget(), targets[i]->area());
            EXPECT_EQ(copy->getLockedTarget(), clientTarget->area());
        }
        if (c.struck < 0) {
            EXPECT_EQ(beam->getLockedTarget(), nullptr);
            EXPECT_EQ(copy->getLockedTarget(), nullptr);
        }
        // A shot counts as fired even when it strikes nothing, and it is counted on the server
        // without changing the client's counter.
        EXPECT_EQ(serverStats().shotsFired - firedBefore, 1);
        EXPECT_EQ(clientStats().shotsFired, clientFiredBefore);
        // The same beam is used again, so the target must go, and its lock with it, before the
        // next case looks for a miss or a new lock.
        removeTargets(targets);
        expectLockstep();
    }
}

TEST_F(BulletBeamTest, AConeBeamLocksOnOnlyWhenItsTargetChangesAndSwitchesItsLoops) {
    BulletConeBeam* beam = makeCone(0, 0.5f);
    settle();
    auto* copy = clientCopy<BulletConeBeam>(beam);
    onServer([&] { beam->setFiring(true); });
    settle();
    EXPECT_TRUE(copy->bFiring);
    // The beam is switched on but has no target yet, so the client shows it and plays the miss
    // loop.
    EXPECT_EQ(copy->soundEmitter->getPlayingSound(), copy->missSound);
    EXPECT_FALSE(copy->beam->bHidden);

    std::vector<test::BulletTarget*> targets = placeAround(beam->worldOrigin(), {{0, 100, 10}});
    serverOnly([&] { beam->findTarget(); });
    settle();
    EXPECT_EQ(copy->soundEmitter->getPlayingSound(), copy->hitSound);
    EXPECT_FALSE(copy->impactFlare->bHidden);

    // The same target again sends no lock: the client's flag stays as we left it.
    copy->bFiring = false;
    serverOnly([&] { beam->findTarget(); });
    settle();
    EXPECT_FALSE(copy->bFiring);
    // The second strike did arrive, so the untouched flag is not just the result of a message that
    // never came.
    EXPECT_EQ(targets[0]->hits.size(), 2u);
    // The flag was changed on the client alone, so it is put back by hand; the miss loop expected
    // next is that of a beam still firing.
    copy->bFiring = true;

    // The target dies: both hosts drop it, and the next client tick plays the miss loop.
    removeTargets(targets);
    EXPECT_EQ(beam->getLockedTarget(), nullptr);
    EXPECT_EQ(copy->getLockedTarget(), nullptr);
    EXPECT_EQ(copy->soundEmitter->getPlayingSound(), copy->missSound);
    EXPECT_TRUE(copy->impactFlare->bHidden);

    // Switching off while locked drops the target everywhere and hides the looks.
    targets = placeAround(beam->worldOrigin(), {{0, 100, 10}});
    serverOnly([&] { beam->findTarget(); });
    settle();
    ASSERT_NE(copy->getLockedTarget(), nullptr);
    onServer([&] { beam->setFiring(false); });
    frame();
    settle();
    EXPECT_EQ(beam->getLockedTarget(), nullptr);
    EXPECT_EQ(copy->getLockedTarget(), nullptr);
    EXPECT_TRUE(copy->beam->bHidden);
    EXPECT_TRUE(copy->originFlare->bHidden);
    EXPECT_EQ(copy->soundEmitter->getPlayingSound(), nullptr);
    expectLockstep();
}

// A beam mounted right of the centre bends to positive values, one on the left to negative values,
// and one in the middle must show both.
TEST_F(BulletBeamTest, ALockedBeamBendsTowardTheOuterSideOfTheShip) {
    struct Case {
        float relX;
        bool bNegative;
        bool bPositive;
    };
    const Case cases[] = {{10, false, true}, {-10, true, false}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relX);
        BulletConeBeam* beam = makeCone(c.relX, 0.5f);
        settle();
        std::vector<test::BulletTarget*> targets = placeAround(beam->worldOrigin(), {{0, 120, 10}});
        serverOnly([&] { beam->findTarget(); });
        settle();
        auto* copy = clientCopy<BulletConeBeam>(beam);
        ASSERT_NE(copy->getLockedTarget(), nullptr);
        bool sawNegative = false;
        bool sawPositive = false;
        // 256 frames are 4 s, long enough for the bend target to change repeatedly. A bend of
        // exactly 0 counts for neither side.
        for (int i = 0; i < 256; ++i) {
            frame();
            const float bend = copy->wobble->target;
            EXPECT_GE(bend, -1.0f);
            EXPECT_LT(bend, 1.0f);
            sawNegative |= bend < 0;
            sawPositive |= bend > 0;
        }
        EXPECT_EQ(sawNegative, c.bNegative);
        EXPECT_EQ(sawPositive, c.bPositive);
        beam->bDead = true;
        removeTargets(targets);
    }
}

struct RayCase {
    const char* name;
    std::vector<Place> places;
    int struck;         // index, or -1
    int dormant;        // index of an area whose holder is dormant, or -1
    // Any negative value asks for the length to be worked out from the hit that the server
    // recorded.
    float beamLength;   // on the client; < 0: the struck area's near distance
};

TEST_F(BulletBeamTest, ALaserRayStrikesTheNearestAreaOnItsRayAndEveryClientDrawsTheBeam) {
    BulletLaser* ray = makeRay<BulletLaser>();
    settle();
    const D3DXVECTOR3 origin = ray->worldOrigin();
    // An area at 5 with radius 10 contains the origin, so it is struck with a beam of length 0. A
    // ray that strikes nothing is drawn 600 long. At 14 beside the axis, width 4 plus radius 10
    // just touches, and touching is not a strike.
    const RayCase cases[] = {
        {"nothing in line", {}, -1, -1, 600},
        {"the nearer of two", {{0, 200, 10}, {0, 100, 10}}, 1, -1, -1},
        {"around the origin", {{0, 5, 10}}, 0, -1, 0},
        {"beside the axis by width plus radius", {{14, 100, 10}}, -1, -1, 600},
        {"a dormant area does not stop the ray", {{0, 100, 10}, {0, 200, 10}}, 1, 0, -1},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<test::BulletTarget*> targets = placeAround(origin, c.places);
        if (c.dormant >= 0) {
            // The whole target is made dormant while its area stays in the ray's path, so the ray
            // has to pass it and strike the one behind.
            onServer([&] { targets[size_t(c.dormant)]->setDormant(true); });
            settle();
        }
        // Beams left from the previous case are cleared first; otherwise the wait for a new beam
        // would end at once on an old one.
        clientRoot()->gameController->weaponEffectLayer->deleteChildren();
        const int32_t firedBefore = serverStats().shotsFired;
        serverOnly([&] { ray->findTarget(); });
        // No beam is ever made on the server.
        EXPECT_EQ(serverRoot()->gameController->weaponEffectLayer->firstChild, nullptr);
        const std::vector<LaserBeam*> beams = clientBeams();
        settle();
        ASSERT_EQ(beams.size(), 1u);
        for (size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(targets[i]->hits.size(), int(i) == c.struck ? 1u : 0u) << i;
        float expected = c.beamLength;
        if (expected < 0) {
            const test::BulletTarget::Hit& hit = targets[size_t(c.struck)]->hits[0];
            // The ray points straight up, so the height of the hit above the origin is the beam's
            // length: an area at 100 with radius 10 gives 90.
            expected = hit.location.y - origin.y;
            EXPECT_NEAR(expected, c.places[size_t(c.struck)].dy - 10, 0.5f);
            EXPECT_EQ(hit.amount, 100);
            EXPECT_EQ(hit.damageType, 2);
        }
        // The quad lies along the ray, so its width is the length of the drawn beam.
        EXPECT_NEAR(static_cast<Quad*>(beams[0]->pSkin)->width, expected, 0.5f);
        EXPECT_EQ(serverStats().shotsFired - firedBefore, 1);
        removeTargets(targets);
        expectLockstep();
    }
}

TEST_F(BulletBeamTest, TheWiderRaysReachFartherBesideTheirAxis) {
    struct Case {
        const char* name;
        bool bWidest;
        float beside;
        bool bHit;
    };
    // The reach beside the axis is the ray's width plus the area's radius of 10: 20 for the widest
    // ray and 14 for the narrow one. 19.5 and 13.5 fall inside, and 14.0 lies on the limit and
    // misses.
    const Case cases[] = {
        {"width 10 just inside", true, 19.5f, true},
        {"width 4 just outside", false, 14.0f, false},
        {"width 4 just inside", false, 13.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletLaser* ray = c.bWidest ? makeRay<BulletLaser4>() : makeRay<BulletLaser>();
        settle();
        EXPECT_EQ(ray->damage, c.bWidest ? 400 : 100);
        std::vector<test::BulletTarget*> targets = placeAround(ray->worldOrigin(), {{c.beside, 100, 10}});
        serverOnly([&] { ray->findTarget(); });
        settle();
        EXPECT_EQ(targets[0]->hits.size(), c.bHit ? 1u : 0u);
        // Each case fires a ray of its own, so the old one is removed before the next is made.
        ray->bDead = true;
        removeTargets(targets);
    }
}

} // namespace
