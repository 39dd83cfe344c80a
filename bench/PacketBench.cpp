// Writing and reading a typical replication message: forty object updates of mixed
// integers, packed bools, 16-bit floats, vectors and short strings (about 450
// do-operations). The packet is reused the way a role reuses its outgoing message.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Packet.h"

namespace {

struct Vec3 {
    float x, y, z;
};

struct Update {
    int32_t objectUID;
    uint32_t classIndex;
    bool bVisible, bDead, bHit;
    Vec3 position;
    float angle;
    std::string skin;
    double timeInState;
    int32_t state;

    // One routine serves both directions: the packet's mode decides whether a field is written
    // from the member or read into it, which is why it is not const. The order of the calls is the
    // message layout, so changing it changes what both sides expect.
    void transfer(Packet& p) {
        p.doUInt(objectUID);
        p.doUInt(classIndex);
        p.doBool(bVisible);
        p.doBool(bDead);
        p.doBool(bHit);
        p.doVector3(position);
        p.doFloat16(angle);
        p.doUString(skin, 64);
        p.doDouble16(timeInState);
        p.doInt(state);
    }
};

// Values follow from k, so each run sends the same message. For k = 5 the UID is 37, the class
// 105, bHit is true, the position (-282.5, 253.75, 0), the skin ends in ":5" and the state is 0.
std::vector<Update> makeMessage() {
    std::vector<Update> updates;
    for (int k = 0; k < 40; ++k) {
        updates.push_back(Update{2 + k * 7, uint32_t(100 + k), k % 2 == 0, false, k % 5 == 0,
                                 Vec3{-380.0f + k * 19.5f, 290.0f - k * 7.25f, 0.0f}, 0.05f * k,
                                 "gfx/chicken.tga:" + std::to_string(k % 12), 0.125 * k, k % 4 - 1});
    }
    return updates;
}

void BM_PacketWriteMessage(benchmark::State& state) {
    std::vector<Update> updates = makeMessage();
    Packet p;
    for (auto _ : state) {
        // Starts the same packet over, so after the loop its length is that of one message, not of
        // all passes together.
        p.rewindToWrite();
        for (Update& u : updates) u.transfer(p);
        benchmark::DoNotOptimize(p.cursor);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * p.getLength());
}
BENCHMARK(BM_PacketWriteMessage);

void BM_PacketReadMessage(benchmark::State& state) {
    std::vector<Update> updates = makeMessage();
    Packet p;
    for (Update& u : updates) u.transfer(p);
    p.rewindToRead();
    std::vector<Update> back(updates.size());
    for (auto _ : state) {
        // Puts the cursor back on the first byte and drops the bit position of the last pass, so
        // the message written once above is read again.
        p.cursor = p.buffer;
        p.bitByte = nullptr;
        p.bitMask = 0;
        p.bitIndex = 0;
        for (Update& u : back) u.transfer(p);
        benchmark::DoNotOptimize(back.data());
    }
    // Checks the last of the 40 updates, by its string, because 16-bit floats need not come back
    // exactly.
    if (p.isFailed() || back[39].skin != updates[39].skin) state.SkipWithError("message did not read back");
    state.SetBytesProcessed(int64_t(state.iterations()) * p.getLength());
}
BENCHMARK(BM_PacketReadMessage);

} // namespace
