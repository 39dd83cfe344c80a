// The resource registry: lookups by name, soft misses, first names, fatal
// duplicates and misses, and that resources stay their owners' business.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Logger.h"
#include "engine/core/QelBase.h"
#include "engine/core/ResourceManager.h"
#include "support/TestRoot.h"

namespace {

// Registers objects under names and looks them up in both directions, comparing addresses to show
// that the registry hands back the same object it was given. Each test builds its own
// ResourceManager on the stack, so nothing registered in one test reaches another, and the manager
// is gone before the fixture's two objects are destroyed. Errors that end the process are checked
// through exit status and message.
class ResourceManagerTest : public ::testing::Test {
protected:
    test::TestRoot root;
    QelBase coin;
    QelBase flare;
};

TEST_F(ResourceManagerTest, FindsByNameAndNamesByResource) {
    ResourceManager resources;
    resources.addResource("coin", &coin);
    resources.addResource("flare:0", &flare);
    EXPECT_EQ(resources.find("coin"), &coin);
    EXPECT_EQ(resources.find("flare:0", true), &flare);
    EXPECT_EQ(resources.nameOf(&flare), "flare:0");
    EXPECT_EQ(resources.resourceCount, 2);
}

TEST_F(ResourceManagerTest, NamesAreExact) {
    ResourceManager resources;
    resources.addResource("coin", &coin);
    // The variants differ by case, by a trailing space, by a cut-off last letter and by being
    // empty. The false argument turns a miss into a null return; without it the first one would
    // end the process.
    for (const char* other : {"Coin", "coin ", "coi", ""}) EXPECT_EQ(resources.find(other, false), nullptr) << other;
}

TEST_F(ResourceManagerTest, SoftMissGivesNullSilently) {
    // The logger has to exist before the manager and outlive its scope, because the constructor
    // and the destructor each write a line checked below.
    root.root->logger = new Logger();
    {
        ResourceManager resources;
        EXPECT_EQ(resources.find("missing", false), nullptr);
    }
    delete root.root->logger;
    root.root->logger = nullptr;
    const std::string log = [&] {
        std::ifstream in(root.dir.file("TQZ.log"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    EXPECT_NE(log.find("ResourceManager::ResourceManager(): Starting..."), std::string::npos) << log;
    EXPECT_NE(log.find("ResourceManager::~ResourceManager(): Destroying 0 resources."), std::string::npos) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos) << log;
}

TEST_F(ResourceManagerTest, UnknownOrNullResourceHasTheEmptyName) {
    ResourceManager resources;
    resources.addResource("coin", &coin);
    EXPECT_EQ(resources.nameOf(&flare), "");
    EXPECT_EQ(resources.nameOf(nullptr), "");
}

TEST_F(ResourceManagerTest, OneResourceUnderTwoNamesKeepsTheFirstName) {
    ResourceManager resources;
    resources.addResource("flareBig", &flare);
    resources.addResource("flareBig:0", &flare);
    EXPECT_EQ(resources.find("flareBig"), &flare);
    EXPECT_EQ(resources.find("flareBig:0"), &flare);
    EXPECT_EQ(resources.nameOf(&flare), "flareBig");
    // The count is of names, not of distinct objects: one resource under two names gives 2.
    EXPECT_EQ(resources.resourceCount, 2);
}

TEST_F(ResourceManagerTest, MissingNameIsFatal) {
    ResourceManager resources;
    EXPECT_EXIT(resources.find("gfx/nothing"), ::testing::ExitedWithCode(255),
                "Could not find resource 'gfx/nothing'\\.(.|\n)*Function: ResourceManager::find\\(\\)");
}

TEST_F(ResourceManagerTest, SecondRegistrationOfANameIsFatalEvenForTheSameResource) {
    ResourceManager resources;
    resources.addResource("coin", &coin);
    EXPECT_EXIT(resources.addResource("coin", &coin), ::testing::ExitedWithCode(255), "map.find\\(key\\)==map.end\\(\\)");
    // EXPECT_EXIT runs its statement in a child process, so the registry here still holds just the
    // first "coin" when this second attempt starts.
    EXPECT_EXIT(resources.addResource("coin", &flare), ::testing::ExitedWithCode(255), "map.find\\(key\\)==map.end\\(\\)");
}

TEST_F(ResourceManagerTest, DestroyingTheManagerLeavesTheResourcesAlive) {
    QelBase* owned = new QelBase();
    {
        ResourceManager resources;
        resources.addResource("owned", owned);
    }
    // Still a live object with its links intact: the owner deletes it.
    EXPECT_EQ(owned->liveLink.owner, owned);
    EXPECT_TRUE(owned->bVisible);
    delete owned;
}

} // namespace
