/*
 * Gives the engine's Server its game-side pieces: a MyRootObject as the root, debug drawing, and
 * failure lines on the set-up screen. The connect, disconnect and packet overrides only pass on to
 * Server.
 */
#include "game/session/GameServer.h"

#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "game/menus/MessageViewer.h"
#include "game/session/ContextNetManager.h"
#include "game/session/MyRootObject.h"

namespace {
constexpr int kKeyF3 = 0x3D;
}

void reportRoleFailure(const NetRole& role, const std::string& text) {
    // A null theGlobal, or one of another class, casts to null, so a failure with no set-up screen
    // or message list is dropped without an error.
    auto* game = dynamic_cast<GameGlobal*>(theGlobal);
    ContextNetManager* screen = game ? game->netManager : nullptr;
    if (!screen || !screen->messageList) return;
    screen->messageList->addMessage(format("%s failure: %s", role.isServer() ? "SERVER" : "CLIENT", text.c_str()));
}

GameServer::GameServer(const std::string& gameID_, double version_, const std::string& playerName_,
                       int32_t gameType_, int32_t maxNodes_)
    : Server(gameID_, version_, playerName_, gameType_, maxNodes_) {}

GameServer::~GameServer() = default;

NetRootObject* GameServer::createRootObject() { return new MyRootObject; }

void GameServer::render() {
    if (!theQel || theQel->releaseMode) return;
    // Returns before both drawing steps, so holding F3 hides the statistics as well as the tree;
    // without an input object the drawing goes on.
    if (theQel->input && ((theQel->input->keyState[kKeyF3] & 0x80))) return;
    Server::render();
    if (root) dumpStats(-390, 280, 0, theGlobal ? theGlobal->fontTiny : nullptr);
}

void GameServer::onConnect(Node* node) { Server::onConnect(node); }

void GameServer::onDisconnect(Node* node) { Server::onDisconnect(node); }

void GameServer::onFailure(const std::string& text) {
    Server::onFailure(text);
    reportRoleFailure(*this, text);
}

void GameServer::serviceInPacket(Packet* packet) { Server::serviceInPacket(packet); }
