// The join snapshot of a game of 1000 replicated objects under the root (50 groups
// of 19 nodes each, every node with a state): written by the server, then read by a fresh
// client role that builds the same tree and runs every post-initial-state hook. The
// game's case reads 800 objects under the game's own root: enemy groups whose members
// wait in the nodes the groups hold, each enemy with the parentless nodes it holds.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyGroup.h"
#include "game/session/MyRootObject.h"
#include "support/TestRoot.h"
#include "support/TestRootObject.h"

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 19;

// A server role holding the tree, with the role at work while it is built.
std::unique_ptr<NetRole> makeServer() {
    auto server = std::make_unique<NetRole>(true);
    server->registerObject(new test::TestRootObject, 1);
    for (int g = 0; g < kGroups; ++g) {
        test::TestNode* group = test::spawnTestNode(server->root);
        for (int i = 0; i < kPerGroup; ++i) test::spawnTestNode(group)->stateBase.state = i;
    }
    server->outgoing.rewindToWrite();
    THEROLE = nullptr;
    return server;
}

// 1 root + 1 layer + 38 groups of (5 own objects + 4 waiting members of 4 objects).
constexpr int kEnemyGroups = 38;
constexpr int kWaitingMembers = 4;

std::unique_ptr<NetRole> makeGameServer() {
    auto server = std::make_unique<NetRole>(true);
    server->registerObject(new MyRootObject, 1);
    auto* layer = new QelBase;
    server->registerObject(layer);
    server->root->addChild(layer);
    for (int g = 0; g < kEnemyGroups; ++g) {
        auto* group = new EnemyGroupStaggered;
        server->registerObject(group);
        group->construct(1000, 1, 1);
        layer->addChild(group);
        for (int m = 0; m < kWaitingMembers; ++m) {
            auto* member = new Enemy;
            server->registerObject(member);
            member->local_construct();
            group->addMember(member);
        }
    }
    server->outgoing.rewindToWrite();
    THEROLE = nullptr;
    return server;
}

using ServerMaker = std::unique_ptr<NetRole> (*)();

void writeJoinSnapshot(benchmark::State& state, ServerMaker make) {
    test::TestRoot engine;
    std::unique_ptr<NetRole> server = make();
    Packet snapshot;
    for (auto _ : state) {
        snapshot.rewindToWrite();
        THEROLE = server.get();
        server->writeFullState(&snapshot);
        THEROLE = nullptr;
        benchmark::DoNotOptimize(snapshot.buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * snapshot.getLength());
    state.counters["objects"] = double(server->objectMap.size());
    state.counters["bytes"] = snapshot.getLength();
}

void readJoinSnapshot(benchmark::State& state, ServerMaker make) {
    test::TestRoot engine;
    std::unique_ptr<NetRole> server = make();
    Packet snapshot;
    THEROLE = server.get();
    server->writeFullState(&snapshot);
    THEROLE = nullptr;
    const int32_t length = snapshot.getLength();
    for (auto _ : state) {
        state.PauseTiming();
        Packet message(Packet::FLAG_DEFAULT, length);
        message.doBytes(snapshot.buffer, length);
        message.rewindToRead();
        auto client = std::make_unique<NetRole>(false);
        state.ResumeTiming();
        client->processMessage(&message);
        client->postReplicateAll();
        THEROLE = nullptr;
        if (client->bPeerFault || client->objectMap.size() != server->objectMap.size()) {
            state.SkipWithError("the snapshot was not read back whole");
            break;
        }
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
    state.counters["objects"] = double(server->objectMap.size());
}

void BM_WriteJoinSnapshot(benchmark::State& state) { writeJoinSnapshot(state, makeServer); }
BENCHMARK(BM_WriteJoinSnapshot);

void BM_ReadJoinSnapshot(benchmark::State& state) { readJoinSnapshot(state, makeServer); }
BENCHMARK(BM_ReadJoinSnapshot);

void BM_ReadGameJoinSnapshot(benchmark::State& state) { readJoinSnapshot(state, makeGameServer); }
BENCHMARK(BM_ReadGameJoinSnapshot);

} // namespace
