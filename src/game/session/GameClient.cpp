/*
 * Runs the client role with a message context of its own beside the game tree. The tick,
 * connection and failure handlers call the engine's Client first and then add their part: ticking
 * the context or putting a line in the message list. The constructor creates the context and it
 * lives until the destructor, so the handlers use it without a null check.
 */
#include "game/session/GameClient.h"

#include "engine/core/Context.h"
#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/net/Node.h"
#include "game/app/Global.h"
#include "game/menus/MessageViewer.h"
#include "game/session/GameServer.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

namespace {
constexpr int kKeyF2 = 0x3C;
}

GameClient::GameClient(const std::string& gameID_, double version_, const std::string& playerName_,
                       int32_t gameType_)
    : Client(gameID_, version_, playerName_, gameType_) {
    statsPosition = D3DXVECTOR3(0, 280, 0);
    messageContext = new Context;
    messageList = new MessageViewer;
    messageContext->append(messageList);
    // The list draws nothing: system messages reach the log only.
    messageList->bHidden = true;
    messageList->setFont(theGlobal ? theGlobal->fontSmall : nullptr);
    // Without graphics the 800 by 600 defaults apply, and the list sits at the lower right corner,
    // (400, -300).
    const QelGraphics* graphics = theQel ? theQel->graphics : nullptr;
    const int32_t halfWidth = graphics ? graphics->fovWidth / 2 : 400;
    const int32_t halfHeight = graphics ? graphics->fovHeight / 2 : 300;
    messageList->position = D3DXVECTOR3(float(halfWidth), float(-halfHeight), 0);
}

GameClient::~GameClient() {
    // messageList is a child of the context and goes with it, so it is only cleared here, not
    // deleted.
    delete messageContext;
    messageContext = nullptr;
    messageList = nullptr;
}

void GameClient::tick(double time, double dt) {
    Client::tick(time, dt);
    messageContext->tickFrame(time, dt);
}

void GameClient::render() {
    // 0x80 is the bit that marks a key as held down.
    if (theQel && !theQel->releaseMode && theQel->input && (theQel->input->keyState[kKeyF2] & 0x80)) return;
    Client::render();
    if (root) dumpStats(statsPosition.x, statsPosition.y, statsPosition.z, theGlobal ? theGlobal->fontTiny : nullptr);
    messageContext->renderFrame();
}

void GameClient::onConnect(Node* node) {
    Client::onConnect(node);
    messageList->addMessage(formatLanguageText(TEXT_CONNECTEDTO, node->address.toString()));
}

void GameClient::onDisconnect(Node* node) {
    Client::onDisconnect(node);
    messageList->addMessage(formatLanguageText(TEXT_DISCONNECTEDFROM, node->address.toString()));
}

void GameClient::onFailure(const std::string& text) {
    Client::onFailure(text);
    messageList->addMessage(text);
    reportRoleFailure(*this, text);
}

void GameClient::serviceInPacket(Packet* packet) { Client::serviceInPacket(packet); }
