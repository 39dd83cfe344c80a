// Scaffolding of the tests of the UFO, tentacle and yolk bosses: their resources on
// top of the other enemies' bench, a bare ship for a player to aim at, and a count of
// the shots in the enemy-shot layer by kind.
#pragma once

#include <map>
#include <string>

#include "enemies/OtherEnemiesFixture.h"
#include "game/enemies/BossUfo.h"
#include "game/enemies/BossYolk.h"
#include "game/enemies/BossYolkShell.h"
#include "game/enemies/Tentacle.h"
#include "game/enemies/YolkRaygun.h"
#include "game/objects/BezierPath.h"
#include "game/objects/Mover.h"
#include "game/players/PlayerObject.h"

namespace test {

// The resources the bosses, their guns and their shots look up.
template <class AddTexture, class AddSound>
void addUfoYolkResources(Qel* qel, AddTexture&& addTexture, AddSound&& addSound) {
    const std::pair<const char*, int> textures[] = {
        {"bossUfo", 4},     {"lasergun", 5},      {"tentacle", 2},      {"yolkSurface", 1}, {"yolkWhite", 1},
        {"yolkYolk", 1},    {"ring2", 1},         {"splatWhite", 1},    {"splatYolk", 1},   {"thickLaser", 1},
        {"taperBeamRed", 1}, {"taperBeamYolk", 1}, {"bulletPurpleBolt", 2}, {"flareSmall", 3}, {"particle1", 2},
        {"glint", 2},       {"circleBlur", 2},    {"yolkRaygun", 2},    {"laserGreen", 2}};
    for (const auto& [name, frames] : textures)
        if (!qel->resourceManager->find(name, false)) addTexture(name, frames);
    const char* sounds[] = {"ufoEngine", "ricochet1",     "ricochet2",  "ricochet3",  "explosionBoss",
                            "zap2",      "zap3",          "tubePop",    "eggShellCrack", "yolkCrack1",
                            "yolkCrack2", "yolkCrack3",   "yolkCrack4", "yolkBubble", "redBeamSound",
                            "yolkBeamSound", "yolkBeamCharge", "glassSqueak", "eat1",
                            "eat2",      "eat3",          "eat4",       "eat5"};
    for (const char* name : sounds)
        if (!qel->resourceManager->find(name, false)) addSound(name);
}

class UfoYolkBench : public OtherEnemiesBench {
protected:
    UfoYolkBench() {
        addUfoYolkResources(
            qel, [this](const char* name, int frames) { addTexture(name, 16, 16, frames); },
            [this](const std::string& name) { addSound(name); });
    }

    // A boss by the creation pattern into the enemy layer.
    template <class T>
    T* boss() {
        return spawn<T>([](T& b) { b.construct(); });
    }
    // A player whose ship stands at `at`.
    PlayerInfo* playerWithShipAt(const D3DXVECTOR3& at) {
        PlayerInfo* p = addPlayer();
        auto* ship = new PlayerObject;
        role->registerObject(ship);
        gc->playerLayer->append(ship);
        ship->setPosition(at.x, at.y, 0);
        p->ship.assign(ship);
        return p;
    }
    // The shots in the enemy-shot layer by class name.
    std::map<std::string, int> shotsByKind() const {
        std::map<std::string, int> kinds;
        for (BasicLink* l = gc->enemyShotLayer->firstChild; l; l = l->next)
            ++kinds[static_cast<QelBase*>(l)->getClass()->className];
        return kinds;
    }
    // The boss's members of one kind, in order.
    template <class T>
    std::vector<T*> membersOf(QelBase* group) const {
        return inLayer<T>(group);
    }
};

} // namespace test
