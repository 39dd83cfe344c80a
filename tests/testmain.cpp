// Test entry point: every test runs on the null platform backend.
#include <gtest/gtest.h>

#include "qelplat/backend.h"

int main(int argc, char** argv) {
    plat::selectBackend(plat::Backend::Null);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    return RUN_ALL_TESTS();
}
