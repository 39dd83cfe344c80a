// Whole-file reads and writes for tests that check what landed on disk.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace test {

// The file's bytes; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates or replaces the file with exactly these bytes.
inline void spit(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace test
