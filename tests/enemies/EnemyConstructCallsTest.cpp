// The construct calls of the flying and shooting enemies as peers receive them: sizes
// outside their tables fail the message, and so does a construct of an enemy that is
// built already; the server's own body works with the values as the peers receive
// them.
#include <functional>

#include "enemies/OtherEnemiesFixture.h"
#include "engine/core/Packet.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Present.h"
#include "game/enemies/Rocket.h"

namespace test {
namespace {

class EnemyConstructCallsTest : public OtherEnemiesBench {
protected:
    // Writes `sent` for `target`, reads it back into a fresh call; true when the read
    // failed.
    template <class Call, class T>
    bool refused(T* target, const std::function<void(Call&)>& fill) {
        Call sent;
        sent.target = target;
        fill(sent);
        Packet packet;
        sent.serialize(packet);
        packet.rewindToRead();
        Call received;
        received.serialize(packet);
        return packet.isFailed();
    }
};

TEST_F(EnemyConstructCallsTest, SaucerSizesOutsideTheTableFailTheMessage) {
    // Not built yet: the call is its first construct.
    auto* saucer = spawn<FlyingSaucer>([](FlyingSaucer&) {});
    for (int32_t size : {-1, 0, 3, 4})
        EXPECT_EQ(refused<FlyingSaucer::ConstructRpc>(saucer, [&](auto& c) { c._size = size; }), size < 0 || size > 3)
            << size;
}

// A built enemy holds its sequencer, carried node and areas: another construct would
// make them again.
TEST_F(EnemyConstructCallsTest, AConstructOfABuiltEnemyFailsTheMessage) {
    auto* saucer = spawn<FlyingSaucer>([](FlyingSaucer& f) { f.construct(1); });
    auto* present = spawn<Present>([](Present& p) { p.construct(D3DXVECTOR3(0, 0, 0), 10, 0, 1); });
    auto* rocket = spawn<RocketHoming>([](RocketHoming& r) { r.construct(50); });
    EXPECT_TRUE(refused<FlyingSaucer::ConstructRpc>(saucer, [](auto& c) { c._size = 1; }));
    EXPECT_TRUE(refused<Present::ConstructRpc>(present, [](auto& c) { c._scale = 1; }));
    EXPECT_TRUE(refused<RocketHoming::ConstructRpc>(rocket, [](auto& c) { c._speed = 50; }));
    EXPECT_FALSE(refused<RocketHoming::ConstructRpc>(spawn<RocketHoming>([](RocketHoming&) {}),
                                                     [](auto& c) { c._speed = 50; }));
}

TEST_F(EnemyConstructCallsTest, ServerBodyRunsWithTheValuesPeersReceive) {
    // 16-bit floats carry about three decimal digits: the server flies the same path.
    auto* present = spawn<Present>([](Present& p) { p.construct(D3DXVECTOR3(123.456f, -77.777f, 0), 123.45f, 1.2345f, 0.777f); });
    EXPECT_EQ(present->position, D3DXVECTOR3(f16(123.456f), f16(-77.777f), 0));
    EXPECT_EQ(present->heading, f16(1.2345f));
    EXPECT_EQ(present->scale.x, f16(0.777f));
    auto* rocket = spawn<RocketHoming>([](RocketHoming& r) { r.construct(123.45f); });
    EXPECT_EQ(rocket->_speed, f16(123.45f));
}

} // namespace
} // namespace test
