// Scaffolding of the weapon-type tests: the shot tests' game with the ship in play
// and the fire button in the test's hands, a weapon of a type and level given as a
// pickup gives it, one shot as the server's fire timing makes it, and the shots and
// rays that shot (or level) made on each host, in creation order.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/net/RPC.h"
#include "game/players/Bullet.h"
#include "game/players/Weapon.h"
#include "players/BulletFixture.h"

namespace test {

// An expected shot: its class, place relative to the origin (or the ship) and its
// heading as a turn from straight up in steps of pi/128 (positive turns left).
struct ExpectedShot {
    const char* className;
    float dx;
    float dy;
    int turn;
};

// The shots one shot of a power level makes.
struct LevelRow {
    int32_t level;
    std::vector<ExpectedShot> shots;
};

inline float headingOf(int turn) {
    return float(1.5707963267948966 + turn * 3.141592653589793 / 128);
}

class WeaponShotFixture : public BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        joinAndPlay();
        // The client stops sampling its input, so the fire button is the test's.
        clientPlayer()->_ownerHostUID ^= 1;
        frames(16);
        settle();
    }

    // The weapon of a type and level, as a pickup gives it, on both hosts.
    void giveWeapon(int32_t type, int32_t level) {
        onServer([&] { serverShip()->setWeapon(type, level); });
        settle();
    }
    Weapon* serverWeapon() const { return serverShip()->weapon; }
    Weapon* clientWeapon() const { return clientShip()->weapon; }

    // One shot from the server's fire timing (its client-execution flag cleared);
    // the shots it added to the server's player-bullet layer, in creation order.
    std::vector<GameObject*> fireOnce() {
        QelBase* layer = serverRoot()->gameController->playerShotLayer;
        std::set<QelBase*> before;
        for (BasicLink* c = layer->firstChild; c; c = c->next)
            before.insert(static_cast<QelBase*>(c));
        onServer([&] {
            NestedBroadcastGuard server;
            serverWeapon()->fire();
        });
        std::vector<GameObject*> made;
        for (BasicLink* c = layer->firstChild; c; c = c->next)
            if (!before.count(static_cast<QelBase*>(c)))
                made.push_back(static_cast<GameObject*>(c));
        return made;
    }

    // The children of a weapon (its rays or beams), in child order.
    static std::vector<GameObject*> childrenOf(QelBase* weapon) {
        std::vector<GameObject*> list;
        for (BasicLink* c = weapon->firstChild; c; c = c->next)
            list.push_back(static_cast<GameObject*>(c));
        return list;
    }

    // Shots made at `origin` (or children placed relative to the ship, origin 0)
    // against the expected row; the heading exactly as the server has it.
    static void expectShots(const std::vector<GameObject*>& shots, const std::vector<ExpectedShot>& row,
                            const D3DXVECTOR3& origin) {
        ASSERT_EQ(shots.size(), row.size());
        for (size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shots[i]->getClass()->className, std::string(row[i].className));
            EXPECT_FLOAT_EQ(shots[i]->position.x, origin.x + row[i].dx);
            EXPECT_FLOAT_EQ(shots[i]->position.y, origin.y + row[i].dy);
            EXPECT_NEAR(shots[i]->heading, headingOf(row[i].turn), 1e-6);
        }
    }

    // After the shot or level has reached the client: the client holds the same
    // objects under the same ids, of the same classes.
    void expectSameOnClient(const std::vector<GameObject*>& serverShots) {
        settle();
        for (GameObject* s : serverShots) {
            SCOPED_TRACE(s->objectUID);
            auto* c = clientCopy<GameObject>(s);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getClass(), s->getClass());
        }
    }

    // For each level: the weapon, one shot, its shots on the server against the row
    // and the same shots on the client; the hosts in lockstep after all of them.
    // `skipped` volleys of each new weapon go first.
    void expectRows(int32_t type, const std::vector<LevelRow>& rows, int skipped = 0) {
        for (const LevelRow& r : rows) {
            SCOPED_TRACE(r.level);
            giveWeapon(type, r.level);
            for (int i = 0; i < skipped; ++i)
                fireOnce();
            const D3DXVECTOR3 origin = serverShip()->position;
            const std::vector<GameObject*> shots = fireOnce();
            expectShots(shots, r.shots, origin);
            expectSameOnClient(shots);
        }
        expectLockstep();
    }

    // The offsets from the origin of n volleys of a new weapon, each as the server made
    // it: volleys[v][shot].
    std::vector<std::vector<D3DXVECTOR3>> volleyOffsets(int32_t type, int32_t level, int n,
                                                        std::vector<std::vector<float>>* headings = nullptr) {
        giveWeapon(type, level);
        std::vector<std::vector<D3DXVECTOR3>> offsets;
        for (int v = 0; v < n; ++v) {
            const D3DXVECTOR3 origin = serverShip()->position;
            offsets.emplace_back();
            if (headings)
                headings->emplace_back();
            for (GameObject* shot : fireOnce()) {
                offsets.back().push_back(shot->position - origin);
                if (headings)
                    headings->back().push_back(shot->heading);
            }
        }
        return offsets;
    }

    // Holds the button for n frames (or releases it).
    void hold(bool held, int n) {
        serverPlayer()->bFire = held;
        frames(n);
    }
};

} // namespace test
