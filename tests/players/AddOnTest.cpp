// The add-ons: the invincibility ring's look, life and protection, the orbiting
// frying pan and energy orb with their areas on the player side, and both hosts
// agreeing on them.
#include <gtest/gtest.h>

#include <cmath>

#include "game/app/GameSettings.h"
#include "game/players/AddOnEnergyOrb.h"
#include "game/players/AddOnFryingPan.h"
#include "game/players/AddOnInvincibilityRing.h"
#include "game/objects/RingQuad.h"
#include "game/objects/StripSkin.h"
#include "players/PickupFixture.h"

namespace {

using test::PickupFixture;

constexpr double kPi = 3.14159265358979;

// The argument is the time left, so a ring's life runs through this table towards 0. While more
// than pi/8 is left, both radii follow 0.5 + 0.5 cos(8t); at 3.0 that factor is about 0.712, which
// gives 85.6 and 17.8. From pi/8 down the flash takes over.
TEST(AddOnRingLookTest, PulsesThenFlashesOutwardsAndFades) {
    struct Case {
        double t;
        float radius1;
        float radius2;
        int32_t alpha;
    };
    // The two phases meet without a jump: the pulse is at 50 and 0 when the flash starts from 50
    // and 0. The boundary value itself belongs to the flash, so the second case adds 1e-6 to stay
    // in the pulse, where the alpha is -1.
    const Case cases[] = {
        {kPi / 4, 100, 25, -1},              // cos 2pi: the widest pulse
        {kPi / 8 + 1e-6, 50, 0, -1},         // cos pi: the narrowest, just before the flash
        {3.0, float(50 + 50 * (0.5 + 0.5 * std::cos(24.0))), float(25 * (0.5 + 0.5 * std::cos(24.0))), -1},
        {kPi / 8, 50, 0, 255},               // the flash starts opaque
        {kPi / 16, 450, 200, 127},           // halfway: half the width, half the alpha
        {0.0, 850, 400, 0},                  // the end: widest and transparent
    };
    for (const Case& c : cases) {
        const AddOnInvincibilityRing::Look look = AddOnInvincibilityRing::lookAt(c.t);
        EXPECT_NEAR(look.radius1, c.radius1, 1e-3) << c.t;
        EXPECT_NEAR(look.radius2, c.radius2, 1e-3) << c.t;
        // The alpha is compared exactly, so rounding matters: halfway through the flash 127.5 has
        // to come out as 127.
        EXPECT_EQ(look.alpha, c.alpha) << c.t;
    }
}

TEST(AddOnOrbitTest, TheAngleStaysWithinOneTurn) {
    struct Case {
        float angle;
        float spinRate;
        double dt;
        float expected;
    };
    const float twoPi = float(2 * kPi);
    // The result has to lie in [0, 2 pi), so a whole turn gives 0 and not 2 pi. The last case ends
    // at -19 before wrapping and needs four turns added to reach about 6.13; adding a single turn
    // would leave it negative.
    const Case cases[] = {
        {0, twoPi, 0.25, float(kPi / 2)},
        {0, twoPi, 1.0, 0},
        {0.1f, -1, 1.0, 0.1f - 1 + twoPi},
        {6, 1, 0.5, 6.5f - twoPi},
        {1, -20, 1.0, 1 - 20 + 4 * twoPi},
    };
    for (const Case& c : cases) {
        const float a = OrbitingAddOn::advanceAngle(c.angle, c.spinRate, c.dt);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, twoPi);
        EXPECT_NEAR(a, c.expected, 1e-4) << c.angle << " " << c.spinRate;
    }
}

TEST(AddOnOrbitTest, TheFryingPanSwingsForwardAndBackOncePerCycle) {
    struct Case {
        float phase;
        int32_t frame;
    };
    // Five frames: 0 to 3 and back; frame 4 only at exactly half a cycle.
    const Case cases[] = {{0.0f, 0}, {0.125f, 1}, {0.25f, 2}, {0.49f, 3}, {0.5f, 4}, {0.51f, 3}, {0.75f, 2}, {0.99f, 0}};
    // The expected frames fit 4 x (1 - |1 - 2 x phase|) cut to a whole number: 0.49 and 0.51 both
    // give 3.92 and so frame 3, and 0.5 alone reaches 4.
    for (const Case& c : cases) EXPECT_EQ(AddOnFryingPan::swingFrame(5, c.phase), c.frame) << c.phase;
    // A strip of one frame has nowhere to swing to, so the frame stays 0.
    EXPECT_EQ(AddOnFryingPan::swingFrame(1, 0.3f), 0);
}

class AddOnTest : public PickupFixture {
protected:

    // Returns the first ring among the ship's add-ons, or null while there is none, which lets the
    // tests poll it until the ring appears.
    AddOnInvincibilityRing* ringOf(PlayerObject* ship) const {
        for (BasicLink* l = ship->addOns->firstChild; l; l = l->next)
            if (auto* ring = dynamic_cast<AddOnInvincibilityRing*>(l)) return ring;
        return nullptr;
    }

    // Makes the add-on under the server ship's list with the server player as its owner. The tests
    // look up the client's copy after deliver().
    template <class T>
    T* orbiter(float radius, float spinRate, float angleOffset) {
        return create<T>(serverShip()->addOns,
                         [&](T* a) { a->construct(serverPlayer(), radius, spinRate, angleOffset); });
    }

    // The player-side list of a host holds a link to the area.
    static bool listed(GameController* gc, const HitArea* area) {
        // The nodes are links and not the areas themselves, so the area is compared through
        // getArea(). The cast relies on the list holding nothing but HitAreaLink nodes.
        for (BasicLink* l = gc->playerAreas.firstChild; l; l = l->next)
            if (static_cast<HitAreaLink*>(l)->getArea() == area) return true;
        return false;
    }
};

TEST_F(AddOnTest, TheRespawnRingProtectsTheShipForThreeSecondsOnBothHosts) {
    // The test does not make the ring itself: putting the ship in the waiting state sets off the
    // respawn that brings it.
    onServer([&] { serverShip()->setState(PlayerObject::STATE_WAITING, 0); });
    ASSERT_TRUE(harness->stepUntil([&] { return ringOf(serverShip()) != nullptr; }, 200));
    AddOnInvincibilityRing* ring = ringOf(serverShip());
    const int32_t madeAt = harness->frames;
    deliver();
    AddOnInvincibilityRing* copy = clientCopy<AddOnInvincibilityRing>(ring);
    ASSERT_NE(copy, nullptr);
    // The copy found through the server's object must be the one hanging on the client's own ship,
    // not a stray object elsewhere.
    EXPECT_EQ(copy, ringOf(clientShip()));
    EXPECT_TRUE(ring->bHidden);
    EXPECT_FALSE(copy->bHidden);
    EXPECT_EQ(copy->getOwnerOrNull(), clientPlayer());

    // In play but protected: a hit does nothing.
    ASSERT_TRUE(harness->stepUntil([&] { return serverShip()->stateBase.state == PlayerObject::STATE_PLAYING; }, 200));
    EXPECT_TRUE(serverShip()->isProtected());
    onServer([&] { EXPECT_EQ(serverShip()->hit(nullptr, 100, 2, serverShip()->position, nullptr), 0); });
    EXPECT_EQ(serverShip()->stateBase.state, PlayerObject::STATE_PLAYING);

    // The server removes it in the tick its time reaches 0: 3 s of 1/64 s frames.
    const int32_t id = ring->objectUID;
    ASSERT_TRUE(harness->stepUntil([&] { return !harness->server->findObject(id, false); }, 400));
    // 3 s x 64 frames is 192; one frame of slack covers where in a tick the ring was made and
    // removed.
    EXPECT_NEAR(harness->frames - madeAt, 192, 1);
    deliver();
    EXPECT_EQ(harness->client->findObject(id, false), nullptr);
    EXPECT_FALSE(serverShip()->isProtected());
    EXPECT_FALSE(clientShip()->isProtected());
    EXPECT_EQ(harness->serverDigest(), harness->clientDigest());

    // This is the same hit that returned 0 above. Now it counts, which shows that the ring, and
    // not the arguments, blocked it.
    onServer([&] { EXPECT_GT(serverShip()->hit(nullptr, 100, 2, serverShip()->position, nullptr), 0); });
}

TEST_F(AddOnTest, ALongTickEndsTheRingAtZeroNotBelow) {
    onServer([&] { serverShip()->setState(PlayerObject::STATE_WAITING, 0); });
    ASSERT_TRUE(harness->stepUntil([&] { return ringOf(serverShip()) != nullptr; }, 200));
    AddOnInvincibilityRing* ring = ringOf(serverShip());
    // One tick of 10 s is far longer than the ring's 3 s, so a plain subtraction would leave a
    // negative time. The checks after it read the ring through the same pointer, so the tick may
    // mark it dead but not free it.
    onServer([&] { ring->tick(harness->time, 10.0); });
    EXPECT_EQ(ring->_invincibilityTime, 0.0);
    EXPECT_TRUE(ring->bDead);
}

TEST_F(AddOnTest, TheRingHasFewerSegmentsAtLowDetail) {
    for (int32_t detail : {0, 1}) {
        // The detail is set before the ring is built, because the segment count is checked
        // straight after construction, with no tick in between.
        global->settings->detail = detail;
        AddOnInvincibilityRing ring;
        EXPECT_EQ(ring.ring->segments, detail == 0 ? 32 : 64);
    }
}

TEST_F(AddOnTest, AFryingPanCirclesTheShipAtItsRadiusOnBothHosts) {
    const float twoPi = float(2 * kPi);
    AddOnFryingPan* pan = orbiter<AddOnFryingPan>(60, twoPi, float(kPi / 2));
    deliver();
    AddOnFryingPan* copy = clientCopy<AddOnFryingPan>(pan);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(pan->hitAreas.count(), 1u);
    HitArea* area = static_cast<HitArea*>(pan->hitAreas.firstChild);
    EXPECT_EQ(area->radius, 22);
    EXPECT_FALSE(area->bPrimary);
    // The two hosts keep separate lists, and each must link to the area of its own pan.
    EXPECT_TRUE(listed(serverGC(), area));
    EXPECT_TRUE(listed(clientGC(), static_cast<HitArea*>(copy->hitAreas.firstChild)));

    for (int i = 0; i < 40; ++i) {
        harness->step();
        for (AddOnFryingPan* p : {pan, copy}) {
            const PlayerObject* ship = p == pan ? serverShip() : clientShip();
            // The wrapped angle and the fixed offset are added here, so the sum may pass 2 pi;
            // cosine and sine do not mind.
            const float a = p->_angleOffset + p->_angle;
            EXPECT_GE(p->_angle, 0.0f);
            EXPECT_LT(p->_angle, twoPi);
            // Each pan is measured against the ship of its own host, since the client's state runs
            // a few frames behind.
            EXPECT_NEAR(p->position.x, ship->position.x + 60 * std::cos(a), 1e-3);
            EXPECT_NEAR(p->position.y, ship->position.y + 60 * std::sin(a), 1e-3);
            // Turning by a - pi/2 points the pan's own +y axis away from the ship; at a = pi/2,
            // straight above it, the rotation is 0.
            EXPECT_NEAR(p->rotation.z, a - kPi / 2, 1e-5);
        }
    }
    // One turn a second on both: the client trails only by its few frames of delay.
    EXPECT_NEAR(std::remainder(copy->_angle - pan->_angle, twoPi), 0.0f, 8 * twoPi / 64);
}

TEST_F(AddOnTest, AnOrbiterThatTouchesAnEnemyVanishesAndLeavesTheEnemyAlone) {
    // With no spin and no offset the pan stays 120 to the right of the ship, so the enemy can be
    // put exactly on it.
    AddOnFryingPan* pan = orbiter<AddOnFryingPan>(120, 0, 0);
    const int32_t id = pan->objectUID; // the touch deletes it
    // The area's position is read after a step, once the pan has been moved to its place on the
    // orbit.
    harness->step();
    const HitArea* area = static_cast<HitArea*>(pan->hitAreas.firstChild);
    test::BulletTarget* dummy = makeTarget(area->position.x, area->position.y, 10);
    deliver();
    test::BulletTarget* dummyCopy = clientCopy<test::BulletTarget>(dummy);
    ASSERT_NE(dummyCopy, nullptr);
    ASSERT_TRUE(harness->stepUntil([&] { return !harness->server->findObject(id, false); }, 100));
    deliver();
    EXPECT_EQ(harness->client->findObject(id, false), nullptr);
    // The touch costs the pan its life but reports no hit to the enemy on either host.
    EXPECT_TRUE(dummy->hits.empty());
    EXPECT_TRUE(dummyCopy->hits.empty());
    EXPECT_EQ(serverShip()->stateBase.state, PlayerObject::STATE_PLAYING);
    EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
}

TEST_F(AddOnTest, HitsOnAnAddOnDoNothing) {
    AddOnFryingPan* pan = orbiter<AddOnFryingPan>(80, 1, 0);
    onServer([&] { EXPECT_EQ(pan->hit(nullptr, 500, 2, pan->position, nullptr), 0); });
    EXPECT_FALSE(pan->bDead);
}

TEST_F(AddOnTest, AnEnergyOrbIsMadeWithItsAreaAndIsHiddenOnTheServer) {
    AddOnEnergyOrb* orb = orbiter<AddOnEnergyOrb>(70, 3, 1);
    deliver();
    AddOnEnergyOrb* copy = clientCopy<AddOnEnergyOrb>(orb);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(orb->bHidden);
    EXPECT_FALSE(copy->bHidden);
    for (AddOnEnergyOrb* o : {orb, copy}) {
        ASSERT_EQ(o->hitAreas.count(), 1u);
        EXPECT_EQ(static_cast<HitArea*>(o->hitAreas.firstChild)->radius, 32);
        // The bend is the angle in radians that an arc as long as the strip covers at radius 70,
        // so the strip follows the orbit.
        EXPECT_NEAR(o->strip->bend, o->strip->width / 70, 1e-2);
    }
    harness->stepNetworkTicks(4);
    deliver();
    // At 3 radians a second, 0.2 allows about 4 frames of delay. The angles are compared without a
    // remainder, so this holds while both are in the same turn.
    EXPECT_NEAR(copy->_angle, orb->_angle, 0.2f);
    EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
}

} // namespace
