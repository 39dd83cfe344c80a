// Presents, asteroids, comets, bugles, egg ships, saucers, homing rockets and a yolk
// ray-gun in a real game of a server and a client role: made by the server, flying,
// zapping, firing and laying paths, then shot down, with both roles' trees,
// generators and enemy states in step after every network tick.
#include <set>
#include <string>

#include "enemies/OtherEnemiesFixture.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Present.h"
#include "game/enemies/Rocket.h"
#include "game/enemies/YolkRaygun.h"
#include "game/menus/ContextOverlay.h"
#include "players/PlayersFixture.h"

namespace test {
namespace {

constexpr float kPi = 3.14159265358979f;

class EnemyKindsLockstepTest : public PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        addOtherEnemyResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
        auto playersDigest = harness->digestHook;
        harness->digestHook = [playersDigest](NetRole& role, std::string& text) {
            playersDigest(role, text);
            for (const auto& [id, object] : role.objectMap)
                if (const auto* e = dynamic_cast<const Enemy*>(object)) {
                    // Local effects (a comet's tail, a bugle's flare) are children too.
                    int registered = 0;
                    for (BasicLink* l = e->firstChild; l; l = l->next)
                        registered += static_cast<const QelBase*>(l)->isValidUID();
                    text += format("enemy %d health %d state %d children %d\n", id, e->health, e->stateBase.state,
                                   registered);
                }
        };
    }

    GameController* serverGC() const { return serverRoot()->gameController; }

    // On the server, by the creation pattern, into the enemy layer.
    template <class T, class Construct>
    T* make(Construct&& construct) {
        auto* e = new T;
        THEROLE->registerObject(e);
        construct(*e);
        e->rpc_netPostReplicate();
        e->rpc_netPostInitialState();
        serverGC()->enemyLayer->rpc_addChild(e);
        return e;
    }
    // Enemies registered with the server.
    int32_t serverEnemies() const {
        int32_t n = 0;
        for (const auto& entry : harness->server->objectMap) n += dynamic_cast<const Enemy*>(entry.second) != nullptr;
        return n;
    }
};

TEST_F(EnemyKindsLockstepTest, FlyShootAndDieInStepOnBothRoles) {
    // The ship need not be in play: the enemies fly, shoot and aim at it all the same.
    startAndJoin();
    settle();
    // A new game opens its intro over the game, which holds the game still: closed.
    if (const ContextOverlay* overlay = serverRoot()->contextOverlay) {
        const int32_t uid = overlay->objectUID;
        onServer([&] { serverRoot()->local_closeRequest(uid); });
        settle();
    }
    ASSERT_EQ(clientRoot()->contextOverlay, nullptr);
    const D3DXVECTOR3 ship = serverShip()->position;
    onServer([&] {
        make<Asteroid>([](Asteroid& a) { a.construct(0, D3DXVECTOR3(-300, 100, 0), 40, 0, 1); });
        make<Asteroid>([](Asteroid& a) { a.construct(1, D3DXVECTOR3(300, 150, 0), 40, kPi, 2); });
        make<Comet>([](Comet& c) { c.construct(D3DXVECTOR3(200, -250, 0), 30, kPi / 2, 0.5f); });
        make<Present>([](Present& p) { p.construct(D3DXVECTOR3(0, 200, 0), 20, kPi, 0.5f); });
        Bugle* bugle = make<Bugle>([](Bugle& b) { b.construct(0.2, 0.75, 1); });
        bugle->motionSequencer->setRelOutput(ship + D3DXVECTOR3(-250, 15, 0), 0, 0);
        EggShip* eggShip = make<EggShip>([](EggShip& e) { e.construct(); });
        eggShip->motionSequencer->setRelOutput(D3DXVECTOR3(0, 150, 0), kPi / 2, 0);
        FlyingSaucer* saucer = make<FlyingSaucer>([](FlyingSaucer& f) { f.construct(1); });
        saucer->motionSequencer->setRelOutput(D3DXVECTOR3(100, 150, 0), 0, 0);
        RocketHoming* rocket = make<RocketHoming>([](RocketHoming& r) { r.construct(150); });
        rocket->motionSequencer->setRelOutput(D3DXVECTOR3(-300, 250, 0), 3 * kPi / 2, 0);
        make<YolkRaygun>([](YolkRaygun& g) { g.construct(-200, 200); });
    });
    int32_t mismatches = 0;
    std::set<std::string> shots;
    // Long enough for the ray-gun's first beam (8 to 9 s).
    while (harness->time < 10.0)
        harness->stepNetworkTicks(1, [&] {
            if (harness->clientUpToDate() && harness->serverDigest() != harness->clientDigest()) ++mismatches;
            for (BasicLink* l = serverGC()->enemyShotLayer->firstChild; l; l = l->next)
                shots.insert(static_cast<QelBase*>(l)->getClass()->className);
        });
    EXPECT_EQ(mismatches, 0);
    // Every shooter shot (the bugle's zap is no object).
    EXPECT_EQ(shots, (std::set<std::string>{"Egg", "BulletZigZag", "BulletTaperBeamYolk"}));
    expectLockstep();

    onServer([&] { serverGC()->damage(serverShip(), 1000000, 2, D3DXVECTOR3(0, 0, 0)); });
    settle();
    settle();
    EXPECT_GT(serverPlayer()->_score, 0);
    EXPECT_EQ(serverPlayer()->_score, clientPlayer()->_score);
    EXPECT_EQ(serverGC()->waveStats.getEnemiesKilled(), clientRoot()->gameController->waveStats.getEnemiesKilled());
    // Only the ray-gun, which nothing harms, is left.
    EXPECT_EQ(serverEnemies(), 1);
    expectLockstep();
}

} // namespace
} // namespace test
