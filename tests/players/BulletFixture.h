// Scaffolding of the shot tests: the players' game with one ship in play, the frames
// and sounds the shots look up, a target that records every hit it takes (its area
// sits in the enemy-area or the player-side list of each host), and a way to run the
// same code on every host, as a weapon's fire body or an enemy's attack does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
#include "engine/net/RPC.h"
#include "game/objects/GameObject.h"
#include "game/objects/HitArea.h"
#include "game/players/Bullet.h"
#include "game/session/GameController.h"
#include "players/PlayersFixture.h"
#include "support/TestRootObject.h"

namespace test {

// A stand-in enemy (or, on the player side, a stand-in ship): one area of a radius at
// its position, entered in its side's list on every host; it keeps every hit.
class BulletTarget : public GameObject {
public:
    TEST_CLASS_RECORD(BulletTarget, "~BulletTarget", GameObject)

    class ConstructRpc : public RPC {
    public:
        TEST_CLASS_RECORD(ConstructRpc, "~BulletTarget::ConstructRpc", RPC)
        ConstructRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
        void serialize(Packet& packet) override {
            serializeTarget(packet, target);
            packet.doFloat16(x);
            packet.doFloat16(y);
            packet.doFloat16(radius);
            packet.doBool(bPlayerSide);
        }
        void execute() override {
            target->bPlayerSide = bPlayerSide;
            target->setPosition(x, y, 0);
            target->invalidate();
            target->createHitArea(D3DXVECTOR3(0, 0, 0), radius);
        }
        BulletTarget* target = nullptr;
        float x = 0;
        float y = 0;
        float radius = 0;
        bool bPlayerSide = false;
    };

    void netPostReplicate() override {
        if (GameController* gc = GC) registerHitAreas(bPlayerSide ? &gc->playerAreas : &gc->enemyAreas);
    }
    int hit(GameObject* fromObject, int amount, int damageType, const D3DXVECTOR3& location,
            HitArea* hitArea) override {
        hits.push_back({fromObject ? fromObject->objectUID : 0, amount, damageType, location, hitArea,
                        fromObject ? fromObject->position : D3DXVECTOR3(0, 0, 0)});
        return 0;
    }
    HitArea* area() const { return static_cast<HitArea*>(hitAreas.firstChild); }

    struct Hit {
        int32_t fromUID;
        int amount;
        int damageType;
        D3DXVECTOR3 location;
        HitArea* area;
        D3DXVECTOR3 fromPosition; // where the shot was on this host when it struck
    };
    std::vector<Hit> hits;
    bool bPlayerSide = false;
};

// Runs one of the fixture's scripts on every host that receives it.
class EveryHostRpc : public RPC {
public:
    TEST_CLASS_RECORD(EveryHostRpc, "~EveryHostRpc", RPC)
    EveryHostRpc() : RPC(EXECONSERVER | EXECONCLIENT) {}
    void serialize(Packet& packet) override {
        serializeTarget(packet, target);
        packet.doInt(index);
    }
    void execute() override {
        if (index >= 0 && index < int32_t(scripts().size())) scripts()[size_t(index)]();
    }
    static std::vector<std::function<void()>>& scripts() {
        static std::vector<std::function<void()>> list;
        return list;
    }
    QelBase* target = nullptr;
    int32_t index = 0;
};

inline const bool kBulletTestClassesRegistered [[maybe_unused]] =
    (BulletTarget::staticClass(), BulletTarget::ConstructRpc::staticClass(), EveryHostRpc::staticClass(), true);

class BulletFixture : public PlayersFixture {
protected:
    // Frame width of the tracer images: the streak length.
    static constexpr int kStreak = 64;

    void SetUp() override {
        PlayersFixture::SetUp();
        EveryHostRpc::scripts().clear();
        for (const char* name : {"bulletDefault", "bulletFork", "bulletPurpleBolt", "bulletZigZag", "particle1",
                                 "glint"})
            addTexture(name, 8, 8, 2);
        addTexture("bulletNeutron", 8, 8, 3);
        addTexture("flareSmall", 8, 8, 3);
        addTexture("bulletGatling", kStreak, 4, 2);
        addTexture("thickLaser", kStreak, 8, 1);
        for (const char* name : {"taperBeamGreen", "taperBeamRed", "taperBeamYolk", "lightning", "plasmaSmooth",
                                 "plasmaNoise"})
            addTexture(name, 32, 8, 1);
        addTexture("laser", 32, 8, 4);
        for (const char* name : {"lightningMiss", "lightningHit", "plasmaMiss", "plasmaHit", "greenBeamSound",
                                 "redBeamSound", "yolkBeamSound"})
            addSound(name);
        auto playersDigest = harness->digestHook;
        harness->digestHook = [playersDigest](NetRole& role, std::string& text) {
            playersDigest(role, text);
            auto* root = dynamic_cast<MyRootObject*>(role.root);
            GameController* gc = root ? root->gameController : nullptr;
            if (!gc) return;
            text += format("shots impacted %d\n", gc->waveStats.shotsImpacted);
            for (const auto& [id, object] : role.objectMap) {
                if (const auto* t = dynamic_cast<const BulletTarget*>(object)) text += format("target %d hits %d\n", id, int(t->hits.size()));
            }
        };
    }
    void TearDown() override {
        PlayersFixture::TearDown();
        EveryHostRpc::scripts().clear();
    }

    // In play, with the ship's areas switched off so that it neither touches the
    // targets nor takes the enemies' shots.
    void joinAndPlay() {
        PlayersFixture::joinAndPlay();
        onServer([&] {
            for (BasicLink* a = serverShip()->hitAreas.firstChild; a; a = a->next)
                static_cast<HitArea*>(a)->setActive(false);
        });
        settle();
    }

    // The role's own controller and player, inside a script.
    static GameController* hostController() { return dynamic_cast<MyRootObject*>(THEROLE->root)->gameController; }
    static PlayerInfo* hostPlayer() { return firstPlayer(dynamic_cast<MyRootObject*>(THEROLE->root)); }

    // Sends `script` from the server in a call that every host runs.
    void everyHost(std::function<void()> script) {
        EveryHostRpc::scripts().push_back(std::move(script));
        onServer([&] {
            EveryHostRpc call;
            call.index = int32_t(EveryHostRpc::scripts().size()) - 1;
            sendCall(call, static_cast<QelBase*>(serverRoot()->gameController));
        });
    }

    // A shot made on every host by the creation pattern into the player-bullet layer
    // (or the enemy-shot layer): `make` allocates it, `construct` makes its construct
    // call. Returns the server's copy.
    Bullet* shoot(std::function<Bullet*()> make, std::function<void(Bullet*)> construct, bool bEnemyShot = false) {
        Bullet* serverCopy = nullptr;
        everyHost([make, construct, bEnemyShot, &serverCopy, this] {
            Bullet* shot = make();
            THEROLE->registerObject(shot);
            construct(shot);
            shot->rpc_netPostReplicate();
            shot->rpc_netPostInitialState();
            GameController* gc = hostController();
            (bEnemyShot ? gc->enemyShotLayer : gc->playerShotLayer)->rpc_addChild(shot);
            if (THEROLE == harness->server) serverCopy = shot;
        });
        return serverCopy;
    }
    template <class T>
    T* shoot(std::function<void(T*)> construct, bool bEnemyShot = false) {
        return static_cast<T*>(shoot([] { return new T; }, [construct](Bullet* b) { construct(static_cast<T*>(b)); },
                                     bEnemyShot));
    }

    // A target made on the server and spawned to the client.
    BulletTarget* makeTarget(float x, float y, float radius, bool bPlayerSide = false) {
        BulletTarget* target = nullptr;
        onServer([&] {
            target = new BulletTarget;
            THEROLE->registerObject(target);
            BulletTarget::ConstructRpc call;
            call.x = x;
            call.y = y;
            call.radius = radius;
            call.bPlayerSide = bPlayerSide;
            sendCall(call, target);
            target->rpc_netPostReplicate();
            target->rpc_netPostInitialState();
            serverRoot()->gameController->enemyLayer->rpc_addChild(target);
        });
        return target;
    }

    // The client's copy of a server object, or null.
    template <class T>
    T* clientCopy(const QelBase* serverObject) const {
        if (!serverObject) return nullptr;
        auto it = harness->client->objectMap.find(serverObject->objectUID);
        return it == harness->client->objectMap.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    bool onServerStill(int32_t id) const { return harness->server->objectMap.count(id) != 0; }
    bool onClientStill(int32_t id) const { return harness->client->objectMap.count(id) != 0; }

    Statistics& serverStats() const { return serverRoot()->gameController->waveStats; }
    Statistics& clientStats() const { return clientRoot()->gameController->waveStats; }

    // Moves a target on both hosts, as its own motion would.
    void placeTarget(BulletTarget* target, float x, float y) {
        for (BulletTarget* t : {target, clientCopy<BulletTarget>(target)}) {
            if (!t) continue;
            // One update only: the areas sweep from where they were.
            t->position = D3DXVECTOR3(x, y, 0);
            t->invalidate();
        }
    }
    // Runs `f` in a server-only block of the server, as a weapon's fire code does.
    void serverOnly(const std::function<void()>& f) {
        onServer([&] {
            NestedBroadcastGuard server;
            f();
        });
    }
};

} // namespace test
