// The GameObject base on its own: the damage-mask rule in its order, the default
// hooks, heading and direction, dormancy and state entries through their calls, and
// the fatal owner access.
#include <gtest/gtest.h>

#include <cmath>

#include "game/objects/GameObject.h"
#include "game/objects/HitArea.h"
#include "game/players/PlayerInfo.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "objects/ObjectsFixture.h"

namespace {

struct MaskCase {
    const char* name;
    uint32_t immune, resistant, vulnerable;
    int damageType;
    float areaScale;
    float damage; // of 100
};

// Resistance takes 15% off and vulnerability adds 25%, so both together give 100 x 0.85 x 1.25 =
// 106.25. One shared bit is enough for a mask to count: type 17 meets mask 16. The area scale
// multiplies first, as in 100 x 0.5 x 0.85 = 42.5, and a scale of 0 leaves nothing for
// vulnerability to raise.
const MaskCase kMaskCases[] = {
    {"no mask met", 2, 4, 8, 1, 1, 100},
    {"immune", 2, 0, 0, 2, 1, 0},
    {"resistant", 0, 4, 0, 4, 1, 85},
    {"vulnerable", 0, 0, 8, 8, 1, 125},
    {"resistant and vulnerable", 0, 4, 4, 4, 1, 106.25f},
    {"immune wins over vulnerable", 2, 0, 2, 2, 1, 0},
    {"any bit of the type", 0, 0, 16, 1 | 16, 1, 125},
    {"area scale first", 0, 4, 0, 4, 0.5f, 42.5f},
    {"immune area", 0, 0, 8, 8, 0, 0},
};

class DamageMaskTest : public test::BodyRoleFixture, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(DamageMaskTest, AreaScaleThenImmuneResistantVulnerable) {
    const MaskCase& c = GetParam();
    test::ProbeObject* enemy = makeProbe(0, 0);
    enemy->immuneDamageMask = c.immune;
    enemy->resistantDamageMask = c.resistant;
    enemy->vulnerableDamageMask = c.vulnerable;
    auto* area = static_cast<HitArea*>(enemy->hitAreas.firstChild);
    area->damageScale = c.areaScale;
    EXPECT_FLOAT_EQ(enemy->scaleDamage(100, c.damageType, area), c.damage);
}

// gtest accepts only letters, digits and underscores in a parameter name, so "no mask met" becomes
// no_mask_met. Names must stay distinct after the replacement.
INSTANTIATE_TEST_SUITE_P(Cases, DamageMaskTest, ::testing::ValuesIn(kMaskCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

class GameObjectTest : public test::BodyRoleFixture {};

TEST_F(GameObjectTest, DefaultsHitAndHeading) {
    test::ProbeObject* o = makeProbe(0, 0);
    EXPECT_EQ(o->direction, D3DXVECTOR3(0, 0, 0)) << "zero until the first setHeading";
    // The qualified call skips any override in ProbeObject and reaches the base hook, which
    // returns 0 even for 1000.
    EXPECT_EQ(o->GameObject::hit(o, 1000, 1, {0, 0, 0}, nullptr), 0);

    o->setHeading(3.14159265f / 2);
    EXPECT_NEAR(o->direction.x, 0, 1e-6f);
    EXPECT_NEAR(o->direction.y, 1, 1e-6f);
    EXPECT_EQ(o->rotation.z, 0) << "the heading does not turn the sprite";
}

TEST_F(GameObjectTest, DormancyGoesThroughSetDormantLocal) {
    struct Group : test::ProbeObject {
        // setDormant has to arrive here through the virtual call; the count would stay 0 if it set
        // the flag directly.
        void setDormantLocal(bool b) override {
            GameObject::setDormantLocal(b);
            ++calls;
        }
        int calls = 0;
    };
    auto* group = new Group;
    role->registerObject(group);
    owned.push_back(group);
    group->setDormant(true);
    EXPECT_TRUE(group->bDormant);
    EXPECT_EQ(group->calls, 1);
}

TEST_F(GameObjectTest, StateChangeRunsTheEntryOnceAndRecordsTheState) {
    test::ProbeObject* o = makeProbe(0, 0);
    // No tick runs between these calls and the checks, so both entries must happen inside setState
    // itself.
    o->setState(2, 0);
    o->setState(5, -1); // not positive: at once
    EXPECT_EQ(o->entered, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(o->stateBase.state, 5);
}

TEST_F(GameObjectTest, AreasDieWithTheirHolderAndTheirLinksEmpty) {
    test::ProbeObject* o = makeProbe(0, 0);
    QelBase list;
    o->registerHitAreas(&list);
    ASSERT_EQ(list.count(), 2u);
    auto* first = static_cast<HitAreaLink*>(list.firstChild);
    EXPECT_EQ(first->getArea(), o->hitAreas.firstChild);
    // The probe is the newest entry in owned; it is taken out because the test deletes it itself,
    // and the fixture must not do so again.
    owned.pop_back();
    THEROLE = nullptr; // dying as a plain object, as a role's tree does
    delete o;
    THEROLE = role;
    // The links outlive the areas and stay in the list, so code that walks it has to check getArea
    // for null.
    for (BasicLink* link = list.firstChild; link; link = link->next)
        EXPECT_EQ(static_cast<HitAreaLink*>(link)->getArea(), nullptr);
}

TEST_F(GameObjectTest, OwnerLinkClearsWhenThePlayerRecordDies) {
    test::ProbeObject* o = makeProbe(0, 0);
    auto* info = new PlayerInfo;
    role->registerObject(info);
    o->setOwner(info);
    EXPECT_EQ(o->getOwner(), info);
    THEROLE = nullptr;
    delete info;
    THEROLE = role;
    // getOwner would end the process here, since a cleared link counts as having no owner.
    EXPECT_EQ(o->getOwnerOrNull(), nullptr);
}

TEST_F(GameObjectTest, ChildrenDrawBeneathOrAboveTheObject) {
    // A child that notes how many drawables were considered before it.
    struct Child : QelBase {
        void render() override { before = theQel->renderablesConsidered; }
        // Stays -1 if the child is never drawn, which matches neither expected value.
        int32_t before = -1;
    };
    test::ProbeObject* o = makeProbe(0, 0);
    o->bSkipVisibility = true;
    auto* child = new Child;
    o->append(child);
    for (bool first : {true, false}) {
        o->bRenderChildrenFirst = first;
        // Reset for each pass. The probe adds one when it is drawn, so the child reads 0 if it
        // goes first and 1 if it goes after.
        theQel->renderablesConsidered = 0;
        o->render();
        EXPECT_EQ(child->before, first ? 0 : 1) << first;
    }
}

TEST_F(GameObjectTest, OnScreenIsNotRecomputedForAHiddenObject) {
    test::ProbeObject* o = makeProbe(5000, 5000);
    o->bHidden = true;
    // Set by hand against the true answer: at (5000, 5000) the probe is off screen, so only a flag
    // left alone can give true.
    o->bVisible = true;
    EXPECT_TRUE(o->isOnScreen()) << "the flag as it was last computed";
    o->bHidden = false;
    EXPECT_FALSE(o->isOnScreen());
}

TEST_F(GameObjectTest, OwnerIsRequiredByGetOwner) {
    test::ProbeObject* o = makeProbe(0, 0);
    EXPECT_EQ(o->getOwnerOrNull(), nullptr);
    // EXPECT_EXIT runs the call in a child process and matches the text against its error output,
    // so the exit does not end the test run.
    EXPECT_EXIT(o->getOwner(), ::testing::ExitedWithCode(255), "owner2!=NULL");
}

// With a game in progress: the role's root holds the game controller.
class GameObjectInGameTest : public test::BodyRoleFixture {
protected:
    GameObjectInGameTest() {
        gameRoot = new MyRootObject;
        gameRoot->gameController = new GameController;
        role->root = gameRoot;
    }
    // Runs before the base fixture's destructor. The root is unhooked from the role first, then
    // the controller goes and its pointer is cleared before the root is deleted.
    ~GameObjectInGameTest() override {
        role->root = nullptr;
        delete gameRoot->gameController;
        gameRoot->gameController = nullptr;
        delete gameRoot;
    }
    MyRootObject* gameRoot;
};

TEST_F(GameObjectInGameTest, PointsAreTimesOneThreeOrNineByDifficulty) {
    test::ProbeObject* o = makeProbe(0, 0);
    o->basePoints = 150;
    const int expected[] = {150, 450, 1350};
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        GC->difficulty = difficulty;
        EXPECT_EQ(o->calcPoints(), expected[difficulty]) << difficulty;
    }
    // One past each end of the range 0 to 2 must be fatal.
    GC->difficulty = 3;
    EXPECT_EXIT(o->calcPoints(), ::testing::ExitedWithCode(255), "GC->difficulty<=2");
    GC->difficulty = -1;
    EXPECT_EXIT(o->calcPoints(), ::testing::ExitedWithCode(255), "GC->difficulty>=0");
}

TEST_F(GameObjectInGameTest, ScanWalksTheGamesEnemyAreaList) {
    test::ProbeObject* ship = makeProbe(0, 0);
    test::ProbeObject* enemy = makeProbe(0, 15); // each area over one of the ship's
    // Stands exactly on the ship, so its areas would be hit too if the scan read playerAreas.
    test::ProbeObject* friendly = makeProbe(0, 0);
    enemy->registerHitAreas(&GC->enemyAreas);
    friendly->registerHitAreas(&GC->playerAreas);
    ship->checkAreaCollisions();
    // A distance of 15 is less than the two radii, 10 + 10, while areas on opposite sides are over
    // 40 apart. Each ship area therefore meets exactly one enemy area.
    ASSERT_EQ(ship->hits.size(), 2u);
    EXPECT_EQ(ship->hits[0].other, enemy->hitAreas.firstChild);
    EXPECT_EQ(ship->hits[1].other, enemy->hitAreas.lastChild);
}

} // namespace
