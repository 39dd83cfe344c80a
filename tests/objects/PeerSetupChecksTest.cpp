// The hit-area and motion set-up calls as a peer sends them: revolutions that are not
// finite fail the read, a radius can be tiny but not zero, and a swept hit test
// samples a bounded number of points whatever the circle's size and way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/Packet.h"
#include "game/objects/HitArea.h"
#include "game/objects/Mover.h"
#include "objects/ObjectsFixture.h"

namespace {

// The call written with `set` applied, then read back as a peer's: true when the read
// fails.
template <class Call, class Target>
bool readFails(Target* target, const std::function<void(Call&)>& set) {
    Packet packet;
    Call sent;
    sent.target = target;
    set(sent);
    sent.serialize(packet);
    packet.rewindToRead();
    Call received;
    received.serialize(packet);
    return packet.isFailed();
}

class PeerSetupChecksTest : public test::BodyRoleFixture {};

// The revolutions of a circular move travel as four raw bytes: any float can arrive.
TEST_F(PeerSetupChecksTest, RevolutionsThatAreNoFiniteNumberFailTheRead) {
    auto* mover = new CircularMover;
    role->registerObject(mover);
    owned.push_back(mover);
    const auto fails = [&](float v) {
        return readFails<CircularMover::SetupRpc>(mover, [v](auto& c) { c._revolutions = v; });
    };
    EXPECT_FALSE(fails(1.5f));
    EXPECT_FALSE(fails(-6.0f));
    EXPECT_TRUE(fails(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(fails(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(fails(-std::numeric_limits<float>::infinity()));
}

// A radius on the wire is a 16-bit float: at worst the smallest one (about 3e-5), which
// the sample cap below keeps workable.
TEST_F(PeerSetupChecksTest, TheSmallestRadiusTheWireCarriesIsAboveZero) {
    auto* area = new HitArea;
    role->registerObject(area);
    owned.push_back(area);
    Packet packet;
    HitArea::SetupRpc sent;
    sent.target = area;
    sent._radius = 1.0e-9f;
    sent.serialize(packet);
    packet.rewindToRead();
    HitArea::SetupRpc received;
    received.serialize(packet);
    ASSERT_FALSE(packet.isFailed());
    EXPECT_GT(received._radius, 0.0f);
    EXPECT_LT(received._radius, 1.0e-4f);
}

// A circle of radius 0.0001 moved 10240 units would take 51 million samples; at most
// 1024 are taken, one every 10 units of this way.
TEST(HitAreaSampleCapTest, ATinyCircleOnALongWaySamplesAtMostTheCap) {
    HitArea area;
    area.radius = 0.0001f;
    area.position = D3DXVECTOR3(0, 0, 0);
    area.previousPosition = D3DXVECTOR3(10.0f * HitArea::MAXSAMPLES, 0, 0);
    EXPECT_TRUE(area.sweptOverlapsPoint(D3DXVECTOR3(10, 0, 0), 0.5f));
    EXPECT_TRUE(area.sweptOverlapsPoint(D3DXVECTOR3(10230, 0, 0), 0.5f));
    EXPECT_FALSE(area.sweptOverlapsPoint(D3DXVECTOR3(5, 0, 0), 0.5f));

    HitArea other;
    other.radius = 0.4f;
    other.position = D3DXVECTOR3(15, 0, 0);
    other.previousPosition = other.position;
    EXPECT_FALSE(area.overlapsArea(&other));
    other.position = D3DXVECTOR3(20, 0, 0);
    EXPECT_TRUE(area.overlapsArea(&other));
}

TEST(HitAreaSampleCapTest, AWayThatIsNoNumberOverlapsNothing) {
    HitArea area;
    area.radius = 5;
    area.position = D3DXVECTOR3(0, 0, 0);
    area.previousPosition = D3DXVECTOR3(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    EXPECT_FALSE(area.sweptOverlapsPoint(D3DXVECTOR3(1000, 0, 0), 0));
}

} // namespace
