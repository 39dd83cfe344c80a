// The file manager: mounted archives, the archive-or-disk rule with no fallback,
// whole files through LoadedFile, the fatal paths for missing and damaged files,
// and the archive written in creation mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/WadFixtures.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "support/TestRoot.h"

namespace {

// Built from the byte range, so zero bytes are kept and don't end the text early.
std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class FileManagerTest : public ::testing::Test {
protected:
    // LoadedFile takes only a name, so the manager has to be in the root for the tests' loads to
    // go through it.
    FileManagerTest() {
        files = new FileManager();
        root.root->fileManager = files;
    }
    // The root's pointer is cleared before the manager is deleted. The logger, present only if
    // startLog was called, goes last so that it outlives the manager.
    ~FileManagerTest() override {
        root.root->fileManager = nullptr;
        delete files;
        if (root.root->logger) {
            delete root.root->logger;
            root.root->logger = nullptr;
        }
    }

    // Writes an archive in the test folder; `plain` lists entries left with plain name fields.
    void makeArchive(const std::string& name, const std::vector<WadFile>& blocks, bool compress = true,
                     std::vector<size_t> plain = {}) {
        WadWriter writer(compress);
        // The assertion leaves only this helper, not the calling test: a block that can't be added
        // means that no archive is written and the mount afterwards fails.
        for (const WadFile& b : blocks) ASSERT_EQ(writer.add(b.name, b.bytes.data(), uint32_t(b.bytes.size())), WadWriter::AddResult::Added);
        std::vector<uint8_t> image = writer.image();
        // The writer masks names, so the chosen entries are unmasked in the finished image before
        // it goes to disk. The numbers are positions in the block list: {2} is the third block.
        for (size_t i : plain) test::unmaskName(image, i);
        test::writeBytes(root.dir.file(name), image);
    }

    // Copies the bytes out before the LoadedFile goes out of scope. An empty file gives an empty
    // vector.
    static std::vector<uint8_t> load(const std::string& name) {
        LoadedFile file(name);
        return std::vector<uint8_t>(file.pData, file.pData + file.size);
    }

    // The logger belongs to the fixture, whose destructor deletes it. A test calls this before the
    // action whose lines it wants to read.
    void startLog() { root.root->logger = new Logger(); }
    std::string logText() const { return textOf(test::readBytes(root.dir.file("TQZ.log"))); }

    test::TestRoot root;
    FileManager* files = nullptr;
};

TEST_F(FileManagerTest, ReadsCompressedStoredMaskedAndPlainEntries) {
    const std::vector<uint8_t> text = test::textBytes(6000);
    // Random bytes don't shrink, so the writer stores this entry raw even with compression on. The
    // repeating text does shrink, which puts both kinds into one archive.
    const std::vector<uint8_t> noise = test::randomBytes(2500, 3);
    makeArchive("a.dat", {{"gfx/text.ini", text}, {"sfx/noise.ogg", noise}, {"plain.txt", text}, {"empty", {}}}, true,
                {2});
    files->useWad("./a.dat");

    EXPECT_EQ(load("gfx/text.ini"), text);
    EXPECT_EQ(load("sfx/noise.ogg"), noise);
    EXPECT_EQ(load("plain.txt"), text);
    EXPECT_TRUE(load("empty").empty());

    // Compressed entries come inflated in memory, stored ones straight from the archive.
    uint32_t size = 0;
    std::unique_ptr<FileStream> compressed = files->open("gfx/text.ini", &size);
    EXPECT_EQ(size, text.size());
    // The stream's type shows which way the entry was read. The size is the original length in
    // both cases, never the packed one.
    EXPECT_NE(dynamic_cast<MemoryFileStream*>(compressed.get()), nullptr);
    std::unique_ptr<FileStream> stored = files->open("sfx/noise.ogg", &size);
    EXPECT_EQ(size, noise.size());
    EXPECT_NE(dynamic_cast<DiskFileStream*>(stored.get()), nullptr);

    // Names are exact.
    EXPECT_TRUE(files->exists("gfx/text.ini"));
    EXPECT_FALSE(files->exists("GFX/text.ini"));
    EXPECT_FALSE(files->exists("gfx\\text.ini"));
}

TEST_F(FileManagerTest, FirstMountedArchiveWins) {
    makeArchive("first.dat", {{"shared.txt", test::bytesOf("from first")}});
    // "own.txt" is only in the second archive, so the test also shows that the search goes on when
    // the first archive lacks a name.
    makeArchive("second.dat", {{"shared.txt", test::bytesOf("from second")}, {"own.txt", test::bytesOf("own")}});
    files->useWad("first.dat");
    files->useWad("second.dat");
    EXPECT_EQ(textOf(load("shared.txt")), "from first");
    EXPECT_EQ(textOf(load("own.txt")), "own");
}

TEST_F(FileManagerTest, MountingTwiceChangesOnlyTheName) {
    makeArchive("a.dat", {{"x", test::bytesOf("1")}});
    makeArchive("b.dat", {{"y", test::bytesOf("2")}});
    files->useWad("a.dat");
    files->useWad("b.dat");
    const size_t entries = files->directory.size();
    // After "b.dat" was the last one mounted, naming "a.dat" again makes it the current name but
    // adds no directory entries.
    files->useWad("a.dat");
    EXPECT_EQ(files->wadName, "a.dat");
    EXPECT_EQ(files->directory.size(), entries);
}

TEST_F(FileManagerTest, ArchiveNameOpensTheArchiveAtItsStartWithSizeZero) {
    makeArchive("a.dat", {{"x", test::bytesOf("1")}});
    files->useWad("a.dat");
    EXPECT_TRUE(files->exists("a.dat"));
    // Starts at a value that can't be right, so the zero afterwards must have been written by
    // open.
    uint32_t size = 99;
    std::unique_ptr<FileStream> in = files->open("a.dat", &size);
    EXPECT_EQ(size, 0u);
    uint8_t version[4] = {};
    // The archive begins with its four-byte version. The low byte comes first, so the first byte
    // alone equals the version number.
    ASSERT_EQ(in->read(version, 4), 4);
    EXPECT_EQ(version[0], WAD_VERSION);
    // The reported size is zero, so loading the archive by its own name gives no data instead of
    // the whole file.
    EXPECT_TRUE(LoadedFile("a.dat").pData == nullptr);
}

TEST_F(FileManagerTest, ForceDiskReadsTheDiskAndOnlyTheDisk) {
    makeArchive("a.dat", {{"both.txt", test::bytesOf("archive")}, {"archive-only.txt", test::bytesOf("a")}});
    test::writeBytes(root.dir.file("both.txt"), test::bytesOf("disk"));
    test::writeBytes(root.dir.file("disk-only.txt"), test::bytesOf("d"));
    files->useWad("a.dat");

    EXPECT_EQ(textOf(load("both.txt")), "archive");
    EXPECT_TRUE(files->exists("archive-only.txt"));
    // The file is on the disk, yet exists() says no: without forceDisk only the archives are
    // asked, and existsOnDisk is the separate question.
    EXPECT_FALSE(files->exists("disk-only.txt"));
    EXPECT_TRUE(files->existsOnDisk("disk-only.txt"));

    // The same three names now give the opposite answers. existsInWad ignores the switch and still
    // finds the archived file, which stays mounted.
    files->forceDisk = true;
    EXPECT_EQ(textOf(load("both.txt")), "disk");
    EXPECT_TRUE(files->exists("disk-only.txt"));
    EXPECT_FALSE(files->exists("archive-only.txt"));
    EXPECT_TRUE(files->existsInWad("archive-only.txt"));
}

TEST_F(FileManagerTest, EmptyNameGivesNoDataAndTouchesNoFile) {
    // With no manager in the root, an empty name has to be dealt with before a manager is needed.
    // The fixture still deletes its manager through its own pointer.
    root.root->fileManager = nullptr;
    LoadedFile file("");
    EXPECT_EQ(file.pData, nullptr);
    EXPECT_EQ(file.size, 0u);
}

// The text in "what" becomes part of the test's name, where googletest allows only letters, digits
// and underscores.
struct MissingCase {
    const char* what;
    bool mount;
    bool forceDisk;
    const char* name;
};

class FileManagerMissing : public FileManagerTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(FileManagerMissing, IsFatalWithTheFileName) {
    const MissingCase& c = GetParam();
    makeArchive("a.dat", {{"archive-only.txt", test::bytesOf("a")}});
    test::writeBytes(root.dir.file("disk-only.txt"), test::bytesOf("d"));
    // The archive is written in every case but mounted only in some, so "NothingMountedYet" runs
    // with no directory loaded.
    if (c.mount) files->useWad("a.dat");
    files->forceDisk = c.forceDisk;
    const std::string message = std::string("File '") + c.name + "' does not exist\\.";
    EXPECT_EXIT(LoadedFile file(c.name), ::testing::ExitedWithCode(255), message);
    // Checking a name and loading it must end with the same message. Each call dies in its own
    // child process, so the second one starts from the same state as the first.
    EXPECT_EXIT(files->verifyFile(c.name), ::testing::ExitedWithCode(255), message);
}

// In the first three rows the file does exist on the disk, or in the archive that is not being
// asked. They are fatal because a miss in one place is never made good from the other.
const MissingCase missingCases[] = {
    {"DiskFileNotInArchive", true, false, "disk-only.txt"},
    {"ArchiveFileNotOnDisk", true, true, "archive-only.txt"},
    {"NothingMountedYet", false, false, "disk-only.txt"},
    {"MissingArchive", false, true, "nowhere.dat"},
};

INSTANTIATE_TEST_SUITE_P(Table, FileManagerMissing, ::testing::ValuesIn(missingCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FileManagerTest, MountingAMissingArchiveIsFatal) {
    EXPECT_EXIT(files->useWad("nowhere.dat"), ::testing::ExitedWithCode(255), "File 'nowhere.dat' does not exist\\.");
}

// A damaged archive ends the program at mount time, before anything is read from it.
struct MountDamage {
    const char* what;
    size_t record;  // entry whose record is changed
    // Within a record, 80 is the entry's offset, 84 its original size and 88 its stored size. In
    // the header, 0 is the version and 4 the entry count.
    size_t field;   // offset within the record (or the header when record is npos)
    uint32_t value;
    const char* message;
};

// The largest size_t, which can't be the index of an entry.
constexpr size_t HEADER = size_t(-1);

// The values are far out of range for so small an archive: 0x10000000 is the 268435456 entries
// named in the message, and 0x00100000 is over a million bytes in a file of a few thousand. The
// size of 0x7FFFFFFF belongs to the compressed entry, whose few bytes could not inflate to that
// much.
const MountDamage mountDamages[] = {
    {"OtherVersion", HEADER, 0, 3, "wadVersion==WAD_VERSION"},
    {"HugeCount", HEADER, 4, 0x10000000, "damaged: a directory of 268435456 entries does not fit"},
    {"OffsetPastTheEnd", 1, 80, 0x00100000, "damaged: entry 'b' runs past the end of the file"},
    {"StoredSizePastTheEnd", 1, 88, 0x00100000, "damaged: entry 'b' runs past the end of the file"},
    {"SizeBeyondAnyInflation", 0, 84, 0x7FFFFFFF, "damaged: entry 'a' claims more bytes than its data can hold"},
};

class FileManagerMountDamage : public FileManagerTest, public ::testing::WithParamInterface<MountDamage> {};

TEST_P(FileManagerMountDamage, IsFatal) {
    const MountDamage& d = GetParam();
    WadWriter writer(true);
    const std::vector<uint8_t> text = test::textBytes(3000);
    writer.add("a", text.data(), uint32_t(text.size()));
    // Six bytes gain nothing from compression, so this entry is stored raw, while the one before
    // it is compressed.
    writer.add("b", "stored", 6);
    std::vector<uint8_t> image = writer.image();
    // The header starts at offset 0, so its fields are used as they are; for an entry the start of
    // its record is added.
    test::putU32(image, (d.record == HEADER ? 0 : test::entryRecord(d.record)) + d.field, d.value);
    test::writeBytes(root.dir.file("bad.dat"), image);
    EXPECT_EXIT(files->useWad("bad.dat"), ::testing::ExitedWithCode(255), d.message);
}

INSTANTIATE_TEST_SUITE_P(Table, FileManagerMountDamage, ::testing::ValuesIn(mountDamages),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FileManagerTest, NameWithoutAnEndIsFatalAtMount) {
    std::vector<uint8_t> image;
    WadWriter writer(false);
    writer.add("a", "1", 1);
    image = writer.image();
    // Writes over the name field to its last byte, so no terminator is left in it.
    for (size_t k = 0; k < WAD_NAME_FIELD_SIZE; ++k) image[test::entryRecord(0) + k] = 'n';
    test::writeBytes(root.dir.file("bad.dat"), image);
    EXPECT_EXIT(files->useWad("bad.dat"), ::testing::ExitedWithCode(255), "damaged: the name of entry 0 has no end");
}

// A compressed entry whose stream does not match its directory record.
struct InflateLie {
    const char* what;
    int sizeChange;
    bool corruptStream;
    const char* message;
};

// The text has 3000 bytes. A record of 3010 lets zlib finish, and the comparison of sizes fails
// afterwards. A record of 2990 gives a buffer that is too small, so uncompress itself doesn't
// return Z_OK, and a damaged stream ends at the same check. The parentheses are escaped because
// the messages are matched as regular expressions.
const InflateLie inflateLies[] = {
    {"ClaimsMore", +10, false, "correctUncompressedSize==uncompressedSize"},
    {"ClaimsLess", -10, false,
     "uncompress\\(uncompressedData, &uncompressedSize, compressedData, compressedSize\\) == Z_OK"},
    {"StreamDamaged", 0, true,
     "uncompress\\(uncompressedData, &uncompressedSize, compressedData, compressedSize\\) == Z_OK"},
};

class FileManagerInflateLie : public FileManagerTest, public ::testing::WithParamInterface<InflateLie> {};

TEST_P(FileManagerInflateLie, IsFatalWhenTheEntryIsRead) {
    const InflateLie& lie = GetParam();
    WadWriter writer(true);
    const std::vector<uint8_t> text = test::textBytes(3000);
    writer.add("a", text.data(), uint32_t(text.size()));
    std::vector<uint8_t> image = writer.image();
    const WadEntry entry = writer.directory()[0];
    // A raw entry would never reach the inflation checks, so the test stops here if the writer
    // didn't compress it.
    ASSERT_TRUE(entry.isCompressed());
    // The sum is made as a signed number because the change may be negative.
    test::putU32(image, test::entryRecord(0) + 84, uint32_t(int(entry.size) + lie.sizeChange));
    // Bytes 4 to 11 lie after the two-byte zlib header, so the damage is in the compressed data
    // itself. XOR with a non-zero value is sure to change each of them.
    if (lie.corruptStream)
        for (uint32_t k = 4; k < 12; ++k) image[entry.offset + k] ^= 0xA5;
    test::writeBytes(root.dir.file("lie.dat"), image);
    // Mounting succeeds, since the entry still lies inside the file. The mismatch shows only when
    // the data is inflated.
    files->useWad("lie.dat");
    EXPECT_EXIT(LoadedFile file("a"), ::testing::ExitedWithCode(255), lie.message);
}

INSTANTIATE_TEST_SUITE_P(Table, FileManagerInflateLie, ::testing::ValuesIn(inflateLies),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FileManagerTest, ArchiveCutShortAfterMountingIsFatalOnRead) {
    const std::vector<uint8_t> noise = test::randomBytes(4000, 9);
    // Compression is off, so both entries keep their full 4000 bytes and the cut of 100 falls into
    // the second one.
    makeArchive("a.dat", {{"first", noise}, {"last", noise}}, false);
    files->useWad("a.dat");
    std::vector<uint8_t> image = test::readBytes(root.dir.file("a.dat"));
    image.resize(image.size() - 100);
    test::writeBytes(root.dir.file("a.dat"), image);
    // The directory in memory dates from before the cut. An entry that is still whole reads
    // normally, and the shortened one has to be caught at read time, because the checks at mount
    // time have already passed.
    EXPECT_EQ(load("first"), noise);
    EXPECT_EXIT(LoadedFile file("last"), ::testing::ExitedWithCode(255), "damaged: entry 'last' runs past the end");
}

TEST_F(FileManagerTest, MountListsTheContentsOutsideReleaseMode) {
    makeArchive("a.dat", {{"text", test::textBytes(2000)}, {"raw", test::bytesOf("123")}});
    startLog();
    // The listing is written only with release mode off, and the logger has to be there before the
    // archive is mounted.
    root.root->releaseMode = false;
    files->useWad("a.dat");
    const std::string log = logText();
    EXPECT_NE(log.find("FileManager::useWad(): a.dat WAD contents: raw @ "), std::string::npos) << log;
    EXPECT_NE(log.find(" (3/3 bytes) OK\r\n"), std::string::npos) << log;
    // Only the original size is checked for the compressed entry, as its packed size depends on
    // zlib.
    EXPECT_NE(log.find("/2000 bytes) COMPRESSED\r\n"), std::string::npos) << log;
}

TEST_F(FileManagerTest, CreationModeWritesTheFilesOpenedFromDisk) {
    const std::vector<uint8_t> text = test::textBytes(5000);
    const std::vector<uint8_t> noise = test::randomBytes(3000, 5);
    test::writeBytes(root.dir.file("text.txt"), text);
    test::writeBytes(root.dir.file("noise.bin"), noise);
    test::writeBytes(root.dir.file("config.cfg"), test::bytesOf("k=v"));
    startLog();
    {
        // The block around the maker matters: the archive is written when the maker is destroyed,
        // so it is complete only after the closing brace.
        FileManager maker;
        maker.bUseWad = false;
        maker.bCreatingWad = true;
        maker.bCompressWad = true;
        // Nothing is mounted here: with bUseWad off the name only says where the new archive will
        // go, so a file that doesn't exist yet is not fatal.
        maker.useWad("made.dat");
        EXPECT_TRUE(maker.directory.empty());
        maker.open("text.txt");
        maker.open("noise.bin");
        // Opened a second time on purpose: the name is noted once and the repeat is only logged as
        // skipped.
        maker.open("text.txt");
        maker.forceDisk = true;
        maker.open("config.cfg"); // read under forceDisk: not for the archive
    }
    const std::string log = logText();
    EXPECT_NE(log.find("Skipping already existing file 'text.txt' in wad creation."), std::string::npos) << log;
    // Four opens give two entries: the repeated text file and the one read under forceDisk don't
    // count.
    EXPECT_NE(log.find("FileManager::saveSubWad(): Writing: WAD made.dat (2 entries)."), std::string::npos) << log;
    EXPECT_NE(log.find("Compression NOT worth it for file noise.bin"), std::string::npos) << log;
    EXPECT_EQ(log.find("Compression NOT worth it for file text.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("Writing: text.txt (5000 bytes)."), std::string::npos) << log;

    // Reading the archive back through the fixture's own manager checks the written directory and
    // data together, not just the log lines.
    files->useWad("made.dat");
    EXPECT_EQ(load("text.txt"), text);
    EXPECT_EQ(load("noise.bin"), noise);
    EXPECT_FALSE(files->exists("config.cfg"));
    EXPECT_TRUE(files->directory.at("text.txt").isCompressed());
    EXPECT_FALSE(files->directory.at("noise.bin").isCompressed());
}

TEST_F(FileManagerTest, ThresholdBlockIsStoredRawByCreationMode) {
    const std::vector<uint8_t> edge = test::blockAtCompressionThreshold();
    // An empty result would mean that no suitable block was found, and the checks below would then
    // say nothing about the threshold.
    ASSERT_FALSE(edge.empty());
    test::writeBytes(root.dir.file("edge.bin"), edge);
    startLog();
    {
        FileManager maker;
        maker.bUseWad = false;
        maker.bCreatingWad = true;
        maker.bCompressWad = true;
        maker.useWad("edge.dat");
        maker.open("edge.bin");
    }
    EXPECT_NE(logText().find("Compression NOT worth it for file edge.bin"), std::string::npos);
    files->useWad("edge.dat");
    // A block that only just reaches the threshold counts as not worth compressing, so this test
    // fixes which way the comparison falls on equality.
    EXPECT_FALSE(files->directory.at("edge.bin").isCompressed());
    EXPECT_EQ(load("edge.bin"), edge);
}

} // namespace
