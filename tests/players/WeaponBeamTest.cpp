// The lightning and plasma guns: the cone beams each power level builds on both
// hosts, switched on while fire is held and off when it is released or the blaster
// overheats, striking in child order once per shot.
#include <gtest/gtest.h>

#include <vector>

#include "game/players/BulletConeBeam.h"
#include "players/WeaponShotFixture.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// One expected beam. The offset is compared with the beam's own position, and the turn goes
// through headingOf(): -4 is pi/32 away from straight up, on the side of positive x.
struct Beam {
    float dx;
    float dy;
    int turn; // cone heading from straight up, in pi/128
    int32_t damage;
    float thickness;
};

// The beams are listed in child order, since expectBeams() compares them index by index.
struct BeamRow {
    int32_t level;
    std::vector<Beam> beams;
};

// The two beams mirror each other, and the damage is that of one beam: level 6 deals 245 twice,
// 490 in all, against 390 from the single beam of level 5.
std::vector<Beam> pairOf(int32_t damage, float thickness) {
    return {{10, 10, -4, damage, thickness}, {-10, 10, 4, damage, thickness}};
}
// Must stay above kLightningRows, which copies it during initialisation; objects in one source
// file are initialised in the order they are defined.
const std::vector<Beam> kLightningTop = {
    {0, 20, 0, 500, 1.0f}, {18, -15, -4, 500, 1.0f}, {-18, -15, 4, 500, 1.0f}};

// Levels 10 and 19 share a row's values, as do 20 and 30, which pins both ends of the first
// plateau and shows that levels past 20 add nothing.
const std::vector<BeamRow> kLightningRows = {
    {0, {{0, 20, 0, 40, 0.5f}}},  {1, {{0, 20, 0, 90, 0.6f}}},  {2, {{0, 20, 0, 150, 0.7f}}},
    {3, {{0, 20, 0, 220, 0.8f}}}, {4, {{0, 20, 0, 300, 0.9f}}}, {5, {{0, 20, 0, 390, 1.0f}}},
    {6, pairOf(245, 0.6f)},       {7, pairOf(300, 0.7f)},       {8, pairOf(360, 0.8f)},
    {9, pairOf(425, 0.9f)},       {10, pairOf(495, 1.0f)},      {19, pairOf(495, 1.0f)},
    {20, kLightningTop},          {30, kLightningTop},
};

// Plasma keeps one beam throughout; higher levels change its damage and thickness alone.
const std::vector<BeamRow> kPlasmaRows = {
    {0, {{0, 20, 0, 200, 0.3f}}},    {1, {{0, 20, 0, 400, 0.4f}}},    {2, {{0, 20, 0, 550, 0.5f}}},
    {3, {{0, 20, 0, 700, 0.6f}}},    {4, {{0, 20, 0, 800, 0.7f}}},    {5, {{0, 20, 0, 900, 0.75f}}},
    {6, {{0, 20, 0, 1000, 0.8f}}},   {7, {{0, 20, 0, 1100, 0.85f}}},  {8, {{0, 20, 0, 1200, 0.9f}}},
    {9, {{0, 20, 0, 1300, 0.95f}}},  {10, {{0, 20, 0, 1400, 1.0f}}},  {19, {{0, 20, 0, 1400, 1.0f}}},
    {20, {{0, 20, 0, 1600, 1.25f}}}, {99, {{0, 20, 0, 1600, 1.25f}}},
};

// Adds beam lookups to the shot fixture. Beams are children of the weapon, not objects in a shot
// layer, so the tests read them from the weapon on each host and compare the two lists.
class WeaponBeamTest : public test::WeaponShotFixture {
protected:
    std::vector<BulletConeBeam*> beamsOf(Weapon* weapon) {
        // A child of another type is kept as a null entry, so it still counts in the size and
        // expectBeams() can report it. firing() reads the entries without a check and therefore
        // needs weapons whose children are all beams.
        std::vector<BulletConeBeam*> list;
        for (GameObject* c : childrenOf(weapon))
            list.push_back(dynamic_cast<BulletConeBeam*>(c));
        return list;
    }
    // Whether every beam of the weapon on both hosts is on (1), off (0), or mixed (-1).
    int firing() {
        int on = 0;
        int n = 0;
        for (Weapon* w : {serverWeapon(), clientWeapon()})
            for (BulletConeBeam* b : beamsOf(w)) {
                on += b->bFiring;
                ++n;
            }
        // With two beams per host, two of four on gives -1, which is what a client lagging behind
        // the server would show. A weapon without beams gives 0.
        return on == 0 ? 0 : on == n ? 1 : -1;
    }
    // A failed ASSERT leaves just this helper, so the remaining levels and the lockstep check are
    // then skipped.
    void expectBeams(int32_t type, const char* className, float coneAngle, const std::vector<BeamRow>& rows) {
        for (const BeamRow& r : rows) {
            SCOPED_TRACE(r.level);
            giveWeapon(type, r.level);
            const std::vector<BulletConeBeam*> beams = beamsOf(serverWeapon());
            const std::vector<BulletConeBeam*> copies = beamsOf(clientWeapon());
            ASSERT_EQ(beams.size(), r.beams.size());
            ASSERT_EQ(copies.size(), r.beams.size());
            for (size_t i = 0; i < beams.size(); ++i) {
                SCOPED_TRACE(i);
                const Beam& e = r.beams[i];
                ASSERT_NE(beams[i], nullptr);
                ASSERT_NE(copies[i], nullptr);
                EXPECT_EQ(beams[i]->getClass()->className, className);
                // Equal UIDs at equal indexes show that the client holds the same beams in the
                // same order.
                EXPECT_EQ(copies[i]->objectUID, beams[i]->objectUID);
                for (BulletConeBeam* b : {beams[i], copies[i]}) {
                    EXPECT_FLOAT_EQ(b->position.x, e.dx);
                    EXPECT_FLOAT_EQ(b->position.y, e.dy);
                    EXPECT_NEAR(b->coneHeading, test::headingOf(e.turn), 1e-3);
                    EXPECT_NEAR(b->coneAngle, coneAngle, 1e-3);
                    EXPECT_EQ(b->damage, e.damage);
                    EXPECT_NEAR(b->thickness, e.thickness, 1e-3);
                    // Fire has not been held yet, so a newly built beam must start switched off.
                    EXPECT_FALSE(b->bFiring);
                }
            }
        }
        expectLockstep();
    }
};

TEST_F(WeaponBeamTest, EachLightningLevelBuildsItsBeams) {
    expectBeams(Weapon::TYPE_LIGHTNING, "BulletLightning", kPi / 16, kLightningRows);
}

TEST_F(WeaponBeamTest, EachPlasmaLevelBuildsOneWideBeam) {
    expectBeams(Weapon::TYPE_PLASMA, "BulletPlasma", kPi / 8, kPlasmaRows);
}

TEST_F(WeaponBeamTest, HeldFireSwitchesTheBeamsOnUntilTheButtonIsReleased) {
    giveWeapon(Weapon::TYPE_LIGHTNING, 6);
    EXPECT_EQ(firing(), 0);
    hold(true, 1);
    // firing() reads both hosts, so the client has to catch up before each check.
    settle();
    EXPECT_EQ(firing(), 1);
    hold(true, 40);
    settle();
    EXPECT_EQ(firing(), 1);
    hold(false, 1);
    settle();
    EXPECT_EQ(firing(), 0);
    expectLockstep();
}

TEST_F(WeaponBeamTest, AnOverheatedBlasterSwitchesTheBeamsOffWhileTheButtonIsHeld) {
    giveWeapon(Weapon::TYPE_PLASMA, 3);
    // The shot costs 0.065 and the blaster holds 0.05, so the shot is still made and the charge
    // stops at 0 instead of going to -0.015.
    onServer([&] { serverShip()->setBlaster(0.05f); });
    hold(true, 1); // the first shot, at half of 0.13, empties the blaster
    EXPECT_FLOAT_EQ(serverShip()->_blaster, 0.0f);
    hold(true, 2);
    EXPECT_TRUE(serverShip()->_bBlasterRecharging);
    settle();
    EXPECT_EQ(firing(), 0);
    // The time of the last shot serves as the witness: any shot in the 30 held frames below would
    // move it.
    const double last = serverWeapon()->lastShotTime;
    hold(true, 30);
    EXPECT_EQ(serverWeapon()->lastShotTime, last); // no shot while recharging
    EXPECT_EQ(firing(), 0);
    expectLockstep();
}

TEST_F(WeaponBeamTest, AWeaponChangeWhileFireIsHeldSwitchesTheNewBeamsOn) {
    giveWeapon(Weapon::TYPE_LIGHTNING, 2);
    hold(true, 4);
    // The change replaces one beam with two while the button stays down. New beams start off, so
    // the held frame that follows must switch them on without a new press.
    onServer([&] { serverShip()->setWeapon(Weapon::TYPE_LIGHTNING, 6); });
    hold(true, 1);
    settle();
    EXPECT_EQ(beamsOf(serverWeapon()).size(), 2u);
    EXPECT_EQ(firing(), 1);
    expectLockstep();
}

TEST_F(WeaponBeamTest, AShotMakesTheBeamsStrikeInChildOrderOnEveryHost) {
    giveWeapon(Weapon::TYPE_LIGHTNING, 20);
    const D3DXVECTOR3 ship = serverShip()->position;
    test::BulletTarget* target = makeTarget(ship.x, ship.y + 150, 40);
    // The client needs its copy of the target before the shot, or there would be nothing there to
    // record the hits.
    settle();
    auto* clientTarget = clientCopy<test::BulletTarget>(target);
    ASSERT_NE(clientTarget, nullptr);
    EXPECT_TRUE(fireOnce().empty()); // beams spawn nothing
    settle();
    // The expected order is read from the server's weapon and serves for the client's target too,
    // because beams have the same UIDs on both hosts.
    std::vector<int32_t> beams;
    for (GameObject* b : childrenOf(serverWeapon()))
        beams.push_back(b->objectUID);
    ASSERT_EQ(beams.size(), 3u);
    for (const auto* t : {target, clientTarget}) {
        std::vector<int32_t> from;
        for (const auto& hit : t->hits) {
            from.push_back(hit.fromUID);
            EXPECT_EQ(hit.amount, 500);
        }
        // Comparing whole lists checks order and number together: a missing, repeated or swapped
        // strike fails. Three hits of 500 make 1500 per shot.
        EXPECT_EQ(from, beams);
    }
    expectLockstep();
}

} // namespace
