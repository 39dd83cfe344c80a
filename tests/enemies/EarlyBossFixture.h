// Scaffolding of the tests of the chicken bosses, the mother hen and the sphere
// ship: the textures and sounds they, their shots and their effects look up, a bench
// with bosses made by the creation pattern, and a switch that lets the bench's role
// act as a client for the looks and sounds.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "enemies/EnemiesFixture.h"
#include "game/enemies/BossChicken.h"
#include "game/enemies/BossChickenClothed.h"
#include "game/enemies/BossMotherHen.h"
#include "game/enemies/BossSphereShip.h"
#include "game/objects/Mover.h"
#include "game/players/BulletEnemy.h"
#include "qelplat/backend.h"

namespace test {

inline std::vector<std::pair<std::string, int>> earlyBossTextures() {
    std::vector<std::pair<std::string, int>> list = {
        {"chickenBoss", 2},       {"chickenBossHead", 3},   {"chickenBossWing", 1}, {"bossClothesGloves", 2},
        {"bossClothesGloves_0", 2}, {"bossClothesNaked", 1}, {"bossMotherHen", 2},   {"sphereship", 1},
        {"bulletPurpleBolt", 1},  {"taperBeamGreen", 1},    {"flareSmall", 3}};
    for (const char* item : {"Scarf", "Boots", "Cap", "Pants", "Coat", "Shirt", "Underwear", "Undershirt"}) {
        list.emplace_back(std::string("bossClothes") + item, 1);
        list.emplace_back(std::string("bossClothes") + item + "_0", 1);
    }
    return list;
}

inline std::vector<std::string> earlyBossSounds() {
    std::vector<std::string> list = {"chickBossCry", "chickBossDie", "explosionBoss", "eggShellCrack",
                                     "loseClothing", "zap3",         "greenBeamSound"};
    for (int i = 1; i <= 3; ++i) list.push_back("ricochet" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) list.push_back("yolkCrack" + std::to_string(i));
    // The ship eats the food a boss drops on it.
    for (int i = 1; i <= 5; ++i) list.push_back("eat" + std::to_string(i));
    return list;
}

// Each one the engine root does not hold yet, besides the enemies' own.
template <class AddTexture, class AddSound>
void addEarlyBossResources(Qel* qel, AddTexture&& addTexture, AddSound&& addSound) {
    addEnemyResources(qel, addTexture, addSound);
    for (const auto& [name, frames] : earlyBossTextures())
        if (!qel->resourceManager->find(name, false)) addTexture(name.c_str(), frames);
    for (const std::string& name : earlyBossSounds())
        if (!qel->resourceManager->find(name, false)) addSound(name);
}

class EarlyBossBench : public EnemyBench {
protected:
    EarlyBossBench() {
        addEarlyBossResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
    }

    template <class T>
    T* chickenBoss(float initialX = 0) {
        return spawn<T>([&](T& b) { b.BossChicken::construct(initialX); });
    }
    template <class T>
    T* plainBoss() {
        return spawn<T>([](T& b) { b.construct(); });
    }

    // The engine clock, which the hit sounds are timed by, moves on.
    static void advanceClock(double seconds) {
        plat::null::advancePerformanceCounter(int64_t(std::llround(seconds * 1e9)));
    }
    // Frames of the game clock from `time` for `seconds`; `each` after every frame.
    template <class Each>
    void run(Enemy* e, double seconds, Each&& each) {
        const double dt = 1.0 / 64;
        const int n = int(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) {
            time += dt;
            e->tick(time, dt);
            each();
        }
    }
    void run(Enemy* e, double seconds) {
        run(e, seconds, [] {});
    }
    // A hit through the boss's first area by a shot of `by` (null: no owner).
    int hitBoss(Enemy* e, int amount, PlayerInfo* by = nullptr, int damageType = 0) {
        return areaOf(e)->hit(shotOf(by), amount, damageType, e->position);
    }
    // The last point of the mover the sequencer flies now.
    static D3DXVECTOR3 legTarget(Enemy* e) {
        auto* mover = static_cast<BezierMover*>(e->motionSequencer->firstChild);
        return mover ? mover->path.lastSegment()->p1 : D3DXVECTOR3(NAN, NAN, NAN);
    }
    template <class T>
    int32_t countIn(QelBase* layer) const {
        int32_t n = 0;
        for (BasicLink* l = layer->firstChild; l; l = l->next) n += dynamic_cast<T*>(static_cast<QelBase*>(l)) != nullptr;
        return n;
    }

    // The bench's role acts as a client while it lives (client-only sections run,
    // server-only ones are skipped).
    class AsClient {
    public:
        explicit AsClient(NetRole* role) : role_(role) { role_->bServer = false; }
        ~AsClient() { role_->bServer = true; }

    private:
        NetRole* role_;
    };

    double time = 0;
};

} // namespace test
