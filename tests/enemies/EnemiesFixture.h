// Scaffolding of the enemy tests.
//
// EnemyBench: one server role at work with the flags of a body every host runs, so
// each call runs here and the server-only sections run too; its root is a game root
// with a bare game controller (the layers the enemies use, no session flow) and as
// many bare player records as a test asks for. Rules are tested on it.
//
// The resources every enemy looks up by name are made by addEnemyResources.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/CRandom.h"
#include "engine/net/NetRole.h"
#include "engine/net/RPC.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/enemies/Chicken.h"
#include "game/enemies/ChickenBalloon.h"
#include "game/enemies/Egg.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/HitArea.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "session/SessionFixture.h"
#include "support/NullEngine.h"

namespace test {

// What the enemies, their effects and their loot look up: textures (name, frames) and
// sounds, added by any fixture with the interface resources' helpers.
struct EnemyTexture {
    const char* name;
    int frames;
};
inline const std::vector<EnemyTexture>& enemyTextures() {
    static const std::vector<EnemyTexture> list = {
        {"chickenBody", Chicken::SKINCOUNT}, {"chickenWings", 4}, {"chickenBlink", 1}, {"chickenBalloon", 6},
        {"egg", 4}, {"eggBreak", 5}, {"smoke", 4}, {"feather", 4}, {"debugGroup", 1}, {"atom", 8},
        {"giftbox", 8}, {"giftbow", 8}, {"coin", 8}, {"food", 9}, {"redherring", 1}, {"explosion", 4},
        {"spark", 2}, {"flareBig", 1}, {"debugCircle", 1}};
    return list;
}
inline std::vector<std::string> enemySounds() {
    std::vector<std::string> list = {"eggDrop",  "eggBreakSound",     "balloonPop",         "balloonDeflate",
                                     "coinSound", "switchWeaponSound", "powerupWeaponSound", "eggSplat"};
    for (int i = 1; i <= 6; ++i) {
        list.push_back("chickPluck" + std::to_string(i));
        list.push_back("chickDie" + std::to_string(i));
    }
    return list;
}

// Each one that the engine root does not hold yet, through the fixture's helpers.
template <class AddTexture, class AddSound>
void addEnemyResources(Qel* qel, AddTexture&& addTexture, AddSound&& addSound) {
    for (const EnemyTexture& t : enemyTextures())
        if (!qel->resourceManager->find(t.name, false)) addTexture(t.name, t.frames);
    for (const std::string& name : enemySounds())
        if (!qel->resourceManager->find(name, false)) addSound(name);
}

class EnemyResources : public GameResources {
protected:
    void addEnemyResources() {
        test::addEnemyResources(
            InterfaceResources::root, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
    }
};

class EnemyBench : public ::testing::Test, public EnemyResources {
protected:
    EnemyBench() {
        qel = engine.qel;
        global = installGame(qel);
        addEnemyResources();
        role = new NetRole(true);
        role->bExecutesOnServer = 1;
        role->bExecutesOnClient = 1;
        THEROLE = role;
        root = new MyRootObject;
        role->registerObject(root, 1);
        root->playerInfoList = adopt(root, new QelBase);
        gc = new GameController;
        role->registerObject(gc);
        root->append(gc);
        root->gameController = gc;
        for (QelBase** layer : {&gc->collectibleLayer, &gc->enemyShotLayer, &gc->underEffectLayer, &gc->enemyLayer,
                                &gc->playerShotLayer, &gc->weaponEffectLayer, &gc->playerLayer, &gc->overEffectLayer})
            *layer = adopt(gc, new QelBase);
        qelSrand(1);
    }
    ~EnemyBench() override {
        THEROLE = nullptr;
        delete role;
        removeGame(global);
    }

    QelBase* adopt(QelBase* parent, QelBase* node) {
        role->registerObject(node);
        parent->append(node);
        return node;
    }
    // A bare player record (no ship).
    PlayerInfo* addPlayer() {
        auto* p = new PlayerInfo;
        p->_playerID = int32_t(root->countPlayers());
        adopt(root->playerInfoList, p);
        return p;
    }
    // A shot owned by `owner` (null: no owner), as a killer.
    GameObject* shotOf(PlayerInfo* owner) {
        auto* shot = new GameObject;
        role->registerObject(shot);
        if (owner) shot->owner.assign(owner);
        gc->playerShotLayer->append(shot);
        return shot;
    }
    // By the creation pattern, into the enemy layer.
    template <class T, class Construct>
    T* spawn(Construct&& construct, QelBase* parent = nullptr) {
        auto* e = new T;
        role->registerObject(e);
        construct(*e);
        e->rpc_netPostReplicate();
        e->rpc_netPostInitialState();
        (parent ? parent : gc->enemyLayer)->rpc_addChild(e);
        return e;
    }
    Chicken* chicken(QelBase* parent = nullptr) {
        return spawn<Chicken>([](Chicken& c) { c.construct(); }, parent);
    }
    // A plain enemy with a sequencer, carried node and `health`, no area.
    Enemy* plainEnemy(int32_t health, QelBase* parent = nullptr) {
        return spawn<Enemy>(
            [&](Enemy& e) {
                e.local_construct();
                e.setHealth(health);
            },
            parent);
    }
    HitArea* areaOf(GameObject* o) { return static_cast<HitArea*>(o->hitAreas.firstChild); }
    int32_t children(QelBase* node) const { return int32_t(node->count()); }

    NullEngine engine;
    Qel* qel = nullptr;
    GameGlobal* global = nullptr;
    NetRole* role = nullptr;
    MyRootObject* root = nullptr;
    GameController* gc = nullptr;
};

} // namespace test
