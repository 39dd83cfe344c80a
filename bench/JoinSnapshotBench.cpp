// The join snapshot of a game of 1000 replicated objects under the root (50 groups
// of 19 nodes each, every node with a state): written by the server, then read by a fresh
// client role that builds the same tree and runs every post-initial-state hook.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Packet.h"
#include "engine/net/NetRole.h"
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

void BM_WriteJoinSnapshot(benchmark::State& state) {
    test::TestRoot engine;
    std::unique_ptr<NetRole> server = makeServer();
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
BENCHMARK(BM_WriteJoinSnapshot);

void BM_ReadJoinSnapshot(benchmark::State& state) {
    test::TestRoot engine;
    std::unique_ptr<NetRole> server = makeServer();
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
}
BENCHMARK(BM_ReadJoinSnapshot);

} // namespace
