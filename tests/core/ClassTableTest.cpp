// The process-wide class table: every record, id and index against the golden list,
// which peers and saved games depend on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/ClassTable.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/Util.h"

namespace {

// Tests the class table from two sides. The process-wide manager is compared line by line with a
// text file, then its array, linked list and lookups are checked against one another and its
// parent links are walked. A second, local manager is filled by registerClassTable so that a
// duplicate can be provoked without marking the shared one bad. Calls that end the program run in
// death tests, in a child process, so what they bind does not reach the other tests.
constexpr size_t kClassCount = 374;
// The class count must stay strictly below this; 374 classes leave 650 to spare.
constexpr size_t kRpcCount = 1024; // per-class counters of a network role

RuntimeClassManager* classes() { return RuntimeClassManager::getInstance(); }

RuntimeClass* byClassName(const char* className) {
    // EXPECT records a miss and lets null through, because the ASSERT macros can only be used in
    // functions that return void.
    RuntimeClass* c = classes()->findByClassName(className);
    EXPECT_NE(c, nullptr) << className;
    return c;
}

// A root class needs a visible word here: the golden test reads five fields split at blanks, and
// an empty parent field would fail to parse.
std::string parentName(const RuntimeClass* c) { return c->parent ? c->parent->className : "none"; }

TEST(ClassTableTest, MatchesGoldenList) {
    const auto path = std::filesystem::path(QEL_TESTS_DIR) / "core" / "golden" / "class_table.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;

    const auto& array = classes()->classArray;
    std::string line;
    size_t count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int32_t index = -1;
        std::string id, name, className, parent;
        ASSERT_TRUE(fields >> index >> id >> name >> className >> parent) << line;
        // The file must list the indices from 0 without gaps. A negative index becomes a huge
        // size_t and so fails here too.
        ASSERT_EQ(static_cast<size_t>(index), count) << line;
        // Checked before array[count] is read, since a file longer than the table would run past
        // its end.
        ASSERT_LT(count, array.size()) << line;
        const RuntimeClass* c = array[count];
        EXPECT_EQ(c->index, index) << line;
        // Compared as text, so the file needs eight lower-case digits: 0x00016765 is written
        // 00016765.
        EXPECT_EQ(format("%08x", c->id), id) << line;
        EXPECT_EQ(c->name, name) << line;
        EXPECT_EQ(c->className, className) << line;
        EXPECT_EQ(parentName(c), parent) << line;
        ++count;
    }
    // The loop only sees classes that have a line. These two checks catch a file cut short and a
    // table with more classes than the file.
    EXPECT_EQ(count, kClassCount);
    EXPECT_EQ(array.size(), count);
}

TEST(ClassTableTest, ArrayIsCompleteAndSound) {
    RuntimeClassManager* m = classes();
    EXPECT_FALSE(m->bBadClasses);
    ASSERT_EQ(m->classArray.size(), kClassCount);
    EXPECT_LT(m->classArray.size(), kRpcCount);

    size_t listed = 0;
    // Counts through the linked list as well, so a record that is linked but missing from the
    // array shows up as a different total.
    for (const RuntimeClass* c = m->head; c; c = c->next) ++listed;
    EXPECT_EQ(listed, kClassCount);

    size_t engineNamed = 0;
    for (size_t i = 0; i < m->classArray.size(); ++i) {
        const RuntimeClass* c = m->classArray[i];
        EXPECT_EQ(c->index, static_cast<int32_t>(i));
        EXPECT_EQ(m->findByIndex(c->index), c);
        // If two records shared an id or a name, the lookup could return just one of them, and the
        // other would fail here.
        EXPECT_EQ(m->findById(c->id), c) << c->name;
        EXPECT_EQ(m->findByName(c->name), c);
        // A leading underscore marks a name made from the id: id 0x0012ab34 gives "_0012ab34". Any
        // other name must equal the class name and hash to the id.
        if (c->name[0] == '_') {
            EXPECT_EQ(c->name, format("_%08x", c->id)) << c->className;
        } else {
            ++engineNamed;
            EXPECT_EQ(c->name, c->className);
            EXPECT_EQ(c->id, stringHash(c->name)) << c->name;
        }
    }
    // 50 engine classes, of which 9 remote calls and the replicated root go by id.
    EXPECT_EQ(engineNamed, 40u);
}

TEST(ClassTableTest, EngineIdsFollowTheNameHash) {
    struct Case {
        const char* name;
        uint32_t id;
    };
    // These ids are literals, so the check does not rest on stringHash, which the array test calls
    // for its expected value.
    for (const Case& k : {Case{"ContextManager", 0xB4734C80u}, Case{"BasicLink", 0x1D88B430u},
                          Case{"RPC", 0x00016765u}}) {
        RuntimeClass* c = classes()->findByName(k.name);
        ASSERT_NE(c, nullptr) << k.name;
        EXPECT_EQ(c->id, k.id) << k.name;
    }
}

struct AncestryCase {
    const char* className;
    const char* baseClassName;
    // Expected result of className->isA(baseClassName). Order matters: ContextManager is a
    // Context, but not the reverse.
    bool isA;
};

class ClassTableAncestryTest : public ::testing::TestWithParam<AncestryCase> {};

TEST_P(ClassTableAncestryTest, ClassTestWalksTheParents) {
    RuntimeClass* c = byClassName(GetParam().className);
    RuntimeClass* base = byClassName(GetParam().baseClassName);
    // Both lookups come first, so two wrong names are both reported before the test stops.
    ASSERT_TRUE(c && base);
    EXPECT_EQ(c->isA(base), GetParam().isA) << GetParam().className << " / " << GetParam().baseClassName;
}

// BulletLaser2 is tried against ancestors at several depths. The false rows cover a swapped pair,
// unrelated classes, and Qel against QelBase, where only the names are alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassTableAncestryTest,
    ::testing::Values(AncestryCase{"ContextManager", "Context", true},
                      AncestryCase{"BulletLaser2", "BulletLaser", true},
                      AncestryCase{"BulletLaser2", "BulletPersistent", true},
                      AncestryCase{"BulletLaser2", "Bullet", true},
                      AncestryCase{"BulletLaser2", "GameObject", true},
                      AncestryCase{"BulletLaser2", "Renderable", true},
                      AncestryCase{"BulletLaser2", "QelBase", true},
                      AncestryCase{"BulletLaser2", "BasicLink", true},
                      // Screens derived from Context, directly or through another screen.
                      AncestryCase{"GameController", "Context", true},
                      AncestryCase{"ContextSpace", "Context", true},
                      AncestryCase{"ContextPause", "Context", true},
                      AncestryCase{"OverlayStack", "Context", true},
                      AncestryCase{"MyRootObject", "NetRootObject", true},
                      AncestryCase{"Context", "ContextManager", false},
                      AncestryCase{"GameObject", "Context", false},
                      AncestryCase{"QelBase::AddChildRpc", "RPC", true},
                      AncestryCase{"Asteroid::ConstructRpc", "QelBase", false},
                      AncestryCase{"Qel", "QelBase", false}));

TEST(ClassTableTest, RootClassesHaveNoParent) {
    for (const char* name : {"BasicLink", "RPC", "Qel", "Logger", "QelNetwork", "ResourceManager"}) {
        RuntimeClass* c = byClassName(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->parent, nullptr) << name;
    }
}

TEST(ClassTableTest, NoFactoryWhereTheTableHasNone) {
    for (const RuntimeClass* c : classes()->classArray) {
        // The rule runs one way: a bound factory needs wantsFactory, but a class that wants one
        // may still be unbound here.
        if (c->factory) {
            EXPECT_TRUE(c->wantsFactory) << c->className << " binds a factory";
        }
    }
    // Fixed samples of both values, because the loop alone would accept a table with the flag set
    // everywhere.
    EXPECT_TRUE(byClassName("GameObject")->wantsFactory);
    EXPECT_TRUE(byClassName("QelBase::SetStateRpc")->wantsFactory);
    EXPECT_FALSE(byClassName("ContextManager")->wantsFactory);
    EXPECT_FALSE(byClassName("Sound")->wantsFactory);
}

TEST(ClassTableTest, SecondRecordOfATableNameIsCaught) {
    RuntimeClassManager local;
    registerClassTable(local);
    local.buildClassArray();
    EXPECT_FALSE(local.bBadClasses);
    EXPECT_EQ(local.classArray.size(), kClassCount);

    // Repeats the id and name of a class already in the table. The array is built again because
    // the flag is read after a build that has seen both records.
    RuntimeClass extra(local, stringHash("Sound"), "Sound", nullptr, nullptr);
    local.buildClassArray();
    EXPECT_TRUE(local.bBadClasses);
}

// Two functions of one type, so that the second binding below differs from the first by its
// address.
void* nothing() { return nullptr; }
void* somethingElse() { return nullptr; }

TEST(ClassTableDeathTest, UnknownClassIsFatal) {
    EXPECT_EXIT(qelClassRecord("NoSuchClass"), ::testing::ExitedWithCode(255), "NoSuchClass");
    EXPECT_EXIT(qelBindFactory("Asteroid::NoSuchRpc", &nothing), ::testing::ExitedWithCode(255),
                "Asteroid::NoSuchRpc");
}

TEST(ClassTableDeathTest, SecondFactoryForARowIsFatal) {
    // Both bindings sit in one statement and so run in the same child process, where the second
    // can meet the first.
    EXPECT_EXIT(
        {
            qelBindFactory("BossUfo4", &nothing);
            qelBindFactory("BossUfo4", &somethingElse);
        },
        ::testing::ExitedWithCode(255), "BossUfo4");
}

} // namespace
