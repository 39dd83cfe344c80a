// One message from a server host to a client host over the emulated local host and
// the client's acknowledgement back: cutting into fragments, CRC on both sides,
// the in-memory queue, ordering and reassembly. Bytes processed are message bytes.
#include <benchmark/benchmark.h>

#include "net/NetTestWorld.h"

namespace {

// Counts what arrives instead of keeping it.
class CountingHost : public NetHost {
public:
    CountingHost(bool server, double version, const std::string& gameID, const std::string& name)
        : NetHost(gameID, version, name, 1, server) {
        maxNodes = server ? 8 : 1;
    }
    void processMessage(Packet* message) override {
        bytes += message->getLength();
        ++messages;
    }
    int64_t bytes = 0;
    int64_t messages = 0;
};

void BM_MessageRoundTrip(benchmark::State& state) {
    test::NetWorld world;
    auto* server = world.makeHost<CountingHost>(true);
    auto* client = world.makeHost<CountingHost>(false);
    world.handshake(client, server);
    Node* toClient = static_cast<Node*>(server->nodes.firstChild);
    Node* toServer = static_cast<Node*>(client->nodes.firstChild);
    if (!toClient || !toServer) {
        state.SkipWithError("no connection");
        return;
    }

    auto message = test::messageOf(test::patternBytes(size_t(state.range(0))));
    auto ack = test::messageOf({});
    for (auto _ : state) {
        server->sendMessage(message.get(), toClient);
        client->service();
        client->sendMessage(ack.get(), toServer);
        server->service();
    }
    if (client->bytes != int64_t(state.iterations()) * state.range(0)) state.SkipWithError("message lost");
    state.SetBytesProcessed(client->bytes);
}
BENCHMARK(BM_MessageRoundTrip)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

} // namespace
