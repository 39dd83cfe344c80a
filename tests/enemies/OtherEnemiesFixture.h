// Scaffolding of the tests of the flying and shooting enemies (presents, asteroids,
// comets, bugles, egg ships, saucers, rockets, the yolk ray-gun): their resources on
// top of the enemy bench, a client view of the bench's role, a frame loop, kills by a
// player's shot, and player-side targets that record the hits they take.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "enemies/EnemiesFixture.h"
#include "qelplat/backend.h"

namespace test {

// A player-side object that records the hits it takes.
class HitRecorder : public GameObject {
public:
    int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3&, HitArea*) override {
        hits.push_back({fromObject, amount, damageType});
        return amount;
    }
    struct Hit {
        GameObject* from;
        int amount;
        int type;
    };
    std::vector<Hit> hits;
};

// What these enemies, their shots and their effects look up, each one that the engine
// root does not hold yet, through the fixture's helpers.
template <class AddTexture, class AddSound>
void addOtherEnemyResources(Qel* qel, AddTexture&& addTexture, AddSound&& addSound) {
    addEnemyResources(qel, addTexture, addSound);
    const EnemyTexture textures[] = {{"present", 4},   {"asteroid", 4},      {"asteroidLava", 4}, {"flyingSaucer", 4},
                                     {"comet", 2},     {"cometTail", 2},     {"bugle", 2},        {"eggShip", 2},
                                     {"rocket", 2},    {"yolkRaygun", 2},    {"laserGreen", 2},   {"flareSmall", 2},
                                     {"taperBeamYolk", 2}, {"bulletZigZag", 2}};
    for (const EnemyTexture& t : textures)
        if (!qel->resourceManager->find(t.name, false)) addTexture(t.name, t.frames);
    for (const char* name : {"sleighBells", "bugleBeep", "bugleZap", "explosionSmall", "explosionMedium", "tubePop",
                             "saucerEngine", "zigzagZap", "rocketSound", "yolkBeamCharge", "yolkBeamSound", "rock1",
                             "rock2", "rock3", "rock4", "ricochet1", "ricochet2", "ricochet3"})
        if (!qel->resourceManager->find(name, false)) addSound(name);
}

class OtherEnemiesBench : public EnemyBench {
protected:
    static constexpr float kPi = 3.14159265358979f;
    static constexpr double kDt = 1.0 / 64;

    OtherEnemiesBench() {
        addOtherEnemyResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
        // Past the early-bird bonus of a wave's first seconds: kills score their points.
        gc->waveStats.setFlightTime(10);
    }

    // Runs `f` with the bench's role acting as a client (the client-only parts run,
    // the server-only ones are skipped).
    void asClient(const std::function<void()>& f) {
        role->bServer = false;
        f();
        role->bServer = true;
    }
    // The engine clock, which hit sounds are timed by, moves on.
    static void advanceClock(double seconds) {
        plat::null::advancePerformanceCounter(int64_t(std::llround(seconds * 1e9)));
    }
    // Ticks the enemy at 64 frames a second from `clock` for `seconds` (or until it is
    // dead); `each` runs after every tick.
    void run(Enemy* e, double seconds, const std::function<void()>& each = {}) {
        const double end = clock + seconds;
        while (clock < end - 1e-9 && !e->bDead) {
            clock += kDt;
            e->tick(clock, kDt);
            if (each) each();
        }
    }
    // A deadly hit through the enemy's first area by a shot of `killer` (may be null).
    int kill(Enemy* e, PlayerInfo* killer, int amount = 1000000) {
        return areaOf(e)->hit(shotOf(killer), amount, 2, e->position);
    }
    template <class T>
    std::vector<T*> inLayer(QelBase* layer) const {
        std::vector<T*> out;
        for (BasicLink* l = layer->firstChild; l; l = l->next)
            if (auto* t = dynamic_cast<T*>(static_cast<QelBase*>(l))) out.push_back(t);
        return out;
    }
    // A player-side object with one area of radius 10 at `at`, in the player areas.
    HitRecorder* target(const D3DXVECTOR3& at) {
        auto* t = new HitRecorder;
        role->registerObject(t);
        t->setPosition(at.x, at.y, 0);
        t->invalidate();
        gc->playerLayer->append(t);
        HitArea* area = t->createHitArea(D3DXVECTOR3(0, 0, 0), 10);
        area->updatePosition();
        t->registerHitAreas(&gc->playerAreas);
        return t;
    }
    // The point as a 16-bit float carries it.
    static float f16(float v) { return quantizeFloat16(v); }

    double clock = 0;
};

} // namespace test
