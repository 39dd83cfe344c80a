// Arbitrary bytes as the messages a server sends a client of a running game, in
// turn. The game is real: the built archive's resources loaded by the loader, a game
// server with one joined player whose career has come to star system 1 just before
// its first wave, and, for each input, a new game client that takes in the server's
// join snapshot, then the input's messages, each followed by the client's frames up
// to its next network tick (four), as a server sends one message a tick. Whatever the
// messages hold, the program goes on: each is run or refused, a refused one drops the
// server (the messages after it are not read) and the client quits with a reason,
// and the client's tree keeps its root and its id map sound.
//
// Input format: the messages one after the other, each but the last ended by the four
// bytes "QMSG" (in the target's dictionary). An input without them is one message, an
// empty one is one empty message; an empty message between two others is one more
// network tick of frames. At most 64 messages of an input are read.
//
// The archive, the server and the snapshot's bytes are made once, before the first
// input; only the client is new for each.
//
// With QEL_FUZZ_TRACE set, each message's fate (taken, or why it was refused) goes to
// standard error.
//
// With QEL_FUZZ_SEEDS set to a folder, the set-up also writes seeds of the corpus
// there: the inputs of the scripts in message_client_scripts.h (each construct call
// sent twice, and the sequences that once took a client down), then the messages the
// server sent its player's client after the snapshot (the wave's build among them),
// each as an input of its own.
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
#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/QelInput.h"
#include "fuzz/message_client_scripts.h"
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
#include "qelplat/media_backend.h"
#include "support/TwoRoleHarness.h"

namespace {

using test::TwoRoleHarness;

// The input's framing: messages in turn, each ended by the separator (the last one
// by the end of the input).
constexpr char kSeparator[] = "QMSG";
constexpr size_t kSeparatorSize = sizeof(kSeparator) - 1;
// Bounds an input's frames; the messages after these are ignored.
constexpr int kMaxMessages = 64;
// A server sends a message on each of its network ticks, every fourth frame.
constexpr int kFramesPerMessage = 4;

struct Span {
    const uint8_t* data;
    size_t size;
};

std::vector<Span> splitMessages(const uint8_t* data, size_t size) {
    std::vector<Span> messages;
    size_t start = 0;
    for (size_t i = 0; i + kSeparatorSize <= size;) {
        if (std::memcmp(data + i, kSeparator, kSeparatorSize) == 0) {
            messages.push_back({data + start, i - start});
            i += kSeparatorSize;
            start = i;
        } else {
            ++i;
        }
    }
    messages.push_back({data + start, size - start});
    return messages;
}

// The messages as one input.
std::vector<uint8_t> joinMessages(const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<uint8_t> input;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (i) input.insert(input.end(), kSeparator, kSeparator + kSeparatorSize);
        input.insert(input.end(), messages[i].begin(), messages[i].end());
    }
    return input;
}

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
    // QEL_FUZZ_TRACE set: each message's fate on standard error.
    bool trace = false;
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

        const char* folder = std::getenv("QEL_FUZZ_SEEDS");
        // The server's own seeds, on the snapshot's state.
        if (folder) fuzz::check(fuzz::writeSeedScripts(*h.server, fuzz::clientSeedScripts(*h.server), folder, joinMessages));

        if (folder) {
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
        g->trace = std::getenv("QEL_FUZZ_TRACE") != nullptr;
        std::filesystem::current_path(here);
        // A fatal error ends the program with _exit, which libFuzzer cannot see: the
        // first step of the fatal path aborts instead, so that the input is kept and
        // the stack shows where the error was raised.
        qelCrashGraphicsHook = [] {
            std::fputs("fuzz_message_client: fatal error raised (stack below)\n", stderr);
            std::abort();
        };
        fuzz::check(theQel->graphics != nullptr);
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

    int count = 0;
    for (const Span& bytes : splitMessages(data, size)) {
        if (client->bPeerFault || ++count > kMaxMessages) break;
        Packet message(Packet::FLAG_DEFAULT, int32_t(bytes.size));
        fuzz::fill(message, bytes.data, bytes.size, node);
        client->processMessage(&message);
        if (game.trace)
            std::fprintf(stderr, "message %d (%zu bytes): %s\n", count, bytes.size,
                         client->bPeerFault ? client->peerFaultText.c_str() : "taken");
        fuzz::checkRole(*client);
        fuzz::check(!client->bPeerFault || client->quitReason == NetRole::QUIT_DISCONNECTED);
        // The frames up to the next network tick, as the server sends one message a
        // tick: the values a message gave are used by the ticks too.
        for (int i = 0; i < kFramesPerMessage && !client->bPeerFault; ++i) {
            advanceFrame(game);
            client->tick(game.time, TwoRoleHarness::kFrame);
            fuzz::checkRole(*client);
        }
    }

    THEROLE = nullptr;
    delete client;
    // The null device's records of this input go with it, so that an input frees all
    // that it allocates (libFuzzer runs an input again, and looks for leaks, when not).
    plat::null::clearDeviceCalls();
    plat::null::clearDrawRecords();
    return 0;
}
