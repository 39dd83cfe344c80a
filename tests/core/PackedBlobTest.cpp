// Packed data files: the round trip, the refusal of renamed, other-version,
// changed and damaged files, and the file manager's save and load calls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/WadFixtures.h"
#include "engine/core/FileManager.h"
#include "engine/core/PackedBlob.h"
#include "engine/core/Util.h"
#include "support/TestRoot.h"

namespace {

// The version text goes into the key together with the file name, so a load succeeds only with the
// text used for the save.
constexpr char VERSION[] = "3.60int";

class PackedBlobTest : public ::testing::Test {
protected:
    PackedBlobTest() {
        files = new FileManager();
        root.root->fileManager = files;
        folder = root.dataFolder();
        // saveBlob does not create missing folders, so the folder has to exist before the first
        // save.
        std::filesystem::create_directories(folder);
    }
    ~PackedBlobTest() override {
        // The root lets go of the manager before it is deleted. The root itself is a member and is
        // destroyed only after this body has run.
        root.root->fileManager = nullptr;
        delete files;
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // Saves `block` as `name` and loads it back (under the same name unless told otherwise).
    bool saveThenLoad(const std::vector<uint8_t>& block, std::vector<uint8_t>& out, const std::string& loadName = "TQZ.hst",
                      const char* loadVersion = VERSION) {
        EXPECT_TRUE(files->saveBlob(uint32_t(block.size()), block.data(), folder, "TQZ.hst", VERSION));
        // The fill value shows whether a refused load wrote anything into the buffer.
        out.assign(block.size(), 0xEE);
        // The copy has the same bytes under another name, so only the key derived from the name
        // differs. copy_file fails if the destination exists, so use each other name once per
        // test.
        if (loadName != "TQZ.hst") std::filesystem::copy_file(path("TQZ.hst"), path(loadName));
        return files->loadBlob(uint32_t(out.size()), out.data(), folder, loadName, loadVersion);
    }

    test::TestRoot root;
    FileManager* files = nullptr;
    std::string folder;
};

TEST_F(PackedBlobTest, RoundTripGivesTheBlockBack) {
    // The blocks are text, random bytes and a single byte. Each pass saves over the file of the
    // pass before.
    for (const std::vector<uint8_t>& block :
         {test::textBytes(856), test::randomBytes(2248, 11), std::vector<uint8_t>{0x42}}) {
        std::vector<uint8_t> out;
        ASSERT_TRUE(saveThenLoad(block, out)) << block.size();
        EXPECT_EQ(out, block);
    }
}

TEST_F(PackedBlobTest, FileLayout) {
    const std::vector<uint8_t> block = test::randomBytes(300, 2);
    const uint32_t key = PackedBlob::keyFor("TQZ.pro", VERSION);
    PackedBlob blob;
    // pack is given the key but neither name nor version, so the header texts checked below do not
    // come from its arguments.
    ASSERT_TRUE(blob.pack(block.data(), uint32_t(block.size()), key));
    const std::vector<uint8_t> image(blob.data.get(), blob.data.get() + blob.size);
    // 64 header bytes and the 4-byte size field come before the compressed stream, so a real image
    // is longer than 68.
    ASSERT_GT(image.size(), 68u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "TQZ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 32), "3.60int");
    // The first text has a field of 32 bytes and the second one of 16, both filled up with zeros.
    // The digest follows at 48.
    for (size_t i = 3; i < 32; ++i) EXPECT_EQ(image[i], 0) << i;
    for (size_t i = 32 + 7; i < 48; ++i) EXPECT_EQ(image[i], 0) << i;
    // The digest covers everything from byte 64 on, that is the size field and the stream, but not
    // the header.
    const Digest16 digest = md5WithKey(image.data() + 64, int(image.size() - 64), key);
    EXPECT_EQ(std::memcmp(digest.bytes, image.data() + 48, 16), 0);
    // The size field holds the length of the block before compression, not that of the stream.
    EXPECT_EQ(test::getU32(image, 64), 300u);
    std::vector<uint8_t> inflated(300);
    EXPECT_EQ(wad::inflateEntry(image.data() + 68, uint32_t(image.size() - 68), inflated.data(), 300),
              wad::InflateStatus::Ok);
    EXPECT_EQ(inflated, block);
}

TEST_F(PackedBlobTest, RenamedOrOtherVersionFileIsRefused) {
    const std::vector<uint8_t> block = test::textBytes(856);
    std::vector<uint8_t> out;
    EXPECT_FALSE(saveThenLoad(block, out, "TQZ.pro"));
    // The right name with another version gives another key, so the digest no longer matches.
    EXPECT_FALSE(files->loadBlob(856, out.data(), folder, "TQZ.hst", "3.61int"));
    EXPECT_EQ(out, std::vector<uint8_t>(856, 0xEE)); // untouched
    // The same file still loads with its own name and version, so the refusals above did not come
    // from damage.
    EXPECT_TRUE(files->loadBlob(856, out.data(), folder, "TQZ.hst", VERSION));
}

TEST_F(PackedBlobTest, EveryCoveredByteMattersAndTheHeaderTextsDoNot) {
    const std::vector<uint8_t> block = test::randomBytes(500, 4);
    ASSERT_TRUE(files->saveBlob(uint32_t(block.size()), block.data(), folder, "TQZ.hst", VERSION));
    const std::vector<uint8_t> good = test::readBytes(path("TQZ.hst"));
    std::vector<uint8_t> out(block.size());
    for (size_t at = 0; at < good.size(); ++at) {
        // Each pass starts from the good image, so exactly one bit is wrong at a time.
        std::vector<uint8_t> changed = good;
        changed[at] ^= 0x01;
        test::writeBytes(path("TQZ.hst"), changed);
        // Offsets 0 to 47 are the header texts and may change. From 48 on, a flip hits the digest
        // or the bytes it covers, and the load must fail.
        EXPECT_EQ(files->loadBlob(uint32_t(out.size()), out.data(), folder, "TQZ.hst", VERSION), at < 48) << at;
    }
}

TEST_F(PackedBlobTest, DamagedFilesAreRefusedAndLeftInPlace) {
    const std::vector<uint8_t> block = test::textBytes(2000);
    ASSERT_TRUE(files->saveBlob(uint32_t(block.size()), block.data(), folder, "TQZ.hst", VERSION));
    const std::vector<uint8_t> good = test::readBytes(path("TQZ.hst"));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case changes the length of the file, down to nothing at all, while the bytes that
    // remain are the good ones.
    const Case cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
        {"cut inside the stream", std::vector<uint8_t>(good.begin(), good.end() - 5)},
        {"extra byte", [&] {
             std::vector<uint8_t> b = good;
             b.push_back(0);
             return b;
         }()},
    };
    std::vector<uint8_t> out(block.size(), 0xEE);
    for (const Case& c : cases) {
        test::writeBytes(path("TQZ.hst"), c.bytes);
        EXPECT_FALSE(files->loadBlob(uint32_t(out.size()), out.data(), folder, "TQZ.hst", VERSION)) << c.what;
        // A refused load must neither delete nor rewrite the file.
        EXPECT_EQ(test::readBytes(path("TQZ.hst")), c.bytes) << c.what;
    }
    EXPECT_EQ(out, std::vector<uint8_t>(block.size(), 0xEE));
    // A file that does not exist gives the same plain false as a damaged one.
    EXPECT_FALSE(files->loadBlob(uint32_t(out.size()), out.data(), folder, "missing.hst", VERSION));
}

// Files whose digest is right but whose contents lie: what a careless or hostile
// writer with the key could make. Refused before anything is allocated or inflated.
TEST(PackedBlobUnpack, ConsistentDigestDoesNotMakeALyingFileAcceptable) {
    // unpack takes the key directly, so any value works as long as the image is built with the
    // same one.
    const uint32_t key = 0x12345678;
    auto imageWith = [&](uint32_t blockSize, const std::vector<uint8_t>& stream) {
        // The header texts stay zero. The honest cases still load, which shows that unpack does
        // not look at them.
        std::vector<uint8_t> image(64, 0);
        // The size goes in low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
        for (int i = 0; i < 4; ++i) image.push_back(uint8_t(blockSize >> (8 * i)));
        image.insert(image.end(), stream.begin(), stream.end());
        // The digest is made last, over the size field and the stream, so it matches in every case
        // and the other checks must decide.
        const Digest16 d = md5WithKey(image.data() + 64, int(image.size() - 64), key);
        std::memcpy(image.data() + 48, d.bytes, 16);
        return image;
    };
    const std::vector<uint8_t> text = test::textBytes(1000);
    std::vector<uint8_t> stream;
    ASSERT_TRUE(wad::compressBlock(text.data(), 1000, stream));

    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        // Without a value the caller does not know the block size, and unpack has only the size
        // field to go by.
        std::optional<uint32_t> expected;
        bool ok;
    };
    // The stream inflates to exactly 1000 bytes, so claims of 999 and 1001 are both wrong. An
    // empty block is refused too, even though its size field is true.
    const Case cases[] = {
        {"honest", imageWith(1000, stream), 1000, true},
        {"honest, size not known", imageWith(1000, stream), std::nullopt, true},
        {"other size than expected", imageWith(1000, stream), 999, false},
        {"claims 4 GiB", imageWith(0xFFFFFFF0u, stream), std::nullopt, false},
        {"claims more than it holds", imageWith(1001, stream), std::nullopt, false},
        {"claims less than it holds", imageWith(999, stream), std::nullopt, false},
        {"zero block", imageWith(0, {}), std::nullopt, false},
        {"no stream", imageWith(1000, {}), std::nullopt, false},
        {"payload shorter than the size field", [&] {
             // 66 bytes leave only two of the four bytes of the size field. The digest over those
             // two is right, so the length has to be checked separately.
             std::vector<uint8_t> image(66, 0);
             const Digest16 d = md5WithKey(image.data() + 64, 2, key);
             std::memcpy(image.data() + 48, d.bytes, 16);
             return image;
         }(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        PackedBlob blob;
        EXPECT_EQ(blob.unpack(c.image.data(), uint32_t(c.image.size()), key, c.expected), c.ok) << c.what;
        // data is set only on success, so a caller can never pick up a half-unpacked block.
        EXPECT_EQ(blob.data != nullptr, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(std::vector<uint8_t>(blob.data.get(), blob.data.get() + blob.size), text) << c.what;
        }
    }
}

TEST(PackedBlobUnpack, KeyDependsOnNameAndVersion) {
    const uint32_t hst = PackedBlob::keyFor("TQZ.hst", VERSION);
    EXPECT_EQ(hst, PackedBlob::keyFor("TQZ.hst", VERSION));
    EXPECT_NE(hst, PackedBlob::keyFor("TQZ.pro", VERSION));
    EXPECT_NE(hst, PackedBlob::keyFor("TQZ.hst", "3.60"));
    // The boundary between the two texts counts.
    EXPECT_NE(PackedBlob::keyFor("ab", "c"), PackedBlob::keyFor("a", "bc"));
}

TEST_F(PackedBlobTest, SavingNothingOrToNowhereFailsAndKeepsTheOldFile) {
    const std::vector<uint8_t> block = test::textBytes(100);
    ASSERT_TRUE(files->saveBlob(100, block.data(), folder, "TQZ.hst", VERSION));
    const std::vector<uint8_t> before = test::readBytes(path("TQZ.hst"));
    // An empty block is refused before the old file is touched.
    EXPECT_FALSE(files->saveBlob(0, block.data(), folder, "TQZ.hst", VERSION));
    EXPECT_EQ(test::readBytes(path("TQZ.hst")), before);
    EXPECT_FALSE(files->saveBlob(100, block.data(), folder + "/no-such-folder", "TQZ.hst", VERSION));
    // A folder where the file should be: the write cannot replace it.
    std::filesystem::create_directories(path("TQZ.pro"));
    EXPECT_FALSE(files->saveBlob(100, block.data(), folder, "TQZ.pro", VERSION));
}

TEST_F(PackedBlobTest, LoadOfOtherBlockLengthLeavesTheBufferAlone) {
    const std::vector<uint8_t> block = test::textBytes(856);
    ASSERT_TRUE(files->saveBlob(856, block.data(), folder, "TQZ.hst", VERSION));
    std::vector<uint8_t> out(2248, 0xEE);
    EXPECT_FALSE(files->loadBlob(2248, out.data(), folder, "TQZ.hst", VERSION));
    // The length must match exactly. A block of 856 bytes is refused for 2248 and for 100 alike,
    // even though the buffer here would hold it.
    EXPECT_FALSE(files->loadBlob(100, out.data(), folder, "TQZ.hst", VERSION));
    EXPECT_EQ(out, std::vector<uint8_t>(2248, 0xEE));
}

} // namespace
