// Scaffolding of the pickup, add-on and super-weapon tests: the shot tests' game with
// one ship in play and its recording targets, plus the frames and sounds the pickups,
// add-ons and super weapons look up, the creation pattern run on the server, and the
// bonus panels the controlling client shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/NetRole.h"
#include "game/objects/BonusMessage.h"
#include "game/session/ContextHUD.h"
#include "game/session/GameController.h"
#include "language/Language.h"
#include "players/BulletFixture.h"

namespace test {

class PickupFixture : public BulletFixture {
protected:
    void SetUp() override {
        BulletFixture::SetUp();
        for (const char* name : {"coin", "giftbox", "giftbow", "atom", "superMissile", "fryingPan", "exhaust",
                                 "energyPull", "ring2"})
            ensureTexture(name, 5);
        ensureTexture("food", 9);
        ensureTexture("redherring", 1);
        ensureTexture("ring", 4);
        for (const char* name : {"coinSound", "eat1", "eat2", "eat3", "eat4", "eat5", "switchWeaponSound",
                                 "powerupWeaponSound", "missileLaunch", "superMine", "explosionMissile"})
            if (!qel->resourceManager->find(name, false)) addSound(name);
        joinAndPlayUnprotected();
        deliver();
    }

    // A texture of 16 x 16 frames unless the game's fixtures made one already.
    void ensureTexture(const char* name, int frames) {
        if (!qel->resourceManager->find(name, false)) addTexture(name, 16, 16, frames);
    }

    // Two network ticks, then the client has everything the server sent.
    void deliver() {
        harness->stepNetworkTicks(2);
        ASSERT_TRUE(harness->clientUpToDate());
    }

    GameController* serverGC() const { return serverRoot()->gameController; }
    GameController* clientGC() const { return clientRoot()->gameController; }
    Statistics& stats(bool server) const { return server ? serverStats() : clientStats(); }

    // The creation pattern on the server: register, `construct`, the post-replicate
    // calls, then the add-child call into `layer`.
    template <class T, class Construct>
    T* create(QelBase* layer, Construct construct) {
        T* object = nullptr;
        onServer([&] {
            object = new T;
            THEROLE->registerObject(object);
            construct(object);
            object->rpc_netPostReplicate();
            object->rpc_netPostInitialState();
            layer->rpc_addChild(object);
        });
        return object;
    }

    // The first lines of the bonus panels the controlling client has shown.
    std::vector<std::string> bonusTitles() const {
        std::vector<std::string> titles;
        if (!clientGC()->hud) return titles;
        for (BasicLink* l = clientGC()->hud->bonusList.firstChild; l; l = l->next)
            titles.push_back(static_cast<BonusMessage*>(l)->line1);
        return titles;
    }
    // The title of a bonus kind as its panel shows it.
    std::string bonusTitle(int32_t kind, int32_t parameter = 0) const {
        if (kind == BONUS_WEAPONSWITCH) return qel->language->text(TEXT_WEAPONNAME0 + parameter);
        return qel->language->text(TEXT_BONUSNAME0 + kind);
    }
};

} // namespace test
