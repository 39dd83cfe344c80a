// The egg ship's server flies each egg from the start values its clients receive:
// position and heading rounded to 16-bit floats, as the construct call carries them.
#include "enemies/OtherEnemiesFixture.h"
#include "engine/core/Packet.h"
#include "game/enemies/EggShip.h"

namespace test {
namespace {

class EggShipWireTest : public OtherEnemiesBench, public ::testing::WithParamInterface<std::pair<D3DXVECTOR3, float>> {};

TEST_P(EggShipWireTest, EachEggStartsFromTheValuesItsClientsReceive) {
    const auto [at, heading] = GetParam();
    EggShip* s = spawn<EggShip>([](EggShip& e) { e.construct(); });
    s->motionSequencer->setRelOutput(at, heading, 0);
    run(s, 3.5);
    const std::vector<Egg*> eggs = inLayer<Egg>(gc->enemyShotLayer);
    ASSERT_FALSE(eggs.empty());
    const float h = s->motionSequencer->absOutputHeading;
    const D3DXVECTOR3 back = s->position + D3DXVECTOR3(std::cos(h), std::sin(h), 0) * -30.0f;
    for (Egg* egg : eggs) {
        EXPECT_EQ(egg->position.x, quantizeFloat16(egg->position.x));
        EXPECT_EQ(egg->position.y, quantizeFloat16(egg->position.y));
        EXPECT_EQ(egg->heading, quantizeFloat16(egg->heading));
        EXPECT_EQ(egg->velocity.x, std::cos(egg->heading) * 200.0f);
        // Still where the ship lays them, within the rounding.
        EXPECT_NEAR(egg->position.x, back.x, 0.125f);
        EXPECT_NEAR(egg->position.y, back.y, 0.125f);
        EXPECT_NEAR(egg->heading, h + kPi, 0.004f);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, EggShipWireTest,
                         ::testing::Values(std::pair{D3DXVECTOR3(50.3f, 20.7f, 0), 1.0f},
                                           std::pair{D3DXVECTOR3(-123.45f, -201.9f, 0), 2.3f},
                                           std::pair{D3DXVECTOR3(301.1f, 99.99f, 0), -0.77f}));

} // namespace
} // namespace test
