// A server role and a client role in one process on the null backends, joined over
// the emulated local host (or real loopback sockets), stepped frame by frame with a
// fixed frame length. After each network tick each role can be summed up as a digest
// (its objects with ids, classes, parents and states, its next object id, its shared
// generator, and whatever a game test adds), and the two digests must agree whenever
// the client has received everything the server sent.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/QelInput.h"
#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/QelNetwork.h"
#include "engine/net/Server.h"
#include "qelplat/backend.h"
#include "qelplat/input_backend.h"
#include "support/NullEngine.h"
#include "support/TestRootObject.h"

namespace test {

class TwoRoleHarness {
public:
    // Frames of 1/64 s: exact in binary, so the clocks add up exactly; a network tick
    // falls on every fourth frame.
    static constexpr double kFrame = 1.0 / 64;
    static constexpr const char* kGameID = "TQZ 3.60int";
    static constexpr double kVersion = 3.60;

    struct Options {
        double dt = kFrame;
        int32_t maxNodes = 4;
        int32_t clientGameType = 0;
        // Off: the roles talk through UDP sockets bound to 127.0.0.1.
        bool emulateLocalhost = true;
        // Server::startGame right after the server exists, as the set-up screen does.
        bool startGame = true;
        // The roles to use; by default a TestServer and a plain Client.
        std::function<Server*()> makeServer;
        std::function<Client*()> makeClient;
    };

    TwoRoleHarness() : TwoRoleHarness(Options{}) {}
    explicit TwoRoleHarness(Options options) : options_(std::move(options)) {
        plat::null::resetInput();
        engine.qel->network->bEmulateLocalhost = options_.emulateLocalhost;
        // The first reads acquire the devices.
        engine.qel->input->update();
        engine.qel->input->update();

        server = options_.makeServer ? options_.makeServer()
                                     : new TestServer(kGameID, kVersion, "host", 0, options_.maxNodes);
        server->connection = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
        server->bOwnsConnection = true;
        if (options_.startGame) server->startGame();

        client = options_.makeClient ? options_.makeClient()
                                     : new Client(kGameID, kVersion, "guest", options_.clientGameType);
        client->connection = new NetConnection(NetAddress(NetAddress::LOCALHOST, 0));
        client->bOwnsConnection = true;
        client->start(server->connection->address);
        THEROLE = nullptr;
    }
    ~TwoRoleHarness() {
        THEROLE = nullptr;
        delete client;
        delete server;
        THEROLE = nullptr;
        plat::null::resetInput();
    }
    TwoRoleHarness(const TwoRoleHarness&) = delete;
    TwoRoleHarness& operator=(const TwoRoleHarness&) = delete;

    // One frame: the engine clocks move by dt, the input is read, then the server
    // ticks and the client after it, both with the caller's clock as time.
    void step() {
        Qel& qel = *engine.qel;
        qel.timer.prevClock = qel.timer.clock;
        qel.timer.clock += options_.dt;
        plat::null::advancePerformanceCounter(int64_t(std::llround(options_.dt * 1e9)));
        qel.input->update();
        time += options_.dt;
        ++frames;
        if (server && bTickServer) server->tick(time, options_.dt);
        if (client && bTickClient) client->tick(time, options_.dt);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    // Frames until `done` holds, at most maxFrames; true when it held.
    bool stepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // Both sides hold their node and the client has processed its join snapshot.
    bool connected() const {
        return server->getNodeCount() == 1 && client->getNodeCount() == 1 && !client->bAwaitingInitialState;
    }
    bool connect(int maxFrames = 2000) {
        return stepUntil([this] { return connected(); }, maxFrames);
    }

    // Frames until the server has run n more network ticks; after every frame in which
    // it did, `afterTick` runs (the client ticks in the same frame).
    void stepNetworkTicks(int n, const std::function<void()>& afterTick = {}) {
        const int32_t target = server->netTickCount + n;
        while (server->netTickCount < target) {
            step();
            if (server->bNetTick && afterTick) afterTick();
        }
    }

    // Runs `f` with the server as the role at work, as game code on the server would.
    void onServer(const std::function<void()>& f) {
        NetRole* previous = THEROLE;
        THEROLE = server;
        f();
        THEROLE = previous;
    }

    // The server's node for the client and the client's node for the server, or null.
    Node* serverNode() const { return static_cast<Node*>(server->nodes.firstChild); }
    Node* clientNode() const { return static_cast<Node*>(client->nodes.firstChild); }

    // The client has received and processed every datagram the server sent it.
    bool clientUpToDate() const {
        const Node* toClient = serverNode();
        const Node* fromServer = clientNode();
        return toClient && fromServer && fromServer->sequenceIn == toClient->sequenceOut &&
               !fromServer->inQarrived.firstChild && !fromServer->inQcontiguous.firstChild &&
               !client->inQready.firstChild;
    }

    // A role summed up as text, one line per registered object in id order.
    std::string digest(NetRole& role) const {
        std::string text = format("next %d random %s\n", role.nextObjectUID, randomDigest(role).c_str());
        for (const auto& [id, object] : role.objectMap) {
            const auto* parent = dynamic_cast<const QelBase*>(object->parent);
            text += format("%d %s parent %d state %d\n", id, object->getClass()->name.c_str(),
                           parent ? parent->objectUID : 0, object->stateBase.state);
        }
        if (digestHook) digestHook(role, text);
        return text;
    }
    std::string serverDigest() const { return digest(*server); }
    std::string clientDigest() const { return digest(*client); }

    TestRootObject* testRoot() const { return dynamic_cast<TestRootObject*>(server->root); }
    TestRootObject* clientTestRoot() const { return dynamic_cast<TestRootObject*>(client->root); }

    // A role left out of the frames stays silent (its peer times it out).
    bool bTickServer = true;
    bool bTickClient = true;
    // Game tests add their own counters to the digest here.
    std::function<void(NetRole&, std::string&)> digestHook;

    NullEngine engine;
    Server* server = nullptr;
    Client* client = nullptr;
    double time = 0;
    int32_t frames = 0;

private:
    // The generator's position and an FNV-1a sum of its state words.
    static std::string randomDigest(NetRole& role) {
        const NetRandom& r = role.netRandom;
        uint32_t sum = 2166136261u;
        for (uint32_t word : r.mt) sum = (sum ^ word) * 16777619u;
        return format("%d/%08x", r.index, sum);
    }

    Options options_;
};

} // namespace test
