// The collision circles: the point, swept point, swept circle, cone and beam tests as
// tables of cases, the areas following their holder's transform, and the ship-side
// scan that skips inactive areas, dormant holders and links whose area died.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Packet.h"

#include "game/objects/GameObject.h"
#include "game/objects/HitArea.h"
#include "objects/ObjectsFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

// An area at `at` that was at `from` at the previous update.
std::unique_ptr<HitArea> areaAt(D3DXVECTOR3 at, float radius, D3DXVECTOR3 from) {
    auto area = std::make_unique<HitArea>();
    area->position = at;
    area->previousPosition = from;
    area->radius = radius;
    return area;
}
std::unique_ptr<HitArea> areaAt(D3DXVECTOR3 at, float radius) { return areaAt(at, radius, at); }

struct PointCase {
    const char* name;
    D3DXVECTOR3 at, from;
    float radius;
    D3DXVECTOR3 point;
    float extra;
    bool overlaps;      // overlapsPoint
    bool sweptOverlaps; // sweptOverlapsPoint
};

const PointCase kPointCases[] = {
    {"touching circles do not overlap", {0, 0, 0}, {0, 0, 0}, 10, {20, 0, 0}, 10, false, false},
    {"just inside", {0, 0, 0}, {0, 0, 0}, 10, {19.99f, 0, 0}, 10, true, true},
    {"apart", {0, 0, 0}, {0, 0, 0}, 10, {0, 30, 0}, 10, false, false},
    {"depth counts", {0, 0, 0}, {0, 0, 0}, 10, {0, 0, 15}, 0, false, false},
    {"zero radius: only extra", {0, 0, 0}, {0, 0, 0}, 0, {3, 0, 0}, 4, true, false},
    // Moved 100 with radius 5: 11 samples at 0, 100/11, ... 1000/11 (10 samples would
    // stop at 90 and miss 95); the previous position itself is not sampled.
    {"sample between 90 and 100", {0, 0, 0}, {100, 0, 0}, 5, {95, 0, 0}, 0, false, true},
    {"previous position not sampled", {0, 0, 0}, {100, 0, 0}, 5, {104.9f, 0, 0}, 0, false, false},
    {"current position sampled", {0, 0, 0}, {100, 0, 0}, 5, {-4.9f, 0, 0}, 0, true, true},
    // Moved 9.9, less than its diameter: one test at the current position.
    {"short move tested once", {0, 0, 0}, {9.9f, 0, 0}, 5, {8, 0, 0}, 0, false, false},
    {"zero radius never sweeps", {0, 0, 0}, {100, 0, 0}, 0, {50, 0, 0}, 4, false, false},
};

class HitAreaPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(HitAreaPointTest, PointAndSweptPoint) {
    const PointCase& c = GetParam();
    auto area = areaAt(c.at, c.radius, c.from);
    EXPECT_EQ(area->overlapsPoint(c.point, c.extra), c.overlaps);
    EXPECT_EQ(area->sweptOverlapsPoint(c.point, c.extra), c.sweptOverlaps);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitAreaPointTest, ::testing::ValuesIn(kPointCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(HitAreaTest, OverlapsAreaSamplesOnlyTheCallersWay) {
    // Radius 10 each: 20 apart touch, 19.99 apart overlap.
    EXPECT_FALSE(areaAt({0, 0, 0}, 10)->overlapsArea(areaAt({20, 0, 0}, 10).get()));
    EXPECT_TRUE(areaAt({0, 0, 0}, 10)->overlapsArea(areaAt({19.99f, 0, 0}, 10).get()));

    // A ship area that passed through an enemy area since its last update is found...
    auto still = areaAt({0, 0, 0}, 5);
    auto fast = areaAt({100, 0, 0}, 5, {-100, 0, 0});
    EXPECT_TRUE(fast->overlapsArea(still.get()));
    // ...but an enemy area that moved through a still ship area is not.
    EXPECT_FALSE(still->overlapsArea(fast.get()));
}

struct ConeCase {
    const char* name;
    D3DXVECTOR3 at, from;
    float radius;
    bool bSweep;
    bool inside;
};

// Origin (0, 0), axis along +x, cone angle pi/3: the half-width at 100 is
// 100 x sin(pi/6) = 50, not 100 x tan(pi/6) = 57.7.
const ConeCase kConeCases[] = {
    {"on the axis", {100, 0, 0}, {100, 0, 0}, 0, false, true},
    {"within the sine", {100, 49, 0}, {100, 49, 0}, 0, false, true},
    {"beyond the sine within the tangent", {100, 55, 0}, {100, 55, 0}, 0, false, false},
    {"radius reaches in", {100, 55, 0}, {100, 55, 0}, 6, false, true},
    {"behind the origin", {-10, 0, 0}, {-10, 0, 0}, 0, true, false},
    {"crossed the axis, swept", {100, 60, 0}, {100, -60, 0}, 0, true, true},
    {"crossed the axis, not swept", {100, 60, 0}, {100, -60, 0}, 0, false, false},
    {"crossed from behind the origin", {100, 60, 0}, {-10, -60, 0}, 0, true, false},
    {"same side, swept", {100, 60, 0}, {100, 70, 0}, 0, true, false},
};

class HitAreaConeTest : public ::testing::TestWithParam<ConeCase> {};

TEST_P(HitAreaConeTest, Cone) {
    const ConeCase& c = GetParam();
    auto area = areaAt(c.at, c.radius, c.from);
    EXPECT_EQ(area->isInsideCone({0, 0, 0}, 0, kPi / 3, c.bSweep), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitAreaConeTest, ::testing::ValuesIn(kConeCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

struct BeamCase {
    const char* name;
    D3DXVECTOR3 at;
    float radius;
    D3DXVECTOR3 origin;
    float angle, length, width;
    bool hits;
    float distance, bounce; // when it hits
};

const BeamCase kBeamCases[] = {
    {"centred hit", {50, 0, 0}, 10, {0, 0, 0}, 0, 100, 1, true, 40, kPi},
    {"grazing from the left", {50, 10, 0}, 10, {0, 0, 0}, 0, 100, 1, true, 50, kPi + kPi / 2},
    {"grazing from the right", {50, -10, 0}, 10, {0, 0, 0}, 0, 100, 1, true, 50, kPi - kPi / 2},
    // (cos and sin of the single-precision quarter turn put 11 itself a hair inside.)
    {"beside the beam", {50, 11.01f, 0}, 10, {0, 0, 0}, 0, 100, 1, false, 0, 0},
    {"beyond its length", {111, 0, 0}, 10, {0, 0, 0}, 0, 100, 1, false, 0, 0},
    {"behind its origin", {-11, 0, 0}, 10, {0, 0, 0}, 0, 100, 1, false, 0, 0},
    // (-3, -4) from the origin: thrown back along the line from the centre to it.
    {"origin inside the circle", {0, 0, 0}, 10, {3, 4, 0}, 0, 100, 1, true, 0, std::atan2(-4.0f, -3.0f) + kPi},
    {"turned beam", {0, 50, 0}, 10, {0, 0, 0}, kPi / 2, 100, 1, true, 40, kPi / 2 + kPi},
};

class HitAreaBeamTest : public ::testing::TestWithParam<BeamCase> {};

TEST_P(HitAreaBeamTest, Beam) {
    const BeamCase& c = GetParam();
    auto area = areaAt(c.at, c.radius);
    float distance = -1, bounce = -1;
    ASSERT_EQ(area->intersectsBeam(c.origin, c.angle, c.length, c.width, &distance, &bounce), c.hits);
    EXPECT_EQ(area->intersectsBeam(c.origin, c.angle, c.length, c.width), c.hits);
    if (!c.hits) return;
    EXPECT_NEAR(distance, c.distance, 1e-3f);
    EXPECT_NEAR(bounce, c.bounce, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitAreaBeamTest, ::testing::ValuesIn(kBeamCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(HitAreaTest, BeamLengthIsCheckedAgainOnlyWithADistanceOutput) {
    // Along 105 is within radius + length, but the surface point lies at
    // 95 + 10 x 0.81 = 103.1, past the beam's end.
    auto area = areaAt({105, 9, 0}, 10);
    float distance = 0;
    EXPECT_FALSE(area->intersectsBeam({0, 0, 0}, 0, 100, 1, &distance));
    EXPECT_TRUE(area->intersectsBeam({0, 0, 0}, 0, 100, 1));
}

// The holder's transform moves, turns, scales and mirrors its areas.
class HitAreaHolderTest : public test::BodyRoleFixture {};

TEST_F(HitAreaHolderTest, AreasFollowTheHoldersTransform) {
    test::ProbeObject* probe = makeProbe(100, 50);
    auto* left = static_cast<HitArea*>(probe->hitAreas.firstChild);
    auto* right = static_cast<HitArea*>(probe->hitAreas.lastChild);
    EXPECT_EQ(left->position, D3DXVECTOR3(80, 50, 0));
    EXPECT_EQ(right->position, D3DXVECTOR3(120, 50, 0));

    const struct {
        D3DXVECTOR3 scale;
        float roll;
        D3DXVECTOR3 right;
    } cases[] = {
        {{2, 2, 1}, 0, {140, 50, 0}},
        {{-1, 1, 1}, 0, {80, 50, 0}},
        {{1, 1, 1}, kPi / 2, {100, 70, 0}},
    };
    for (const auto& c : cases) {
        const D3DXVECTOR3 before = right->position;
        const D3DXVECTOR3 rotation(0, 0, c.roll);
        probe->set(nullptr, nullptr, &rotation, &c.scale);
        EXPECT_NEAR(right->position.x, c.right.x, 1e-3f);
        EXPECT_NEAR(right->position.y, c.right.y, 1e-3f);
        EXPECT_EQ(right->previousPosition, before);
    }
}

TEST_F(HitAreaHolderTest, ScanSkipsInactiveDormantAndDeadAreasAndReportsTheFirstPerArea) {
    test::ProbeObject* ship = makeProbe(0, 0);
    auto* shipLeft = static_cast<HitArea*>(ship->hitAreas.firstChild);
    auto* shipRight = static_cast<HitArea*>(ship->hitAreas.lastChild);

    // Enemies whose left area (at x - 20) sits on the ship's right area (at 20).
    test::ProbeObject* inactive = makeProbe(45, 0);
    test::ProbeObject* dormant = makeProbe(45, 0);
    test::ProbeObject* dead = makeProbe(45, 0);
    test::ProbeObject* first = makeProbe(45, 0);
    test::ProbeObject* second = makeProbe(45, 0);
    static_cast<HitArea*>(inactive->hitAreas.firstChild)->setActive(false);
    dormant->setDormant(true);

    QelBase list;
    for (test::ProbeObject* enemy : {inactive, dormant, dead, first, second}) enemy->registerHitAreas(&list);
    EXPECT_EQ(list.count(), 10u);
    auto* gone = static_cast<HitArea*>(dead->hitAreas.firstChild);
    role->unregisterObject(gone);
    delete gone; // its link empties itself
    EXPECT_EQ(list.count(), 10u);

    ship->checkAreaCollisions(&list);
    ASSERT_EQ(ship->hits.size(), 1u);
    EXPECT_EQ(ship->hits[0].mine, shipRight);
    EXPECT_EQ(ship->hits[0].other, first->hitAreas.firstChild);

    // An inactive area of the scanning object reports nothing.
    shipRight->setActive(false);
    ship->hits.clear();
    ship->checkAreaCollisions(&list);
    EXPECT_TRUE(ship->hits.empty());
    (void)shipLeft;
}

TEST_F(HitAreaHolderTest, ReplicationCarriesTheFieldsAndRefusesUnusableCircles) {
    test::ProbeObject* probe = makeProbe(100, 50);
    auto* sent = static_cast<HitArea*>(probe->hitAreas.lastChild);
    sent->bPrimary = true;
    sent->damageScale = 0.3f;
    const struct {
        float radius, damageScale;
        bool accepted;
    } cases[] = {{10, 0.3f, true}, {10, NAN, false}};
    for (const auto& c : cases) {
        sent->radius = c.radius;
        sent->damageScale = c.damageScale;
        Packet packet;
        sent->netReplicate(packet);
        packet.rewindToRead();
        // In its holder's list, as the holder's copy links it before the area's own.
        HitArea received;
        probe->hitAreas.append(&received);
        received.netReplicate(packet);
        probe->hitAreas.remove(&received);
        EXPECT_EQ(!packet.isFailed(), c.accepted) << c.radius << " " << c.damageScale;
        if (!c.accepted) continue;
        EXPECT_EQ(received.holder, probe);
        EXPECT_TRUE(received.bPrimary);
        EXPECT_TRUE(received.bActive);
        EXPECT_EQ(received.damageScale, 0.3f) << "sent as its raw bytes";
        EXPECT_EQ(received.relativePos, D3DXVECTOR3(20, 0, 0));
        EXPECT_EQ(received.position, D3DXVECTOR3(120, 50, 0));
        EXPECT_EQ(received.previousPosition, received.position);
    }
}

TEST_F(HitAreaHolderTest, DebugColourFollowsTheFlagsLastOneWins) {
    test::ProbeObject* probe = makeProbe(0, 0);
    auto* area = static_cast<HitArea*>(probe->hitAreas.firstChild);
    EXPECT_EQ(area->debugColor(0), 0xFF40FF00u);
    area->bPrimary = true;
    EXPECT_EQ(area->debugColor(0), 0xFFFFFF00u);
    area->damageScale = 0;
    EXPECT_EQ(area->debugColor(0), 0xFFFF0000u);
    EXPECT_EQ(area->debugColor(1), 0xFFFFFF00u);
    area->bActive = false;
    EXPECT_EQ(area->debugColor(1), 0xFF800000u);
    probe->bDormant = true;
    EXPECT_EQ(area->debugColor(1), 0xFF000000u);
}

TEST_F(HitAreaHolderTest, HitPassesTheAreaToItsHolder) {
    struct Target : test::ProbeObject {
        int hit(GameObject* from, int amount, int type, const D3DXVECTOR3&, HitArea* area) override {
            lastFrom = from;
            lastArea = area;
            return amount * 2 + type;
        }
        GameObject* lastFrom = nullptr;
        HitArea* lastArea = nullptr;
    };
    auto* target = new Target;
    role->registerObject(target);
    target->construct(0, 0, 0);
    owned.push_back(target);
    auto* area = static_cast<HitArea*>(target->hitAreas.lastChild);
    EXPECT_EQ(area->hit(target, 5, 1, {0, 0, 0}), 11);
    EXPECT_EQ(target->lastArea, area);
    EXPECT_EQ(target->lastFrom, target);
}

} // namespace
