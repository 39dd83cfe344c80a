// Which sound each weapon (the beams' hum too), pickup, super weapon, ship event and
// enemy plays on the client, and at what pitch, as the null audio device saw the
// channels start: each game sound is given a real sample of 22050 Hz, so a channel's
// start frequency over 22050 is its pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "enemies/EnemiesFixture.h"
#include "game/enemies/Chicken.h"
#include "game/enemies/ChickenBalloon.h"
#include "game/enemies/Egg.h"
#include "game/players/CollectibleCoin.h"
#include "game/players/CollectibleFood.h"
#include "game/players/CollectibleGift.h"
#include "game/players/CollectiblePowerUp.h"
#include "game/players/MissileLauncher.h"
#include "game/players/SuperWeapon.h"
#include "players/PickupFixture.h"
#include "qelplat/bass_mixer.h"
#include "support/AudioFiles.h"

namespace test {
namespace {

constexpr int kRate = 22050;
// Plays of a sound with a random pitch: enough that the lowest and the highest third
// of its range are both reached.
constexpr int kDraws = 12;

class GameSoundsTest : public PickupFixture {
protected:
    void SetUp() override {
        PickupFixture::SetUp();
        addEnemyResources(
            qel, [this](const char* name, int frames) { ensureTexture(name, frames); },
            [this](const std::string& name) { addSound(name); });
        for (const char* name : {"bulletZigZag", "balloonString"}) ensureTexture(name, 2);
        // The null device mixes as a working output would, and every game sound gets
        // a sample of its own.
        qel->audio->bMute = false;
        const std::vector<uint8_t> wav = constantWav(kRate / 4, 8000, kRate);
        for (const char* name :
             {"defaultWeaponSound", "greenWeaponSound", "laserWeaponSound", "gatlingSound", "forkWeaponSound",
              "coinSound", "eat1", "eat2", "eat3", "eat4", "eat5", "switchWeaponSound", "powerupWeaponSound",
              "missileLaunch", "superMine", "explosionPlayer", "overheat", "chickPluck1", "chickPluck2",
              "chickPluck3", "chickPluck4", "chickPluck5", "chickPluck6", "chickDie1", "chickDie2", "chickDie3",
              "chickDie4", "chickDie5", "chickDie6", "eggDrop", "eggBreakSound", "balloonPop", "lightningMiss",
              "plasmaMiss"}) {
            Sound* s = sound(name);
            ASSERT_NE(s, nullptr) << name;
            s->pSample = BASS_SampleLoad(true, wav.data(), 0, DWORD(wav.size()), 8,
                                         BASS_SAMPLE_OVER_POS | BASS_SAMPLE_VAM);
            ASSERT_NE(s->pSample, 0u) << name;
            ASSERT_TRUE(BASS_SampleGetInfo(s->pSample, &s->info));
            names[s->pSample] = name;
        }
    }

    // The sounds started since the last call, each with its pitch.
    struct Played {
        std::string name;
        float pitch;
    };
    std::vector<Played> played() {
        std::vector<Played> list;
        for (const plat::null::StartedChannel& c : plat::null::startedChannels())
            if (names.count(c.sample)) list.push_back({names[c.sample], c.frequency / kRate});
        plat::null::clearStartedChannels();
        return list;
    }

    // Things as the server makes them; the client has them after delivery.
    Chicken* chicken(const D3DXVECTOR3& at) {
        Chicken* c = create<Chicken>(serverGC()->enemyLayer, [&](Chicken* made) {
            made->construct();
            made->firstAttackDelay = 1000;
            made->motionSequencer->setRelOutput(at, 0, 0);
        });
        deliver();
        return c;
    }
    void areaDamage(int32_t amount) {
        onServer([&] { serverGC()->damage(serverShip(), amount, 2, D3DXVECTOR3(300, 200, 0)); });
        deliver();
    }
    void fire(int32_t type, int32_t level) {
        onServer([&] { serverShip()->setWeapon(type, level); });
        deliver();
        played();
        onServer([&] {
            NestedBroadcastGuard server;
            serverShip()->weapon->fire();
        });
        deliver();
    }
    // A beam weapon switched on as a held button does it, then off again.
    void beam(int32_t type, int32_t level) {
        onServer([&] { serverShip()->setWeapon(type, level); });
        deliver();
        played();
        onServer([&] {
            NestedBroadcastGuard server;
            serverShip()->weapon->startFiring();
        });
        deliver();
        onServer([&] {
            NestedBroadcastGuard server;
            serverShip()->weapon->stopFiring();
        });
        deliver();
    }
    template <class T, class Construct>
    void pickUp(Construct construct) {
        T* pickup = create<T>(serverGC()->collectibleLayer, construct);
        const int32_t id = pickup->objectUID;
        ASSERT_TRUE(harness->stepUntil([&] { return !harness->client->findObject(id, false); }, 200));
        deliver();
    }
    D3DXVECTOR3 onShip() const { return serverShip()->position; }

    std::map<HSAMPLE, std::string> names;
};

struct SoundCase {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> sounds; // the one played is any of these
    float pitchMin;
    float pitchMax; // above pitchMin: a random pitch from pitchMin up to (not including) it
    int repeats;
};

TEST_F(GameSoundsTest, EachEventPlaysItsSoundAtItsPitchOnTheClient) {
    using W = Weapon;
    const SoundCase cases[] = {
        // The weapons: 1 + a quarter below at level 0, rising to a quarter above at
        // level 10; the chaingun from 1 at level 0 to 1.5 at level 5.
        {"default weapon, level 0", [&] { fire(W::TYPE_DEFAULT, 0); }, {"defaultWeaponSound"}, 0.75f, 0.75f, 1},
        {"default weapon, level 5", [&] { fire(W::TYPE_DEFAULT, 5); }, {"defaultWeaponSound"}, 1.0f, 1.0f, 1},
        {"default weapon, level 12", [&] { fire(W::TYPE_DEFAULT, 12); }, {"defaultWeaponSound"}, 1.25f, 1.25f, 1},
        {"neutron weapon, level 0", [&] { fire(W::TYPE_NEUTRON, 0); }, {"greenWeaponSound"}, 0.75f, 0.75f, 1},
        {"neutron weapon, level 10", [&] { fire(W::TYPE_NEUTRON, 10); }, {"greenWeaponSound"}, 1.25f, 1.25f, 1},
        {"laser, level 0", [&] { fire(W::TYPE_LASER, 0); }, {"laserWeaponSound"}, 0.75f, 0.75f, 1},
        {"laser, level 10", [&] { fire(W::TYPE_LASER, 10); }, {"laserWeaponSound"}, 1.25f, 1.25f, 1},
        {"chaingun, level 0", [&] { fire(W::TYPE_GATLING, 0); }, {"gatlingSound"}, 1.0f, 1.0f, 1},
        {"chaingun, level 5", [&] { fire(W::TYPE_GATLING, 5); }, {"gatlingSound"}, 1.5f, 1.5f, 1},
        {"chaingun, level 9", [&] { fire(W::TYPE_GATLING, 9); }, {"gatlingSound"}, 1.5f, 1.5f, 1},
        {"fork, level 0", [&] { fire(W::TYPE_FORK, 0); }, {"forkWeaponSound"}, 0.75f, 0.75f, 1},
        {"fork, level 5", [&] { fire(W::TYPE_FORK, 5); }, {"forkWeaponSound"}, 1.0f, 1.0f, 1},
        {"fork, level 10", [&] { fire(W::TYPE_FORK, 10); }, {"forkWeaponSound"}, 1.25f, 1.25f, 1},
        // The beams hum at 1 + 0.3 x their thickness - 0.15: lightning 0.5 thick at
        // level 0 and 1.0 at level 5, plasma 0.3 at level 0 and 1.25 from level 20.
        {"lightning, level 0", [&] { beam(W::TYPE_LIGHTNING, 0); }, {"lightningMiss"}, 1.0f, 1.0f, 1},
        {"lightning, level 5", [&] { beam(W::TYPE_LIGHTNING, 5); }, {"lightningMiss"}, 1.15f, 1.15f, 1},
        {"plasma, level 0", [&] { beam(W::TYPE_PLASMA, 0); }, {"plasmaMiss"}, 0.94f, 0.94f, 1},
        {"plasma, level 20", [&] { beam(W::TYPE_PLASMA, 20); }, {"plasmaMiss"}, 1.225f, 1.225f, 1},
        // The pickups.
        {"coin",
         [&] { pickUp<CollectibleCoin>([&](CollectibleCoin* c) { c->construct(0, onShip()); }); },
         {"coinSound"}, 1.0f, 1.3f, kDraws},
        {"small food",
         [&] { pickUp<CollectibleFood>([&](CollectibleFood* c) { c->construct(0, onShip()); }); },
         {"eat1", "eat2", "eat3"}, 1.0f, 1.1f, kDraws},
        {"large food",
         [&] { pickUp<CollectibleFood>([&](CollectibleFood* c) { c->construct(8, onShip()); }); },
         {"eat4", "eat5"}, 1.0f, 1.1f, kDraws},
        {"gift",
         [&] { pickUp<CollectibleGift>([&](CollectibleGift* c) { c->construct(W::TYPE_FORK, onShip()); }); },
         {"switchWeaponSound"}, 1.0f, 1.0f, 1},
        {"power-up",
         [&] { pickUp<CollectiblePowerUp>([&](CollectiblePowerUp* c) { c->construct(onShip()); }); },
         {"powerupWeaponSound"}, 1.0f, 1.0f, 1},
        // The ship.
        {"overheat",
         [&] {
             onServer([&] { serverShip()->setBlaster(0); });
             frames(2);
             deliver();
         },
         {"overheat"}, 1.0f, 1.0f, 1},
        // The enemies: a chicken hit (then killed), killed; an egg breaking on the
        // ground; a chicken laying an egg; a balloon popping at its first stage.
        {"chicken hit",
         [&] {
             chicken(D3DXVECTOR3(300, 200, 0));
             areaDamage(10);
             areaDamage(1000000);
         },
         {"chickPluck1", "chickPluck2", "chickPluck3", "chickPluck4", "chickPluck5", "chickPluck6"}, 1.0f, 1.2f, kDraws},
        {"chicken killed",
         [&] {
             chicken(D3DXVECTOR3(300, 200, 0));
             areaDamage(1000000);
         },
         {"chickDie1", "chickDie2", "chickDie3", "chickDie4", "chickDie5", "chickDie6"}, 1.0f, 1.2f, kDraws},
        {"egg broken",
         [&] {
             create<Egg>(serverGC()->enemyShotLayer,
                         [](Egg* e) { e->construct(D3DXVECTOR3(300, -240, 0), -1.5707964f, 200, true, false); });
             frames(8);
             deliver();
         },
         {"eggBreakSound"}, 0.75f, 1.0f, kDraws},
        {"egg laid",
         [&] {
             Chicken* c = chicken(D3DXVECTOR3(-300, 200, 0));
             onServer([&] { c->sendAttack(c->position, 0); });
             deliver();
         },
         {"eggDrop"}, 0.75f, 1.25f, kDraws},
        {"balloon popped",
         [&] {
             ChickenBalloon* b =
                 create<ChickenBalloon>(serverGC()->enemyLayer, [](ChickenBalloon* made) { made->construct(0); });
             deliver();
             // Just enough: a hit that overshoots by 1000 kills it outright.
             areaDamage(b->health);
         },
         {"balloonPop"}, 0.75f, 0.75f, 1},
        // The super weapons (their blasts would hit the enemies above).
        {"missile launch",
         [&] {
             onServer([&] { serverShip()->launcher->launch(onShip()); });
             deliver();
         },
         {"missileLaunch"}, 1.0f, 1.25f, kDraws},
        {"mine",
         [&] {
             create<SuperMine>(serverGC()->playerShotLayer,
                               [&](SuperMine* m) { m->construct(serverPlayer(), D3DXVECTOR3(0, 100, 0)); });
             deliver();
         },
         {"superMine"}, 1.0f, 1.0f, 1},
        // Last: an egg lands on the ship, which explodes.
        {"ship destroyed",
         [&] {
             const D3DXVECTOR3 at = onShip();
             create<Egg>(serverGC()->enemyShotLayer, [&](Egg* e) { e->construct(at, -1.5707964f, 10, true, false); });
             frames(4);
             deliver();
         },
         {"explosionPlayer"}, 1.0f, 1.0f, 1},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> pitches;
        for (int i = 0; i < c.repeats; ++i) {
            played();
            c.act();
            for (const Played& p : played()) {
                if (std::find(c.sounds.begin(), c.sounds.end(), p.name) != c.sounds.end()) pitches.push_back(p.pitch);
            }
        }
        EXPECT_EQ(pitches.size(), size_t(c.repeats));
        if (pitches.empty()) continue;
        const auto [low, high] = std::minmax_element(pitches.begin(), pitches.end());
        if (c.pitchMax == c.pitchMin) {
            EXPECT_NEAR(*low, c.pitchMin, 1e-5f);
            EXPECT_NEAR(*high, c.pitchMin, 1e-5f);
            continue;
        }
        // Within the range, reaching into its lowest and its highest third.
        const float third = (c.pitchMax - c.pitchMin) / 3;
        EXPECT_GE(*low, c.pitchMin - 1e-6f);
        EXPECT_LT(*low, c.pitchMin + third);
        EXPECT_LT(*high, c.pitchMax);
        EXPECT_GT(*high, c.pitchMax - third);
    }
}

} // namespace
} // namespace test
