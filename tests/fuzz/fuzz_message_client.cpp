// Arbitrary bytes as one complete message from the server to a client of a running
// game. The game is real: the built archive's resources loaded by the loader, a game
// server with one joined player whose career has come to star system 1 just before
// its first wave, and, for each input, a new game client that takes in the server's
// join snapshot,
// then the input, then plays a few frames with what it took in. Whatever the message
// holds, the program goes on: the message is run or refused, a refused one drops the
// server and the client quits with a reason, and the client's tree keeps its root and
// its id map sound.
//
// With QEL_FUZZ_SEEDS set to a folder, the set-up also writes the messages the
// server sent its player's client after the snapshot there (the wave's build among
// them), as seeds of the corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/QelInput.h"
#include "fuzz/message_fuzz.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "game/app/ProfileManager.h"
#include "game/cutscenes/OverlayStack.h"
#include "game/menus/MessageViewer.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameClient.h"
#include "game/session/GameController.h"
#include "game/session/GameServer.h"
#include "game/session/MyRootObject.h"
#include "qelplat/backend.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::TwoRoleHarness;

// A game client that hands each message it processes to `record` first.
class RecordingClient : public GameClient {
public:
    using GameClient::GameClient;
    void processMessage(Packet* message) override {
        if (record) record(*message);
        GameClient::processMessage(message);
    }
    std::function<void(const Packet&)> record;
};

// The game for the whole run: the engine and its game object, the server (never
// ticked again once set up) and what a joining client receives from it.
struct Game {
    TwoRoleHarness* harness = nullptr;
    GameGlobal* global = nullptr;
    std::vector<uint8_t> snapshot;
    // The host id of the client that controls the player: every fuzzed client has it.
    uint32_t playerHost = 0;
    double time = 0;
};

GameController* controllerOf(NetRole* role) {
    auto* root = role ? dynamic_cast<MyRootObject*>(role->root) : nullptr;
    return root ? root->gameController : nullptr;
}

// The engine clocks and the input one frame on.
void advanceFrame(Game& game) {
    Qel& qel = *game.harness->engine.qel;
    qel.timer.prevClock = qel.timer.clock;
    qel.timer.clock += TwoRoleHarness::kFrame;
    plat::null::advancePerformanceCounter(15625000);
    qel.input->update();
    game.time += TwoRoleHarness::kFrame;
}

// The loader over the built archive to its last step, as the program starts. The
// archive is mounted by its full name first, so that the entries stay readable once
// the fuzzer has its own current folder back.
void loadArchive(Game& game) {
    Qel* qel = game.harness->engine.qel;
    const std::string archive = std::string(QEL_DATA_DIR) + "/TQZ.dat";
    std::filesystem::create_symlink(archive, game.harness->engine.dir.file("TQZ.dat"));
    qel->fileManager->useWad(archive);
    qel->defaultLanguage = 0;
    game.global = new GameGlobal;
    theGlobal = game.global;
    game.global->initPreLoader();
    auto* loader = static_cast<Loader*>(game.global->contextManager->lastChild);
    for (int i = 0; i < loader->totalSteps + 1 && !loader->bDone; ++i) {
        advanceFrame(game);
        game.global->contextManager->tickFrame(0, 0);
    }
    fuzz::check(loader->bDone);
}

// Frames of both roles; the client's cutscene sequences are skipped with Escape as a
// player would. True once `done` holds.
bool playUntil(Game& game, const std::function<bool()>& done, int maxFrames) {
    TwoRoleHarness& h = *game.harness;
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        auto* root = dynamic_cast<MyRootObject*>(h.client->root);
        const bool skip = root && dynamic_cast<OverlayStack*>(root->contextOverlay) && i % 32 == 1;
        if (skip) plat::null::setKey(DIK_ESCAPE, true);
        h.step();
        if (skip) plat::null::setKey(DIK_ESCAPE, false);
    }
    return done();
}

void pressKey(TwoRoleHarness& h, int dik) {
    plat::null::setKey(dik, true);
    h.step();
    plat::null::setKey(dik, false);
}

void writeSeeds(const char* folder, const std::vector<std::vector<uint8_t>>& messages) {
    int n = 0;
    for (const std::vector<uint8_t>& bytes : messages) {
        const std::string name = format("%s/wave_message_%02d", folder, ++n);
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
}

Game& theGame() {
    static Game* game = [] {
        const std::filesystem::path here = std::filesystem::current_path();
        auto* g = new Game;
        TwoRoleHarness::Options options;
        options.startGame = false;
        options.makeServer = [] {
            return new GameServer(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "host", 0, 4);
        };
        options.makeClient = [] {
            return new RecordingClient(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "guest", 0);
        };
        g->harness = new TwoRoleHarness(options);
        TwoRoleHarness& h = *g->harness;
        // Drawn calls are recorded, not filled pixel by pixel.
        plat::null::setRasterizer(false);
        loadArchive(*g);
        g->global->profiles->addProfile("Fuzz");
        auto* recording = static_cast<RecordingClient*>(h.client);
        recording->messageList->setFont(g->global->fontSmall);

        // A career started and joined; the Prologue's boss taken away with the cheat
        // key, on through the cutscenes into star system 1, two seconds into its first
        // wave of chickens.
        h.server->startGame();
        fuzz::check(h.connect());
        auto clientRoot = [&] { return dynamic_cast<MyRootObject*>(h.client->root); };
        fuzz::check(h.stepUntil([&] { return clientRoot() && clientRoot()->countPlayers() == 1; }, 400));
        GameController* gc = controllerOf(h.server);
        fuzz::check(gc != nullptr);
        fuzz::check(playUntil(*g, [&] { return gc->stateBase.state == GameController::STATE_PLAYING; }, 4000));
        g->global->settings->reserved684 = 1;
        pressKey(h, DIK_F8);
        fuzz::check(playUntil(
            *g, [&] { return gc->planet == 1 && gc->stateBase.state == GameController::STATE_PLAYING; }, 8000));
        playUntil(*g, [] { return false; }, 128);
        // The client up to date with a silent server: the snapshot stands where the
        // client's stream of messages stands.
        h.bTickServer = false;
        fuzz::check(h.stepUntil([&] { return h.clientUpToDate(); }, 64));
        h.bTickServer = true;
        THEROLE = h.server;
        Packet snapshot(Packet::FLAG_DEFAULT, Packet::DEFAULTCAPACITY);
        fuzz::check(h.server->writeFullState(&snapshot));
        g->snapshot.assign(snapshot.buffer, snapshot.buffer + snapshot.getLength());
        THEROLE = nullptr;
        g->playerHost = h.client->hostUID;

        if (const char* folder = std::getenv("QEL_FUZZ_SEEDS")) {
            // Play, then every enemy killed at once: its loot spawns. The messages
            // beyond the pointer updates of every tick are kept.
            std::vector<std::vector<uint8_t>> messages;
            recording->record = [&](const Packet& m) {
                if (messages.size() < 24 && m.getLength() > 8)
                    messages.emplace_back(m.buffer, m.buffer + m.getLength());
            };
            playUntil(*g, [] { return false; }, 64);
            pressKey(h, DIK_F8);
            playUntil(*g, [] { return false; }, 128);
            recording->record = nullptr;
            writeSeeds(folder, messages);
        }

        // The server stays as it is; its client is not needed any more.
        THEROLE = nullptr;
        delete h.client;
        h.client = nullptr;
        g->time = h.time;
        std::filesystem::current_path(here);
        return g;
    }();
    return *game;
}

} // namespace

// The game is set up before the first input, outside its time limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    theGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    Game& game = theGame();

    auto* client = new GameClient(TwoRoleHarness::kGameID, TwoRoleHarness::kVersion, "guest", 0);
    client->messageList->setFont(game.global->fontSmall);
    client->hostUID = game.playerHost;
    Node* node = fuzz::addPeer(*client, "ServerPlayer");
    THEROLE = client;

    Packet snapshot(Packet::FLAG_DEFAULT, int32_t(game.snapshot.size()));
    fuzz::fill(snapshot, game.snapshot.data(), game.snapshot.size(), node);
    client->processMessage(&snapshot);
    fuzz::check(!client->bPeerFault && !client->bAwaitingInitialState);
    fuzz::check(controllerOf(client) != nullptr);

    Packet message(Packet::FLAG_DEFAULT, int32_t(size));
    fuzz::fill(message, data, size, node);
    client->processMessage(&message);
    fuzz::checkRole(*client);
    fuzz::check(!client->bPeerFault || client->quitReason == NetRole::QUIT_DISCONNECTED);

    // A few frames with what the message left, a network tick among them: the values
    // it gave are used by the ticks too.
    for (int i = 0; i < 4 && !client->bPeerFault; ++i) {
        advanceFrame(game);
        client->tick(game.time, TwoRoleHarness::kFrame);
        fuzz::checkRole(*client);
    }

    THEROLE = nullptr;
    delete client;
    return 0;
}
