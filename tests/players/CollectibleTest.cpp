// The pickups between a server and a client: what each kind gives the player record
// and the wave statistics on both hosts, who may collect them, how they fall, bounce
// and end, and the hosts staying in lockstep while they do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/media/Texture.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleFood.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/players/CollectibleRpc.h"
#include "game/players/Weapon.h"
#include "players/PickupFixture.h"
#include "support/PeerCalls.h"

namespace {

using test::PickupFixture;

// Helpers for making pickups, arming the ship and comparing hosts. A test places a pickup either
// on the ship, where the server collects it, or far away, where it can be looked at first.
class CollectibleTest : public PickupFixture {
protected:

    // A pickup right on the ship (collected in the next server tick).
    D3DXVECTOR3 onShip() const { return serverShip()->position; }
    // Far from the ship, high in the field.
    static D3DXVECTOR3 farAway() { return D3DXVECTOR3(-300, 200, 0); }

    CollectibleCoin* coin(int32_t type, const D3DXVECTOR3& at) {
        return create<CollectibleCoin>(serverGC()->collectibleLayer, [&](CollectibleCoin* c) { c->construct(type, at); });
    }
    CollectibleFood* food(int32_t type, const D3DXVECTOR3& at) {
        return create<CollectibleFood>(serverGC()->collectibleLayer, [&](CollectibleFood* c) { c->construct(type, at); });
    }
    CollectibleGift* gift(int32_t type, const D3DXVECTOR3& at) {
        return create<CollectibleGift>(serverGC()->collectibleLayer, [&](CollectibleGift* c) { c->construct(type, at); });
    }
    CollectiblePowerUp* powerUp(const D3DXVECTOR3& at, PlayerInfo* meantFor = nullptr) {
        return create<CollectiblePowerUp>(serverGC()->collectibleLayer, [&](CollectiblePowerUp* c) {
            c->construct(at);
            // Set within the creation step, straight after construct, so the power-up is reserved
            // before a tick can let the ship collect it.
            if (meantFor) c->setMeantFor(meantFor);
        });
    }

    // The ship's weapon set on both hosts.
    void arm(int32_t type, int32_t level) {
        // Only the server sets the weapon. The deliver() that follows brings the change to the
        // client, so a case starts with both ships armed alike.
        onServer([&] { serverShip()->setWeapon(type, level); });
        deliver();
    }

    // Steps until the pickup is gone on both hosts.
    void collect(const QelBase* pickup) {
        // Kept apart from the pointer, because the object is deleted while the steps run and only
        // its id can still be asked for.
        const int32_t id = pickup->objectUID;
        // Waits for both hosts, since the client drops its copy later than the server. A failed
        // ASSERT leaves this helper alone, and the calling test goes on to its own checks.
        ASSERT_TRUE(harness->stepUntil(
            [&] { return !harness->server->findObject(id, false) && !harness->client->findObject(id, false); }, 200));
        deliver();
    }

    // Score, food and weapon agree on both hosts.
    void expectRecordsAgree() {
        // Compares the hosts with each other, not with expected values. Tests check the numbers on
        // the server, and this extends the result to the client.
        EXPECT_EQ(clientPlayer()->_score, serverPlayer()->_score);
        EXPECT_EQ(clientPlayer()->_food, serverPlayer()->_food);
        EXPECT_EQ(clientPlayer()->_superWeaponCount, serverPlayer()->_superWeaponCount);
        EXPECT_EQ(clientShip()->weapon->type, serverShip()->weapon->type);
        EXPECT_EQ(clientShip()->weapon->powerLevel, serverShip()->weapon->powerLevel);
        EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
    }
};

TEST_F(CollectibleTest, CoinsLookAndScoreByTypeAtEveryDifficulty) {
    struct Case {
        int32_t type;
        int32_t points;
        uint32_t colour;
        float scale;
    };
    const Case cases[] = {{0, 100, 0xFFCE6504, 0.6f}, {1, 1000, 0xFFC0C0C0, 0.8f}, {2, 10000, 0xFFFAD156, 1.0f}};
    // The same table is used at both settings, so a coin's points must not depend on the
    // difficulty.
    for (int32_t difficulty : {0, 2}) {
        // Written straight into both controllers so that the hosts agree on it before the first
        // coin is made.
        serverGC()->difficulty = clientGC()->difficulty = difficulty;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " difficulty " << difficulty);
            const int32_t scoreBefore = serverPlayer()->_score;
            const int32_t collectedBefore = stats(true).coinsCollected;
            // Made away from the ship so that it survives deliver() and its look can be compared
            // on both hosts. It is moved onto the ship afterwards.
            CollectibleCoin* made = coin(c.type, farAway());
            deliver();
            CollectibleCoin* copy = clientCopy<CollectibleCoin>(made);
            ASSERT_NE(copy, nullptr);
            for (CollectibleCoin* k : {made, copy}) {
                EXPECT_EQ(k->basePoints, c.points);
                EXPECT_EQ(k->color.argb, c.colour);
                EXPECT_FLOAT_EQ(k->scale.x, c.scale);
                EXPECT_FLOAT_EQ(k->scale.y, c.scale);
            }
            // Zero velocity keeps the coin on the ship for the server's next test of touching
            // areas.
            onServer([&] { made->local_setMotion(onShip(), D3DXVECTOR3(0, 0, 0)); });
            collect(made);
            EXPECT_EQ(serverPlayer()->_score, scoreBefore + c.points);
            for (bool server : {true, false}) EXPECT_EQ(stats(server).coinsCollected, collectedBefore + 1);
            expectRecordsAgree();
        }
    }
    // Three types at two difficulties make six coins, counted on each host.
    for (bool server : {true, false}) EXPECT_EQ(stats(server).coinsSpawned, 6);
}

TEST_F(CollectibleTest, FoodGivesItsValueAndPointsAndTheLargestGivesTheSuperSizeBonus) {
    struct Case {
        int32_t type;
        int32_t foodValue;
        int32_t points;
    };
    // Value and points don't rise together: type 1 is worth 10 food, while types 2 to 4 are worth
    // 1 each with growing points.
    const Case cases[] = {{0, 1, 100},   {1, 10, 1000},  {2, 1, 200},   {3, 1, 400},   {4, 1, 800},
                          {5, 2, 1600},  {6, 3, 3200},   {7, 4, 6400},  {8, 5, 12800}};
    // The wave statistics add up over the loop, so the expected totals do too. They end at 28, and
    // the player's food stays below the 50 that would turn it into a super weapon and reset it.
    int32_t spawned = 0;
    int32_t eaten = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const int32_t scoreBefore = serverPlayer()->_score;
        const int32_t foodBefore = serverPlayer()->_food;
        const size_t bonusesBefore = bonusTitles().size();
        CollectibleFood* made = food(c.type, onShip());
        // The statistics count food value and not pieces: one type 1 adds 10.
        spawned += c.foodValue;
        collect(made);
        eaten += c.foodValue;
        // Holds for type 8 as well: its score rises by 12800 in all, although a bonus title
        // appears with it.
        EXPECT_EQ(serverPlayer()->_score, scoreBefore + c.points);
        EXPECT_EQ(serverPlayer()->_food, foodBefore + c.foodValue);
        const std::vector<std::string> titles = bonusTitles();
        if (c.type == 8) {
            ASSERT_EQ(titles.size(), bonusesBefore + 1);
            EXPECT_EQ(titles.back(), bonusTitle(BONUS_SUPERSIZE));
        } else {
            EXPECT_EQ(titles.size(), bonusesBefore);
        }
        for (bool server : {true, false}) {
            EXPECT_EQ(stats(server).foodSpawned, spawned);
            EXPECT_EQ(stats(server).foodCollected, eaten);
        }
        expectRecordsAgree();
    }
}

TEST_F(CollectibleTest, FiftyFoodMakeASuperWeapon) {
    onServer([&] { serverPlayer()->setFood(45); });
    deliver();
    // Type 1 brings 10 food, so 45 becomes 55. That passes 50 and yields one super weapon, and the
    // food returns to 0: the 5 left over are not kept.
    collect(food(1, onShip()));
    EXPECT_EQ(serverPlayer()->_food, 0);
    EXPECT_EQ(serverPlayer()->_superWeaponCount, 1);
    expectRecordsAgree();
}

TEST_F(CollectibleTest, TheRedHerringLooksDifferentButCountsAsTheFirstFood) {
    // The switch changes the image of food type 0 and nothing else: value 1 and 100 points stay as
    // in the table of the food test.
    profile().unlockableOn[6] = 1;
    CollectibleFood* made = food(0, farAway());
    deliver();
    CollectibleFood* copy = clientCopy<CollectibleFood>(made);
    ASSERT_NE(copy, nullptr);
    for (CollectibleFood* f : {made, copy}) {
        EXPECT_EQ(f->pSkin, qel->resourceManager->find("redherring:0"));
        EXPECT_EQ(f->foodValue, 1);
        EXPECT_EQ(f->basePoints, 100);
    }
    profile().unlockableOn[6] = 0;
    // A new piece is made after the switch is cleared, and the same type now has its usual image.
    CollectibleFood* plain = food(0, farAway());
    EXPECT_EQ(plain->pSkin, qel->resourceManager->find("food:0"));
}

TEST_F(CollectibleTest, GiftsSwitchTheWeaponOrRaiseItsPowerWithTheirBonuses) {
    struct Case {
        int32_t weaponType;
        int32_t level;
        int32_t giftType;
        int32_t expectedLevel;
        bool maxPower;
    };
    // A gift of the weapon's own type adds one level, even above 20. One of another type changes
    // the weapon and keeps the level: neutron at 19 becomes fork at 19. Max power is reported only
    // on the step from 19 to 20, so passing from 20 to 21 earns nothing extra.
    const Case cases[] = {
        {Weapon::TYPE_DEFAULT, 19, Weapon::TYPE_DEFAULT, 20, true},
        {Weapon::TYPE_DEFAULT, 20, Weapon::TYPE_DEFAULT, 21, false},
        {Weapon::TYPE_DEFAULT, 5, Weapon::TYPE_LASER, 5, false},
        {Weapon::TYPE_NEUTRON, 19, Weapon::TYPE_FORK, 19, false},
        {Weapon::TYPE_PLASMA, 0, Weapon::TYPE_PLASMA, 1, false},
    };
    int32_t collected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.weaponType << " level " << c.level << " gift "
                                        << c.giftType);
        arm(c.weaponType, c.level);
        const int32_t scoreBefore = serverPlayer()->_score;
        const size_t bonusesBefore = bonusTitles().size();
        CollectibleGift* made = gift(c.giftType, onShip());
        collect(made);
        ++collected;
        EXPECT_EQ(serverShip()->weapon->type, c.giftType);
        EXPECT_EQ(serverShip()->weapon->powerLevel, c.expectedLevel);
        std::vector<std::string> expected;
        // Every gift pays the switch bonus, including one that matches the weapon already carried.
        int32_t points = PlayerInfo::bonusRule(BONUS_WEAPONSWITCH, c.giftType).points;
        if (c.maxPower) {
            // Goes in before the switch title because the order is compared too: a gift reports
            // max power first.
            expected.push_back(bonusTitle(BONUS_MAXPOWER));
            points += PlayerInfo::bonusRule(BONUS_MAXPOWER, 0).points;
        }
        expected.push_back(bonusTitle(BONUS_WEAPONSWITCH, c.giftType));
        const std::vector<std::string> titles = bonusTitles();
        // Cuts off the titles of earlier cases, so only those this gift added are compared, in
        // order.
        EXPECT_EQ(std::vector<std::string>(titles.begin() + long(bonusesBefore), titles.end()), expected);
        EXPECT_EQ(serverPlayer()->_score, scoreBefore + points);
        for (bool server : {true, false}) {
            EXPECT_EQ(stats(server).powerupsCollected, collected);
            // Each gift made here is also collected, so the two counters have to stay equal.
            EXPECT_EQ(stats(server).powerupsSpawned, collected);
        }
        expectRecordsAgree();
    }
}

TEST_F(CollectibleTest, PowerUpsRaiseThePowerLevelWithoutAnUpperLimit) {
    struct Case {
        int32_t level;
        bool maxPower;
    };
    // Max power belongs to the step from 19 to 20 alone. Level 25 still goes to 26, which shows
    // that nothing holds the level at 20.
    const Case cases[] = {{0, false}, {19, true}, {20, false}, {25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        arm(Weapon::TYPE_NEUTRON, c.level);
        const int32_t scoreBefore = serverPlayer()->_score;
        const size_t bonusesBefore = bonusTitles().size();
        collect(powerUp(onShip()));
        EXPECT_EQ(serverShip()->weapon->type, Weapon::TYPE_NEUTRON);
        EXPECT_EQ(serverShip()->weapon->powerLevel, c.level + 1);
        // For a power-up the firepower title comes first and max power second, the reverse of a
        // gift's order.
        std::vector<std::string> expected = {bonusTitle(BONUS_FIREPOWER)};
        // The rule is asked for the level reached, not the one before: starting from 0, the points
        // are those of level 1.
        int32_t points = PlayerInfo::bonusRule(BONUS_FIREPOWER, c.level + 1).points;
        if (c.maxPower) {
            expected.push_back(bonusTitle(BONUS_MAXPOWER));
            points += PlayerInfo::bonusRule(BONUS_MAXPOWER, 0).points;
        }
        const std::vector<std::string> titles = bonusTitles();
        EXPECT_EQ(std::vector<std::string>(titles.begin() + long(bonusesBefore), titles.end()), expected);
        EXPECT_EQ(serverPlayer()->_score, scoreBefore + points);
        expectRecordsAgree();
    }
}

TEST_F(CollectibleTest, APowerUpMeantForAnotherPlayerIsNotCollectedAndGlowsInTheirColour) {
    PlayerInfo* other = nullptr;
    // The second player is a bare record without a ship, made by the same steps as other
    // replicated objects. The client needs its own copy, because the power-up refers to it.
    onServer([&] {
        other = new PlayerInfo;
        THEROLE->registerObject(other);
        other->construct(12345, 1, "other");
        other->rpc_netPostReplicate();
        other->rpc_netPostInitialState();
        serverRoot()->playerInfoList->rpc_addChild(other);
    });
    CollectiblePowerUp* notMine = powerUp(D3DXVECTOR3(onShip().x, onShip().y + 40, 0), other);
    deliver();
    CollectiblePowerUp* copy = clientCopy<CollectiblePowerUp>(notMine);
    ASSERT_NE(copy, nullptr);
    // The reference has to lead to the client's own record of the other player, not to the
    // server's object.
    EXPECT_EQ(copy->getMeantFor(), clientCopy<PlayerInfo>(other));
    // Held on the ship for a while: nobody collects it.
    for (int i = 0; i < 32; ++i) {
        // Put back before every step, as the power-up falls and would otherwise drift off the
        // ship, and its survival would prove nothing.
        onServer([&] { notMine->position = onShip(); });
        harness->step();
        ASSERT_NE(harness->server->findObject(notMine->objectUID, false), nullptr);
    }
    EXPECT_EQ(copy->glow.color.argb, other->playerID2color());
    EXPECT_EQ(stats(true).powerupsCollected, 0);

    // Meant for this player, it is collected; one meant for nobody shows no glow.
    onServer([&] { notMine->setMeantFor(serverPlayer()); });
    collect(notMine);
    EXPECT_EQ(stats(true).powerupsCollected, 1);
    CollectiblePowerUp* anyone = powerUp(farAway());
    EXPECT_EQ(anyone->getMeantFor(), nullptr);
}

TEST_F(CollectibleTest, OnlyLiveAndPrimaryAreasCollect) {
    CollectibleCoin* made = coin(0, farAway());
    deliver();
    HitArea* shipArea = static_cast<HitArea*>(serverShip()->hitAreas.firstChild);
    // All the checks run inside one server block, so no tick comes between them and the coin isn't
    // collected while it lies on the area.
    onServer([&] {
        made->position = shipArea->position;
        made->invalidate();
        // The starting point: with all flags as they are in play, the ship's area is found. Each
        // null below can then be put down to the one flag just changed.
        EXPECT_EQ(made->findTouchingArea(), shipArea);
        shipArea->bPrimary = false;
        EXPECT_EQ(made->findTouchingArea(), nullptr);
        // Each flag is restored before the next is changed, so no two conditions are mixed and the
        // ship is left as it was.
        shipArea->bPrimary = true;
        shipArea->bActive = false;
        EXPECT_EQ(made->findTouchingArea(), nullptr);
        shipArea->bActive = true;
        serverShip()->bDormant = true;
        EXPECT_EQ(made->findTouchingArea(), nullptr);
        serverShip()->bDormant = false;
    });
}

TEST_F(CollectibleTest, TheTouchRadiusIsThreeQuartersOfTheBounds) {
    CollectibleCoin* made = coin(2, farAway());
    HitArea* shipArea = static_cast<HitArea*>(serverShip()->hitAreas.firstChild);
    // A pickup touches with three quarters of its bounds: bounds of 8 would add 6 to the area's
    // radius. The checks stand half a unit to either side, clear of rounding at the border.
    const float reach = shipArea->radius + made->boundsRadius * 0.75f;
    onServer([&] {
        made->position = shipArea->position + D3DXVECTOR3(reach - 0.5f, 0, 0);
        EXPECT_EQ(made->findTouchingArea(), shipArea);
        made->position = shipArea->position + D3DXVECTOR3(reach + 0.5f, 0, 0);
        EXPECT_EQ(made->findTouchingArea(), nullptr);
    });
}

// The side and floor rules of coin and food on their own.
class BounceProbe : public CollectibleCoin {
public:
    using Collectible::bounceOffField;
};

TEST_F(CollectibleTest, CoinsBounceOffTheSidesAndTheFloorAndComeToRest) {
    struct Case {
        D3DXVECTOR3 position;
        D3DXVECTOR3 velocity;
        D3DXVECTOR3 expectedVelocity;
        bool dead;
        bool correction;
    };
    // The last flag is bounceOffField's return value, which asks for the motion to be corrected on
    // the clients. It is false when nothing turned, and also when the coin came to rest, since it
    // is then dead.
    const Case cases[] = {
        // At the floor: 90 down becomes 45 up, below 50: at rest, no correction.
        {{0, -251, 0}, {0, -90, 0}, {0, 45, 0}, true, false},
        // 300 down bounces at 150 (and x halves too).
        {{0, -251, 0}, {40, -300, 0}, {20, 150, 0}, false, true},
        // The right edge turns a coin moving right, keeps one moving left.
        {{401, 0, 0}, {120, 10, 0}, {-120, 10, 0}, false, true},
        {{401, 0, 0}, {-120, 10, 0}, {-120, 10, 0}, false, false},
        {{-401, 0, 0}, {-70, 0, 0}, {70, 0, 0}, false, true},
        // Inside the field nothing happens; moving up below the floor neither.
        {{0, 0, 0}, {300, -300, 0}, {300, -300, 0}, false, false},
        {{0, -260, 0}, {0, 80, 0}, {0, 80, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position.x << "," << c.position.y);
        // Calls the rule directly on a bare object that no host knows. Position and velocity are
        // set by hand, so no tick or gravity takes part.
        BounceProbe probe;
        probe.position = c.position;
        D3DXVECTOR3 v = c.velocity;
        // The velocity is changed in place, so v holds the result for the next check. The halved
        // values are exact in binary and can be compared with ==.
        EXPECT_EQ(probe.bounceOffField(v), c.correction);
        EXPECT_EQ(v, c.expectedVelocity);
        EXPECT_EQ(probe.bDead, c.dead);
    }
}

TEST_F(CollectibleTest, ABouncingCoinTakesTheServersMotionOnTheClient) {
    CollectibleCoin* made = coin(1, farAway());
    deliver();
    CollectibleCoin* copy = clientCopy<CollectibleCoin>(made);
    ASSERT_NE(copy, nullptr);
    // Both hosts drop it just above the floor at 300 down, without gravity. Only the
    // server applies the floor: the client turns only by the correction.
    for (CollectibleCoin* c : {made, copy}) {
        // With no acceleration the speed is still exactly 300 at the floor, and half of it is
        // exactly 150.
        c->acceleration = D3DXVECTOR3(0, 0, 0);
        c->_velocity = D3DXVECTOR3(0, -300, 0);
        c->position.y = -249;
    }
    // One tick moves the coin 300 / 64 = 4.6875 units, from -249 to about -253.7. That takes it
    // through the floor on the server, which turns it at once.
    harness->step();
    EXPECT_EQ(made->_velocity.y, 150.0f);
    deliver();
    // The client's copy started at -300 like the server's, so 150 here can only have come with the
    // correction.
    EXPECT_EQ(copy->_velocity.y, 150.0f);
    // Checked again after delivery: a coin already moving up must not be turned or halved a second
    // time.
    EXPECT_EQ(made->_velocity.y, 150.0f);
}

TEST_F(CollectibleTest, GiftsFallStraightDownAndEndOnlyBelowTheField) {
    CollectibleGift* made = gift(Weapon::TYPE_GATLING, D3DXVECTOR3(300, 280, 0));
    // Velocity is negative on the way down, so the sign is turned to compare the launch speed with
    // its range from 50 up to, but not including, 100.
    const float fall = -made->_velocity.y;
    EXPECT_GE(fall, 50.0f);
    EXPECT_LT(fall, 100.0f);
    deliver();
    CollectibleGift* copy = clientCopy<CollectibleGift>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->color.argb, 0xFF0040FFu);
    EXPECT_EQ(copy->bow.color.argb, 0xFF0080FFu);
    const int32_t id = made->objectUID;
    float lowest = made->position.y;
    // The result isn't used, because the lookup after the loop shows whether the gift ended. At
    // the slowest speed, 50 units a second, the 580 units from y = 280 to -300 take 11.6 seconds.
    harness->stepUntil(
        [&] {
            QelBase* still = harness->server->findObject(id, false);
            // Read only while the server still has the gift, so after the loop lowest is the last
            // height seen before it was deleted.
            if (still) lowest = made->position.y;
            return !still;
        },
        64 * 20);
    EXPECT_EQ(harness->server->findObject(id, false), nullptr);
    // Unlike a coin, a gift isn't stopped by the floor near -250: it was still there below -300.
    EXPECT_LT(lowest, -300.0f);
    deliver();
    EXPECT_EQ(harness->client->findObject(id, false), nullptr);
    EXPECT_EQ(stats(true).powerupsCollected, 0);
}

TEST_F(CollectibleTest, LootStaysInLockstep) {
    std::vector<QelBase*> made;
    // Covers the three coin types twice and food types 0 to 5. The two rows start at x = -200 and
    // x = 200 and close in by 40 units a piece, until both reach x = 0.
    for (int i = 0; i < 6; ++i) {
        made.push_back(coin(i % 3, D3DXVECTOR3(-200 + 40.0f * float(i), 150, 0)));
        made.push_back(food(i, D3DXVECTOR3(200 - 40.0f * float(i), 150, 0)));
    }
    made.push_back(gift(4, D3DXVECTOR3(-350, 250, 0)));
    made.push_back(powerUp(D3DXVECTOR3(350, 250, 0)));
    deliver();
    // Each host drew the same launch velocities: sideways for coin and food (gravity
    // pulls only down), downwards for the falling kinds.
    for (QelBase* m : made) {
        ASSERT_NE(clientCopy<QelBase>(m), nullptr);
        if (auto* c = dynamic_cast<CollectibleCoin*>(m)) {
            // Only x is compared for coins and food, because gravity has changed y by a different
            // amount on each host by now.
            EXPECT_EQ(clientCopy<CollectibleCoin>(c)->_velocity.x, c->_velocity.x);
        } else if (auto* f = dynamic_cast<CollectibleFood*>(m)) {
            EXPECT_EQ(clientCopy<CollectibleFood>(f)->_velocity.x, f->_velocity.x);
        } else if (auto* g = dynamic_cast<CollectibleGift*>(m)) {
            // A gift falls at constant speed, so the whole vector has to match, whenever each host
            // made its copy.
            EXPECT_EQ(clientCopy<CollectibleGift>(g)->_velocity, g->_velocity);
        } else if (auto* p = dynamic_cast<CollectiblePowerUp*>(m)) {
            EXPECT_EQ(clientCopy<CollectiblePowerUp>(p)->_velocity, p->_velocity);
        }
    }
    harness->stepNetworkTicks(16, [&] {
        // While messages are still on their way the hosts differ for good reason, so the digests
        // are compared only at moments when the client has caught up.
        if (harness->clientUpToDate()) {
            EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
        }
    });
    deliver();
    EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
}

TEST_F(CollectibleTest, AnimationsShowEveryFrameButTheLast) {
    Texture* coins = static_cast<Texture*>(qel->resourceManager->find("coin")); // 5 frames
    struct Case {
        float phase;
        int32_t frame;
    };
    // The frame is the phase times the frame count less one, rounded down. With 5 frames, 0.25 * 4
    // gives 1 and 0.9999 * 4 gives 3, so the frame at index 4 doesn't appear.
    const Case cases[] = {{0.0f, 0}, {0.2499f, 0}, {0.25f, 1}, {0.5f, 2}, {0.9999f, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(animFrame(coins, c.phase), c.frame) << c.phase;
    }
    EXPECT_EQ(animFrame(static_cast<Texture*>(qel->resourceManager->find("redherring")), 0.7f), 0);
}

// A server's call that reads the type a pickup's construct sets, sent for one it never
// constructed: the post-replicate of each typed kind, and the touch (a gift's switches
// the ship to its type). The client fails the message and drops the server instead of
// ending on the unknown type.
struct UnconstructedCase {
    const char* name;
    std::function<Collectible*(test::TwoRoleHarness&)> make;
    // Chooses the call to send: true for the touch, false for the post-replicate.
    bool touch;
};

// Builds on CollectibleTest for the running pair of hosts and the ship, whose area the touch call
// has to name.
class UnconstructedPickupTest : public CollectibleTest, public testing::WithParamInterface<UnconstructedCase> {};

TEST_P(UnconstructedPickupTest, ACallThatReadsTheTypeFailsTheServersMessage) {
    Collectible* pickup = GetParam().make(*harness);
    ASSERT_NE(pickup, nullptr);
    HitArea* area = static_cast<HitArea*>(serverShip()->hitAreas.firstChild);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(test::clientRefuses(*harness, [&] {
        if (GetParam().touch) {
            Collectible::TouchedRpc call;
            call.target = pickup;
            // A real area of the ship, so the unset type is what the client has to refuse and not
            // a missing target.
            call.areaTouched = area;
            call.send();
        } else {
            QelBase::NetPostReplicateRpc call;
            call.target = pickup;
            call.send();
        }
    }));
    test::discard(*harness, pickup);
}

// Gives every kind the same signature, returning the base class, so the table can hold them as one
// function type.
template <class T>
Collectible* unconstructed(test::TwoRoleHarness& h) {
    return test::madeOnServer<T>(h);
}

// Lists the kinds whose construct takes a type; a power-up's takes none. The lambda makes each
// case's name part of the test's name, so names have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    TypedKinds, UnconstructedPickupTest,
    testing::Values(UnconstructedCase{"FoodPostReplicate", unconstructed<CollectibleFood>, false},
                    UnconstructedCase{"CoinPostReplicate", unconstructed<CollectibleCoin>, false},
                    UnconstructedCase{"GiftPostReplicate", unconstructed<CollectibleGift>, false},
                    UnconstructedCase{"GiftTouch", unconstructed<CollectibleGift>, true}),
    [](const testing::TestParamInfo<UnconstructedCase>& info) { return std::string(info.param.name); });

// Needs no hosts: the range check works on a packet alone.
TEST(CollectibleCallTest, ATypeOutsideItsTableFailsTheMessage) {
    struct Case {
        int32_t type;
        bool ok;
    };
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {-1, false}, {1000, false}};
    for (const Case& c : cases) {
        Packet packet;
        int32_t type = c.type;
        // The packet is written first and then rewound, so the number is read back as it would be
        // from a received message.
        packet.doInt(type);
        packet.rewindToRead();
        int32_t read = 0;
        // The table's size sets the range. Coins have three types, so 0 to 2 pass, 3 is the first
        // to fail, and a negative number fails as well.
        doTypeIndex(packet, read, CollectibleCoin::kTypes);
        EXPECT_EQ(!packet.isFailed(), c.ok) << c.type;
    }
}

} // namespace
