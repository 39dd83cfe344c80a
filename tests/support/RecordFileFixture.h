// Test scaffolding for the game's stored records: a bare root with a log and a file
// manager over a private data folder, packed files written straight to it, and the
// stored bytes read and patched little-endian.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/CRandom.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace test {

using Bytes = std::vector<uint8_t>;

inline uint32_t readLE(const Bytes& b, uint32_t offset, uint32_t width) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < width; ++i)
        v |= uint32_t(b[offset + i]) << (8 * i);
    return v;
}
inline void writeLE(Bytes& b, uint32_t offset, uint32_t width, uint32_t v) {
    for (uint32_t i = 0; i < width; ++i)
        b[offset + i] = uint8_t(v >> (8 * i));
}

class RecordFileFixture : public ::testing::Test {
protected:
    explicit RecordFileFixture(uint32_t seed = 1234) {
        root.root->logger = new Logger();
        root.root->fileManager = new FileManager();
        qelSrand(seed);
    }
    ~RecordFileFixture() override {
        delete root.root->fileManager;
        root.root->fileManager = nullptr;
        delete root.root->logger;
        root.root->logger = nullptr;
    }

    // Stores these bytes as a good packed file of the data folder, digest and all.
    void store(const std::string& fileName, const Bytes& record, const std::string& version = "3.60int") {
        applicationDataFolder(true); // made on first use
        ASSERT_TRUE(root.root->fileManager->saveBlob(uint32_t(record.size()), record.data(), folder(),
                                                     fileName, version));
    }
    std::string folder() const { return root.dir.str() + "/3.60int"; }
    std::string logText() const { return slurp(root.dir.file("TQZ.log")); }
    size_t logCount(const std::string& line) const {
        const std::string log = logText();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }

    TestRoot root;
};

} // namespace test
