// The archive format on its own: the writer's layout, masking and compression
// rule, and the directory reader's refusal of damaged images.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/WadFixtures.h"
#include "engine/core/FileStream.h"
#include "engine/core/WadArchive.h"
#include "support/TestRoot.h"

namespace {

// Runs the directory reader over an image held in memory, so a test can build an archive with
// WadWriter, alter single bytes and read it back without touching the disk. The size passed on is
// the image's real one; the test of a file that shrinks calls readDirectory itself to pass a
// different one. The name "test.dat" comes back as each entry's wadFile.
wad::DirectoryStatus readImage(const std::vector<uint8_t>& image, wad::Directory& out) {
    MemoryFileStream in(uint32_t(image.size()));
    if (!image.empty()) std::memcpy(in.buffer, image.data(), image.size());
    return wad::readDirectory(in, image.size(), "test.dat", out);
}

// Cuts an entry's bytes out of the image and inflates them when needed, so callers can compare
// with the original block whichever way it was stored. The entry must come from a directory that
// read as Ok, since offset and storedSize are used unchecked as iterator distances.
std::vector<uint8_t> storedBytes(const std::vector<uint8_t>& image, const WadEntry& entry) {
    std::vector<uint8_t> stored(image.begin() + entry.offset, image.begin() + entry.offset + entry.storedSize);
    if (!entry.isCompressed()) return stored;
    std::vector<uint8_t> out(entry.size);
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_EQ(wad::inflateEntry(stored.data(), entry.storedSize, out.data(), entry.size), wad::InflateStatus::Ok);
    return out;
}

struct Block {
    std::string name;
    std::vector<uint8_t> bytes;
    // What the writer should decide when compression is on. Noise, an empty block and an 18-byte
    // text do not get below 95 % of their size, so they stay raw even then.
    bool compressedWhenAsked;
};

// The order matters to the callers: they match entries to blocks by index, and entry 3 has the
// longest name that fits, 79 characters and a terminator.
std::vector<Block> sampleBlocks() {
    return {
        {"gfx/coin.tga", test::textBytes(5000), true},
        {"sfx/noise.ogg", test::randomBytes(3000, 1), false},
        {"empty.txt", {}, false},
        {std::string(79, 'n'), test::textBytes(100), true},
        {"gfx/coin.tga.ini", test::bytesOf("[Skin 0]\r\nleft=0\r\n"), false},
    };
}

class WadWriterRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(WadWriterRoundTrip, DirectoryAndDataReadBack) {
    const bool compress = GetParam();
    const std::vector<Block> blocks = sampleBlocks();
    WadWriter writer(compress);
    // A refused block would shift each later entry against its block, so the test stops here
    // instead of comparing wrong pairs.
    for (const Block& b : blocks) ASSERT_EQ(writer.add(b.name, b.bytes.data(), uint32_t(b.bytes.size())), WadWriter::AddResult::Added);
    const std::vector<uint8_t> image = writer.image();

    wad::Directory dir;
    ASSERT_EQ(readImage(image, dir), wad::DirectoryStatus::Ok) << dir.problem;
    ASSERT_EQ(dir.entries.size(), blocks.size());
    // Data starts right after the header and the whole directory, so the first offset depends on
    // the number of blocks.
    uint32_t expectedOffset = WAD_HEADER_SIZE + uint32_t(blocks.size()) * WAD_ENTRY_SIZE;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const WadEntry& e = dir.entries[i];
        SCOPED_TRACE(blocks[i].name);
        EXPECT_EQ(e.name, blocks[i].name);
        EXPECT_EQ(e.wadFile, "test.dat");
        EXPECT_EQ(e.size, blocks[i].bytes.size());
        EXPECT_EQ(e.isCompressed(), compress && blocks[i].compressedWhenAsked);
        // Stored without gaps, in directory order.
        EXPECT_EQ(e.offset, expectedOffset);
        // The empty block adds nothing here, so the entry after it is expected at the same offset.
        expectedOffset += e.storedSize;
        EXPECT_EQ(storedBytes(image, e), blocks[i].bytes);
        // Every name field is masked: first byte's top bit set.
        EXPECT_NE(image[test::entryRecord(i)] & 0x80, 0);
    }
    // The running offset must land on the end of the image: nothing may follow the last block.
    EXPECT_EQ(expectedOffset, image.size());
}

INSTANTIATE_TEST_SUITE_P(Compression, WadWriterRoundTrip, ::testing::Bool());

// Masking is recognised per entry, not per archive: entries 0 and 3 are made plain while 1, 2 and
// 4 stay masked, and all five names must still read back.
TEST(WadArchive, PlainNameFieldsReadWithoutUnmasking) {
    const std::vector<Block> blocks = sampleBlocks();
    WadWriter writer(true);
    for (const Block& b : blocks) writer.add(b.name, b.bytes.data(), uint32_t(b.bytes.size()));
    std::vector<uint8_t> image = writer.image();
    test::unmaskName(image, 0);
    test::unmaskName(image, 3);
    // Confirms that the edit really left a plain field; otherwise the test would pass on masked
    // names alone.
    ASSERT_EQ(image[test::entryRecord(0)] & 0x80, 0);

    wad::Directory dir;
    ASSERT_EQ(readImage(image, dir), wad::DirectoryStatus::Ok) << dir.problem;
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(dir.entries[i].name, blocks[i].name);
}

TEST(WadArchive, NameFillerIsBelow255AfterTheTerminator) {
    WadWriter writer(false);
    writer.add("a", "x", 1);
    std::vector<uint8_t> image = writer.image();
    test::unmaskName(image, 0);
    EXPECT_EQ(image[test::entryRecord(0)], 'a');
    EXPECT_EQ(image[test::entryRecord(0) + 1], 0);
    // Starts at 2 because the name takes byte 0 and its terminator byte 1; the rest of the field
    // is filler.
    for (size_t k = 2; k < WAD_NAME_FIELD_SIZE; ++k) EXPECT_LT(image[test::entryRecord(0) + k], 255);
}

// Two separate writers must agree byte for byte, so the filler after the names may not vary from
// run to run.
TEST(WadArchive, SameBlocksGiveSameBytes) {
    auto build = [](bool reversed) {
        std::vector<Block> blocks = sampleBlocks();
        // Swaps only the first and last blocks, which is enough to show that the order of adding
        // shapes the image.
        if (reversed) std::swap(blocks.front(), blocks.back());
        WadWriter writer(true);
        for (const Block& b : blocks) writer.add(b.name, b.bytes.data(), uint32_t(b.bytes.size()));
        return writer.image();
    };
    EXPECT_EQ(build(false), build(false));
    EXPECT_NE(build(false), build(true));
}

TEST(WadArchive, NinetyFivePercentRule) {
    struct Case {
        uint64_t compressed;
        uint32_t size;
        bool worth;
    };
    // The limit itself counts as not worth it: 1900 of 2000 and 19 of 20 are exactly 95 %, while
    // 1899 of 2000 is 94.95 %. An original size of zero is never worth compressing.
    const Case cases[] = {
        {1899, 2000, true}, {1900, 2000, false}, {1901, 2000, false}, {18, 20, true},
        {19, 20, false},    {0, 0, false},       {8, 0, false},       {1, 1000000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wad::compressionWorthIt(c.compressed, c.size), c.worth) << c.compressed << "/" << c.size;
}

TEST(WadArchive, BlockCompressingToExactlyNinetyFivePercentIsStoredRaw) {
    const std::vector<uint8_t> block = test::blockAtCompressionThreshold();
    ASSERT_FALSE(block.empty()) << "no block found at the threshold";
    // One byte less to compress keeps it compressed: the rule is "less than".
    std::vector<uint8_t> squeezable = block;
    // One more zero lengthens a run that is already there, so the packed size can stay the same
    // while the limit rises. With 1900 packed bytes, 2000 raw bytes give exactly 95 %, but 2001
    // put the limit at 1900.95.
    squeezable.push_back(0);

    WadWriter writer(true);
    ASSERT_EQ(writer.add("edge", block.data(), uint32_t(block.size())), WadWriter::AddResult::Added);
    ASSERT_EQ(writer.add("below", squeezable.data(), uint32_t(squeezable.size())), WadWriter::AddResult::Added);
    const std::vector<WadEntry> entries = writer.directory();
    EXPECT_TRUE(writer.compressionRefused(0));
    EXPECT_FALSE(entries[0].isCompressed());
    // A refused block keeps its full length as stored size, with no trace of the compression
    // attempt.
    EXPECT_EQ(entries[0].storedSize, block.size());
    EXPECT_FALSE(writer.compressionRefused(1));
    EXPECT_TRUE(entries[1].isCompressed());
}

TEST(WadArchive, WriterRefusesNamesTheFieldCannotHold) {
    struct Case {
        std::string name;
        WadWriter::AddResult result;
    };
    // The field has 80 bytes including the terminator, so 79 characters fit and 80 do not. An
    // embedded zero would end the name early on reading. Only the first byte is barred from having
    // its top bit set, which is why the last name passes with the same accented letters further
    // in.
    const Case cases[] = {
        {"", WadWriter::AddResult::BadName},
        {std::string(80, 'x'), WadWriter::AddResult::BadName},
        {std::string("a\0b", 3), WadWriter::AddResult::BadName},
        {"\xC3\xA9t\xC3\xA9.txt", WadWriter::AddResult::BadName}, // would pass for an unmasked field
        {"first", WadWriter::AddResult::Duplicate},
        {std::string(79, 'x'), WadWriter::AddResult::Added},
        {"gfx/\xC3\xA9t\xC3\xA9.tga", WadWriter::AddResult::Added},
    };
    WadWriter writer(false);
    ASSERT_EQ(writer.add("first", "1", 1), WadWriter::AddResult::Added);
    for (const Case& c : cases) EXPECT_EQ(writer.add(c.name, "z", 1), c.result) << c.name;
    // "first" and the two accepted names; refused blocks leave no entry behind.
    EXPECT_EQ(writer.count(), 3u);
}

TEST(WadArchive, WriteArchiveReportsTheRefusedBlock) {
    test::TempDir dir;
    std::string problem;
    EXPECT_FALSE(writeWadArchive(dir.file("a.dat"), {{"ok", {1}}, {"", {2}}}, false, &problem));
    EXPECT_NE(problem.find("cannot be stored"), std::string::npos) << problem;
    // One bad block refuses the whole archive, and not even the good block before it reaches the
    // disk.
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.dat")));
    EXPECT_TRUE(writeWadArchive(dir.file("b.dat"), {{"ok", {1, 2, 3}}}, true, &problem));
    // Compression was asked for, but three bytes cannot shrink under zlib's own overhead, so they
    // are stored as they are.
    EXPECT_EQ(test::readBytes(dir.file("b.dat")).size(), WAD_HEADER_SIZE + WAD_ENTRY_SIZE + 3);
}

// An archive of two entries (one compressed) to damage.
std::vector<uint8_t> twoEntryImage() {
    WadWriter writer(true);
    const std::vector<uint8_t> text = test::textBytes(4000);
    writer.add("a.txt", text.data(), uint32_t(text.size()));
    // Ten raw bytes at the very end of the image, so a stored size of 11 in this entry runs
    // exactly one byte past the file.
    writer.add("b.bin", "0123456789", 10);
    return writer.image();
}

// One row of the damage table. The edit is a plain function pointer, so the lambdas in the table
// cannot capture anything.
struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
};

// The edits rely on these positions: the entry count at byte 4 of the header and, within a record,
// the name at 0, the offset at 80, the unpacked size at 84 and the stored size at 88.
const Damage damages[] = {
    {"header cut short", [](std::vector<uint8_t>& im) { im.resize(6); }},
    {"directory cut short", [](std::vector<uint8_t>& im) { im.resize(test::entryRecord(1) + 40); }},
    {"count past the file", [](std::vector<uint8_t>& im) { test::putU32(im, 4, 3); }},
    {"huge count", [](std::vector<uint8_t>& im) { test::putU32(im, 4, 0x7FFFFFFF); }},
    {"offset past the end",
     [](std::vector<uint8_t>& im) { test::putU32(im, test::entryRecord(1) + 80, uint32_t(im.size())); }},
    {"stored size past the end",
     [](std::vector<uint8_t>& im) { test::putU32(im, test::entryRecord(1) + 88, 11); }},
    {"offset and size wrap around",
     [](std::vector<uint8_t>& im) {
         // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look like a range inside the
         // file; the reader has to compare without overflowing.
         test::putU32(im, test::entryRecord(0) + 80, 0xFFFFFFF0u);
         test::putU32(im, test::entryRecord(0) + 88, 0x20);
     }},
    {"name without an end",
     [](std::vector<uint8_t>& im) {
         // 'q' has its top bit clear, so the field reads as plain, and no terminator is left in
         // its 80 bytes.
         for (size_t k = 0; k < WAD_NAME_FIELD_SIZE; ++k) im[test::entryRecord(1) + k] = 'q';
     }},
    {"masked name without an end",
     [](std::vector<uint8_t>& im) {
         // The same unterminated name seen through the mask, so the check has to work on the
         // unmasked bytes.
         for (size_t k = 0; k < WAD_NAME_FIELD_SIZE; ++k) im[test::entryRecord(1) + k] = 'q' ^ WAD_NAME_MASK;
     }},
    {"size no stream can inflate to",
     [](std::vector<uint8_t>& im) { test::putU32(im, test::entryRecord(0) + 84, 0xFFFFFFF0u); }},
};

class WadDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(WadDamage, IsRefusedWithNoEntries) {
    std::vector<uint8_t> image = twoEntryImage();
    GetParam().apply(image);
    wad::Directory dir;
    EXPECT_EQ(readImage(image, dir), wad::DirectoryStatus::Damaged);
    // Holds also where only entry 1 is damaged: the good entry 0 must not be handed out.
    EXPECT_TRUE(dir.entries.empty());
    EXPECT_FALSE(dir.problem.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, WadDamage, ::testing::ValuesIn(damages), [](const auto& info) {
    std::string name = info.param.what;
    // Test names may hold only letters, digits and underscores, so "header cut short" becomes
    // "header_cut_short"; descriptions must stay distinct after this. The cast keeps isalnum
    // defined for negative chars.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(WadArchive, DirectoryShorterThanTheFileSizeToldIsRefused) {
    // The file changed between the size check and the read.
    const std::vector<uint8_t> image = twoEntryImage();
    // The stream ends 10 bytes into the second record while the reader is told the full image
    // size, so a check against that size passes and only the short read itself can reveal the
    // loss.
    MemoryFileStream in(uint32_t(test::entryRecord(1) + 10));
    std::memcpy(in.buffer, image.data(), in.size);
    wad::Directory dir;
    EXPECT_EQ(wad::readDirectory(in, image.size(), "test.dat", dir), wad::DirectoryStatus::Damaged);
    EXPECT_EQ(dir.problem, "the directory is cut short");
    EXPECT_TRUE(dir.entries.empty());
}

TEST(WadArchive, CountOfZeroOrLessMeansNoEntries) {
    // The count is taken as signed: 0xFFFFFFFF is -1 and 0x80000000 the lowest value. These give
    // an empty directory with status Ok, unlike the huge positive 0x7FFFFFFF in the damage table.
    for (uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        std::vector<uint8_t> image = twoEntryImage();
        test::putU32(image, 4, count);
        wad::Directory dir;
        EXPECT_EQ(readImage(image, dir), wad::DirectoryStatus::Ok) << count;
        EXPECT_TRUE(dir.entries.empty());
    }
}

TEST(WadArchive, OtherVersionIsTold) {
    std::vector<uint8_t> image = twoEntryImage();
    test::putU32(image, 0, 3);
    wad::Directory dir;
    EXPECT_EQ(readImage(image, dir), wad::DirectoryStatus::BadVersion);
    // The version found is reported even though the archive is refused.
    EXPECT_EQ(dir.version, 3);
    EXPECT_TRUE(dir.entries.empty());
}

TEST(WadArchive, InflationChecksTheLength) {
    const std::vector<uint8_t> text = test::textBytes(1000);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(wad::compressBlock(text.data(), uint32_t(text.size()), packed));
    std::vector<uint8_t> out(2000);
    const uint32_t stored = uint32_t(packed.size());
    EXPECT_EQ(wad::inflateEntry(packed.data(), stored, out.data(), 1000), wad::InflateStatus::Ok);
    // The stream ends after 1000 bytes, one short of the length asked for, which is told apart
    // from a stream that cannot be unpacked.
    EXPECT_EQ(wad::inflateEntry(packed.data(), stored, out.data(), 1001), wad::InflateStatus::WrongSize);
    // Here the output fills up before the stream ends. The buffer holds 2000 bytes, so the limit
    // comes from the length passed, not from the allocation.
    EXPECT_EQ(wad::inflateEntry(packed.data(), stored, out.data(), 999), wad::InflateStatus::Failed);
    EXPECT_EQ(wad::inflateEntry(packed.data(), stored - 5, out.data(), 1000), wad::InflateStatus::Failed);
    packed[stored / 2] ^= 0x55;
    // A flipped byte in the middle may surface in more than one way, so only Ok is ruled out.
    EXPECT_NE(wad::inflateEntry(packed.data(), stored, out.data(), 1000), wad::InflateStatus::Ok);
}

// Deflate shrinks at best by roughly 1000 to one, and 8 MiB of zeros come close to that. If
// maxInflatedSize were any tighter than this block needs, the reader's size check could refuse
// sound archives.
TEST(WadArchive, InflationBoundHoldsForTheMostCompressibleBlock) {
    const std::vector<uint8_t> zeros(8u << 20, 0);
    std::vector<uint8_t> packed;
    ASSERT_TRUE(wad::compressBlock(zeros.data(), uint32_t(zeros.size()), packed));
    EXPECT_GE(wad::maxInflatedSize(uint32_t(packed.size())), zeros.size());
}

} // namespace
