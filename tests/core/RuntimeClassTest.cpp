// Class records and the class array, on private managers so that the process-wide
// table stays untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RuntimeClass.h"

namespace {

// Builds class records that link themselves into a manager when constructed, then checks the index
// numbering, lookups, parent walks and factories that rest on those links. LocalClasses pairs a
// private manager with the records registered in it, and its member order matters: the records are
// destroyed before the manager they refer to. The usual sequence is to add the records, call
// buildClassArray once, and then look classes up by index. Parent tests and creation work without
// the array.
struct LocalClasses {
    RuntimeClassManager manager;
    std::vector<std::unique_ptr<RuntimeClass>> records;

    // Each record lives in its own allocation, so the returned pointer and the manager's links
    // stay valid when the vector grows. The null last argument means the record has no factory.
    RuntimeClass* add(const std::string& name, RuntimeClass* parent = nullptr, uint32_t id = 0) {
        records.push_back(std::make_unique<RuntimeClass>(manager, id, name.c_str(), parent, nullptr));
        return records.back().get();
    }
    int32_t indexOf(const std::string& name) const {
        RuntimeClass* c = manager.findByName(name);
        // A missing name gives -2, which cannot be confused with the -1 that a registered record
        // carries until the array is built.
        return c ? c->index : -2;
    }
};

TEST(RuntimeClassTest, RegistrationLinksNewestFirstAndSelfParentIsRoot) {
    RuntimeClassManager manager;
    RuntimeClass root(manager, 7, "Root", &root, nullptr);
    // The root above names itself as parent and must end up with none, or a walk up the parents
    // from Child would not end.
    RuntimeClass child(manager, 8, "Child", &root, nullptr);

    EXPECT_EQ(root.parent, nullptr);
    EXPECT_EQ(child.parent, &root);
    EXPECT_EQ(manager.head, &child);
    EXPECT_EQ(child.next, &root);
    EXPECT_EQ(root.next, nullptr);
    EXPECT_EQ(root.index, -1);
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(root.id, 7u);
    EXPECT_TRUE(manager.classArray.empty());
}

TEST(RuntimeClassTest, IndicesDoNotDependOnRegistrationOrder) {
    // next_permutation visits all 3! = 6 orders only when it starts from the sorted one.
    std::vector<std::string> names = {"BasicLink", "Camera", "Context"};
    std::sort(names.begin(), names.end());
    do {
        LocalClasses local;
        for (const std::string& n : names) local.add(n);
        local.manager.buildClassArray();
        SCOPED_TRACE(names[0] + "," + names[1] + "," + names[2]);
        EXPECT_EQ(local.indexOf("BasicLink"), 0);
        EXPECT_EQ(local.indexOf("Camera"), 1);
        EXPECT_EQ(local.indexOf("Context"), 2);
        EXPECT_FALSE(local.manager.bBadClasses);
        ASSERT_EQ(local.manager.classArray.size(), 3u);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(local.manager.classArray[i]->index, i);

        // A second build numbers the same way.
        local.manager.buildClassArray();
        // The second build must replace the array, not append to it, which would give 6 entries.
        EXPECT_EQ(local.manager.classArray.size(), 3u);
        EXPECT_EQ(local.indexOf("Camera"), 1);
    } while (std::next_permutation(names.begin(), names.end()));
}

struct DuplicateCase {
    std::vector<std::string> names;
    bool bad;
};

class RuntimeClassDuplicateTest : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(RuntimeClassDuplicateTest, RepeatedNameSetsBadClasses) {
    LocalClasses local;
    for (const std::string& n : GetParam().names) local.add(n);
    local.manager.buildClassArray();
    EXPECT_EQ(local.manager.bBadClasses, GetParam().bad);
    // Duplicates are flagged but not dropped: two records called "Sound" still fill two slots.
    EXPECT_EQ(local.manager.classArray.size(), GetParam().names.size());
}

// The repeated name is registered back to back, or with smaller and larger names in between.
// "Soun", "Sound" and "SoundChannel" share a prefix, which must not count as a repeat.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeClassDuplicateTest,
                         ::testing::Values(DuplicateCase{{"Sound", "Sound"}, true},
                                           DuplicateCase{{"Sound", "Alpha", "Zulu", "Sound"}, true},
                                           DuplicateCase{{"Alpha", "Sound", "Beta", "Sound"}, true},
                                           DuplicateCase{{"Zulu", "Sound", "Alpha", "Sound"}, true},
                                           DuplicateCase{{"Sound", "SoundChannel", "Soun"}, false},
                                           DuplicateCase{{"Sound"}, false}));

struct OrderCase {
    const char* smaller;
    const char* larger;
};

class RuntimeClassOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Registering each pair in both orders shows that the index comes from comparing names. A name
// that is a prefix of the other sorts first, so "A" gets 0 and "AA" gets 1.
TEST_P(RuntimeClassOrderTest, SmallerNameGetsLowerIndexEitherWayRound) {
    for (bool smallerFirst : {true, false}) {
        LocalClasses local;
        if (smallerFirst) {
            local.add(GetParam().smaller);
            local.add(GetParam().larger);
        } else {
            local.add(GetParam().larger);
            local.add(GetParam().smaller);
        }
        local.manager.buildClassArray();
        EXPECT_EQ(local.indexOf(GetParam().smaller), 0) << GetParam().smaller;
        EXPECT_EQ(local.indexOf(GetParam().larger), 1) << GetParam().larger;
        EXPECT_FALSE(local.manager.bBadClasses);
    }
}

// Upper case before "_" before lower case; bytes from 0x80 count as unsigned.
INSTANTIATE_TEST_SUITE_P(Cases, RuntimeClassOrderTest,
                         ::testing::Values(OrderCase{"RPC", "Renderable"},
                                           OrderCase{"Context", "ContextAutoConfigure"},
                                           OrderCase{"Zulu", "_00000000"}, OrderCase{"_ffffffff", "alpha"},
                                           OrderCase{"_00329c6b", "_02468b57"},
                                           OrderCase{"zulu", "\xe9t\xe9"},
                                           OrderCase{"A", "AA"}));

TEST(RuntimeClassTest, ClassTestWalksParents) {
    LocalClasses local;
    RuntimeClass* link = local.add("BasicLink");
    RuntimeClass* base = local.add("QelBase", link);
    RuntimeClass* context = local.add("Context", base);
    RuntimeClass* manager = local.add("ContextManager", context);
    RuntimeClass* other = local.add("RPC");

    EXPECT_TRUE(manager->isA(manager));
    EXPECT_TRUE(manager->isA(context));
    // Three steps up: ContextManager, Context, QelBase, BasicLink. The relation holds for the
    // class itself and upwards only, and a null class matches nothing.
    EXPECT_TRUE(manager->isA(link));
    EXPECT_FALSE(context->isA(manager));
    EXPECT_FALSE(manager->isA(other));
    EXPECT_FALSE(manager->isA(nullptr));
}

TEST(RuntimeClassTest, LookupsMissReturnNull) {
    LocalClasses local;
    local.add("Camera", nullptr, 0xa3626d09u);
    local.add("BasicLink", nullptr, 0x1d88b430u);
    local.manager.buildClassArray();

    // Camera was registered first, yet BasicLink has index 0 because the array is sorted by name.
    EXPECT_EQ(local.manager.findByIndex(0)->name, "BasicLink");
    EXPECT_EQ(local.manager.findByIndex(1)->name, "Camera");
    // With two classes the valid indices are 0 and 1; one past the end and -1 both give null.
    EXPECT_EQ(local.manager.findByIndex(2), nullptr);
    EXPECT_EQ(local.manager.findByIndex(-1), nullptr);
    EXPECT_EQ(local.manager.findById(0xa3626d09u)->name, "Camera");
    EXPECT_EQ(local.manager.findById(0x12345678u), nullptr);
    EXPECT_EQ(local.manager.findByName("camera"), nullptr);
    EXPECT_EQ(local.manager.findByClassName("Camera"), nullptr); // no C++ class bound in this test
}

// Serves both as the call counter and, through its address, as the object the factory hands out.
int factoryCalls = 0;
void* countingFactory() {
    ++factoryCalls;
    return &factoryCalls;
}

TEST(RuntimeClassTest, CreateUsesTheFactoryOnly) {
    RuntimeClassManager manager;
    RuntimeClass plain(manager, 1, "Plain", nullptr, nullptr);
    RuntimeClass made(manager, 2, "Made", nullptr, &countingFactory);
    // The counter is global, so it is cleared here for the case that the test runs more than once
    // in one process.
    factoryCalls = 0;
    // Without a factory, create gives null and does not fail.
    EXPECT_EQ(plain.create(), nullptr);
    EXPECT_EQ(made.create(), &factoryCalls);
    EXPECT_EQ(factoryCalls, 1);
}

} // namespace
