// Test scaffolding: a private temporary folder as the data folder and the current
// folder, and a bare engine root so that objects can be listed as live.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Qel.h"

namespace test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("qeltest-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Makes the temporary folder the current folder and the U3 data folder, and sets
// up a bare `theQel`. Services are created by the tests that need them.
class TestRoot {
public:
    TestRoot() {
        std::filesystem::current_path(dir.path());
        setenv("U3_APP_DATA_PATH", dir.str().c_str(), 1);
        root = new Qel(Qel::Bare{});
    }
    ~TestRoot() {
        delete root;
        unsetenv("U3_APP_DATA_PATH");
    }
    // The folder applicationDataFolder(true) gives under this root.
    std::string dataFolder() const { return dir.str() + "/3.60int/"; }

    TempDir dir;
    Qel* root = nullptr;
};

} // namespace test
