// Scaffolding of the player tests: the game's server and client roles with one joined
// player, the sounds and effect frames the record and the ship look up, frames that
// move the engine's frame counter as the engine does, and the two records and ships
// at hand. The digest adds every player's counters and ship to the objects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/ResourceManager.h"
#include "engine/media/QelInput.h"
#include "game/players/PlayerInfo.h"
#include "game/players/PlayerObject.h"
#include "game/players/Weapon.h"
#include "qelplat/input_backend.h"
#include "session/SessionFixture.h"

namespace test {

class PlayersFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Those the shared game resources do not hold (yet).
        for (const char* name : {"bonusBeep", "extraLife", "extraMissile", "overheatBeep"})
            if (!qel->resourceManager->find(name, false)) addSound(name);
        for (const char* name : {"explosion", "smoke", "spark", "flareBig", "ring"})
            if (!qel->resourceManager->find(name, false)) addTexture(name, 8, 8, 4);
        addShotResources();
        auto controllerDigest = harness->digestHook;
        harness->digestHook = [controllerDigest](NetRole& role, std::string& text) {
            controllerDigest(role, text);
            auto* root = dynamic_cast<MyRootObject*>(role.root);
            if (!root || !root->playerInfoList) return;
            for (BasicLink* c = root->playerInfoList->firstChild; c; c = c->next) {
                const auto* p = static_cast<const PlayerInfo*>(c);
                const PlayerObject* s = p->getShip();
                text += format("player %d score %d lives %d food %d super %d next %d out %d ship %d weapon %d/%d\n",
                               p->_playerID, p->_score, p->_lives, p->_food, p->_superWeaponCount,
                               p->_nextExtraLife, int(p->bOutOfLives), s ? s->stateBase.state : -1,
                               s && s->weapon ? s->weapon->type : -1, s && s->weapon ? s->weapon->powerLevel : -1);
            }
        };
    }

    // A resource of that name is added once: the shots' resources below come first,
    // and the fixtures built on this one may name them again.
    void addTexture(const std::string& name, int width, int height, int frames) {
        if (!qel->resourceManager->find(name, false)) GameResources::addTexture(name, width, height, frames);
    }
    Sound* addSound(const std::string& name) {
        if (QelBase* existing = qel->resourceManager->find(name, false)) return static_cast<Sound*>(existing);
        return GameResources::addSound(name);
    }
    // What every weapon type's shots look up (frame widths matter to the tracers).
    void addShotResources() {
        for (const char* name : {"bulletDefault", "bulletFork", "particle1", "glint"})
            addTexture(name, 8, 8, 2);
        addTexture("bulletNeutron", 8, 8, 3);
        addTexture("flareSmall", 8, 8, 3);
        addTexture("bulletGatling", 64, 4, 2);
        for (const char* name : {"lightning", "plasmaSmooth", "plasmaNoise"})
            addTexture(name, 32, 8, 1);
        addTexture("laser", 32, 8, 4);
        for (const char* name : {"lightningMiss", "lightningHit", "plasmaMiss", "plasmaHit", "defaultWeaponSound",
                                 "greenWeaponSound", "laserWeaponSound", "gatlingSound", "forkWeaponSound"})
            addSound(name);
    }

    // A record of another host, made on the server as a joining player's is.
    PlayerInfo* addForeignPlayer() {
        PlayerInfo* other = nullptr;
        onServer([&] {
            other = new PlayerInfo;
            THEROLE->registerObject(other);
            other->construct(0x0BADF00D, 1, "Other");
            other->rpc_netPostReplicate();
            other->rpc_netPostInitialState();
            serverRoot()->playerInfoList->rpc_addChild(other);
        });
        settle();
        return other;
    }

    // One engine frame: the frame counter moves on first, as the engine's frame does.
    void frame() {
        ++qel->frameCount;
        harness->step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(int(s / TwoRoleHarness::kFrame + 0.5)); }
    // Frames until the server's next network tick has sent what it gathered and the
    // client has all of it.
    void settle() {
        const int32_t tick = harness->server->netTickCount;
        for (int i = 0; i < 16 && harness->server->netTickCount == tick; ++i) frame();
        for (int i = 0; i < 64 && !harness->clientUpToDate(); ++i) frame();
        ASSERT_TRUE(harness->clientUpToDate());
    }

    void onServer(const std::function<void()>& f) { harness->onServer(f); }
    void onClient(const std::function<void()>& f) {
        NetRole* previous = THEROLE;
        THEROLE = harness->client;
        f();
        THEROLE = previous;
    }

    static PlayerInfo* firstPlayer(MyRootObject* root) {
        return root && root->playerInfoList ? static_cast<PlayerInfo*>(root->playerInfoList->firstChild) : nullptr;
    }
    PlayerInfo* serverPlayer() const { return firstPlayer(serverRoot()); }
    PlayerInfo* clientPlayer() const { return firstPlayer(clientRoot()); }
    PlayerObject* serverShip() const { return serverPlayer()->getShip(); }
    PlayerObject* clientShip() const { return clientPlayer()->getShip(); }

    // Joined, with the session held in a state without timed steps on both hosts, so
    // that its story, waves and music stay out of the players' tests.
    void startAndJoin() {
        SessionFixture::startAndJoin();
        for (MyRootObject* root : {serverRoot(), clientRoot()}) {
            StateBase& state = root->gameController->stateBase;
            state.state = state.stateGoto = GameController::STATE_NONE;
            state.stateLeft = 0;
        }
    }

    // Joined, and the ship in play (state 3).
    void joinAndPlay() {
        startAndJoin();
        for (int i = 0; i < 400 && serverShip()->stateBase.state != PlayerObject::STATE_PLAYING; ++i) frame();
        ASSERT_EQ(serverShip()->stateBase.state, PlayerObject::STATE_PLAYING);
        settle();
    }
    // In play with the invincibility ring gone.
    void joinAndPlayUnprotected() {
        joinAndPlay();
        for (int i = 0; i < 400 && serverShip()->isProtected(); ++i) frame();
        ASSERT_FALSE(serverShip()->isProtected());
        settle();
    }

    // A hit on the server ship as the server's collision code makes it.
    void hitServerShip() {
        onServer([&] { serverShip()->hit(nullptr, 100, 2, serverShip()->position, nullptr); });
    }

    void expectLockstep() {
        settle();
        EXPECT_EQ(harness->serverDigest(), harness->clientDigest());
    }
};

} // namespace test
