// Disk and memory file streams: reading, seeking, and writes that replace the
// target only once they are complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

using test::slurp;
using test::spit;

// Every entry of the folder except the given ones: leftovers of temporary files.
std::vector<std::string> otherEntries(const test::TempDir& dir, std::vector<std::string> known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // Names are compared without their folder, so callers pass bare names such as out.txt. The
        // iteration order is unspecified, which does no harm because callers only check that the
        // result is empty.
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
}

// The i * 7 part alone repeats every 256 bytes; adding i / 251 shifts it slowly, so a block
// delivered twice or from the wrong offset shows up in a comparison. Byte 0 is 0, while byte 65536
// is (458752 + 261) & 0xFF = 5.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

TEST(DiskFileStream, MissingFileCannotBeRead) {
    test::TempDir dir;
    DiskFileStream f(dir.file("missing.bin"), DiskFileStream::READ);
    EXPECT_FALSE(f.bOk);
    // A failed open reports all ones as its size, which keeps it apart from an empty file, whose
    // size is 0.
    EXPECT_EQ(f.size, 0xFFFFFFFFu);
    char buffer[4];
    // The result is signed: -1 means the stream cannot be read, while 0 is kept for the end of a
    // readable file.
    EXPECT_EQ(f.read(buffer, 4), -1);
    EXPECT_FALSE(f.seek(0));
}

TEST(DiskFileStream, AFolderIsNotAFile) {
    test::TempDir dir;
    DiskFileStream reader(dir.str(), DiskFileStream::READ);
    EXPECT_FALSE(reader.bOk);
    DiskFileStream writer(dir.str(), DiskFileStream::WRITE);
    EXPECT_FALSE(writer.bOk);
    // The failed open is reported a second time by close(), and the folder must still be there
    // afterwards.
    EXPECT_FALSE(writer.close());
    EXPECT_TRUE(fs::is_directory(dir.path()));
}

// Reads in pieces of many sizes (below, at and above the stream's own buffer)
// must give back the file byte for byte.
class DiskReadChunks : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DiskReadChunks, ReadsTheWholeFileInPieces) {
    test::TempDir dir;
    const std::string content = pattern(200000);
    spit(dir.file("data.bin"), content);
    DiskFileStream f(dir.file("data.bin"), DiskFileStream::READ);
    ASSERT_TRUE(f.bOk);
    EXPECT_EQ(f.size, content.size());
    std::string got;
    std::vector<char> piece(GetParam());
    for (;;) {
        int32_t n = f.read(piece.data(), GetParam());
        // ASSERT_GE leaves the test on a negative result; a mere EXPECT would let an error that
        // repeats keep this loop running forever.
        ASSERT_GE(n, 0);
        // A read shorter than asked for is accepted, since only 0 marks the end of the file.
        if (n == 0) break;
        ASSERT_LE(static_cast<uint32_t>(n), GetParam());
        got.append(piece.data(), static_cast<size_t>(n));
    }
    EXPECT_EQ(got, content);
    // Reading on at the end keeps returning 0; it does not turn into the error value -1.
    EXPECT_EQ(f.read(piece.data(), GetParam()), 0);
}

// Apart from 1, no size divides 200000 evenly, so the last piece is short: 92 leaves 84 bytes and
// 65536 leaves 3392. With 300000 a single request exceeds the whole file.
INSTANTIATE_TEST_SUITE_P(Sizes, DiskReadChunks, ::testing::Values(1u, 92u, 4096u, 65535u, 65536u, 70000u, 300000u));

TEST(DiskFileStream, SeekSetsTheReadPosition) {
    test::TempDir dir;
    spit(dir.file("wad"), "0123456789");
    DiskFileStream f(dir.file("wad"), DiskFileStream::READ | DiskFileStream::WRITE); // reading wins
    ASSERT_TRUE(f.bOk);
    char buffer[4] = {};
    ASSERT_EQ(f.read(buffer, 2), 2);
    // The offset counts from the start of the file. Two bytes are already consumed, so a relative
    // seek would land on 8 and miss the expected "6789".
    ASSERT_TRUE(f.seek(6));
    ASSERT_EQ(f.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    ASSERT_TRUE(f.seek(10)); // the end is a valid position
    EXPECT_EQ(f.read(buffer, 4), 0);
    EXPECT_FALSE(f.seek(11));
    // Neither reaching the end nor the refused seek spoils the stream: it can go back and read
    // again.
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(slurp(dir.file("wad")), "0123456789"); // opened for reading: not truncated
}

TEST(DiskFileStream, EmptyFileHasSizeZero) {
    test::TempDir dir;
    spit(dir.file("empty"), "");
    DiskFileStream f(dir.file("empty"), DiskFileStream::READ);
    ASSERT_TRUE(f.bOk);
    // Size 0 together with bOk set is a valid open, unlike the missing file above.
    EXPECT_EQ(f.size, 0u);
    char c;
    EXPECT_EQ(f.read(&c, 1), 0);
}

TEST(DiskFileStream, WritesLinesWithCrLfPrivately) {
    test::TempDir dir;
    const std::string path = dir.file("out.txt");
    {
        DiskFileStream f(path, DiskFileStream::WRITE);
        ASSERT_TRUE(f.bOk);
        f.writeLine("first");
        f.writeLine("");
        // Only writeLine adds CR LF. write passes its bytes through, so this lone LF must come out
        // unchanged, and the empty line before it becomes a bare CR LF.
        f.write("raw\n", 4);
        f.writeLine("last");
        EXPECT_TRUE(f.close());
        // A closed stream looks like one that failed to open, which is why the later writeLine is
        // dropped and the destructor adds nothing to the file.
        EXPECT_FALSE(f.bOk);
        f.writeLine("after close"); // ignored
    }
    EXPECT_EQ(slurp(path), "first\r\n\r\nraw\nlast\r\n");
    // The mask keeps just the nine access bits; 0600 leaves reading and writing to the owner
    // alone.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_TRUE(otherEntries(dir, {"out.txt"}).empty());
}

TEST(DiskFileStream, TheTargetChangesOnlyWhenTheStreamCloses) {
    test::TempDir dir;
    const std::string path = dir.file("TQZ.cfg");
    spit(path, "old settings");
    const std::string big = pattern(150000); // more than the stream buffers
    {
        DiskFileStream f(path, DiskFileStream::WRITE);
        ASSERT_TRUE(f.bOk);
        f.write(big.data(), static_cast<uint32_t>(big.size()));
        f.writeLine("tail");
        // flush() succeeds without touching the target, so in this mode success does not mean that
        // readers of the path can see the data.
        ASSERT_TRUE(f.flush());
        EXPECT_EQ(slurp(path), "old settings"); // still the old file
    } // the destructor commits
    // The new content is complete: 150000 pattern bytes plus the 6 bytes of "tail" and CR LF, with
    // nothing of the old settings left.
    EXPECT_EQ(slurp(path), big + "tail\r\n");
    EXPECT_TRUE(otherEntries(dir, {"TQZ.cfg"}).empty());
}

TEST(DiskFileStream, WritingIntoAMissingFolderFails) {
    test::TempDir dir;
    // Missing parent folders are not created; the open fails instead.
    DiskFileStream f(dir.file("no/such/folder/file"), DiskFileStream::WRITE);
    EXPECT_FALSE(f.bOk);
    f.writeLine("lost");
    // Writes report nothing, so a caller that ignored bOk learns of the lost line here.
    EXPECT_FALSE(f.close());
    // A regular file where a folder should be.
    spit(dir.file("plain"), "x");
    DiskFileStream g(dir.file("plain") + "/file", DiskFileStream::WRITE | DiskFileStream::INPLACE);
    EXPECT_FALSE(g.bOk);
    EXPECT_FALSE(g.close());
}

TEST(DiskFileStream, ASymlinkAtTheTargetIsReplacedNotFollowed) {
    test::TempDir dir;
    spit(dir.file("victim"), "precious");
    fs::create_symlink(dir.file("victim"), dir.file("save.pro"));
    {
        DiskFileStream f(dir.file("save.pro"), DiskFileStream::WRITE);
        ASSERT_TRUE(f.bOk);
        f.writeLine("profile");
        ASSERT_TRUE(f.close());
    }
    // The file behind the link keeps its bytes, while the name save.pro itself becomes an ordinary
    // file holding the profile.
    EXPECT_EQ(slurp(dir.file("victim")), "precious");
    EXPECT_FALSE(fs::is_symlink(dir.file("save.pro")));
    EXPECT_EQ(slurp(dir.file("save.pro")), "profile\r\n");
}

TEST(DiskFileStream, InPlaceWritingRefusesASymlink) {
    test::TempDir dir;
    spit(dir.file("victim"), "precious");
    fs::create_symlink(dir.file("victim"), dir.file("TQZ.log"));
    // In-place writing truncates at open, so following the link would already empty the victim.
    // The refusal therefore has to come from the open itself, not from a later write.
    DiskFileStream f(dir.file("TQZ.log"), DiskFileStream::WRITE | DiskFileStream::INPLACE);
    EXPECT_FALSE(f.bOk);
    f.writeLine("x");
    EXPECT_EQ(slurp(dir.file("victim")), "precious");
}

TEST(DiskFileStream, InPlaceWritingIsVisibleAtEachFlush) {
    test::TempDir dir;
    const std::string path = dir.file("TQZ.log");
    spit(path, "the previous run's log, longer than the new one");
    // Starts from wider permissions, so the 0600 check below proves that opening an existing file
    // tightens them.
    fs::permissions(path, fs::perms(0644));
    DiskFileStream f(path, DiskFileStream::WRITE | DiskFileStream::INPLACE);
    ASSERT_TRUE(f.bOk);
    EXPECT_EQ(slurp(path), ""); // truncated at open
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0600));
    f.writeLine("one");
    ASSERT_TRUE(f.flush());
    // Read while the stream is still open: in this mode flush() alone makes the lines visible,
    // with no need for close().
    EXPECT_EQ(slurp(path), "one\r\n");
    f.writeLine("two");
    ASSERT_TRUE(f.flush());
    EXPECT_EQ(slurp(path), "one\r\ntwo\r\n");
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(otherEntries(dir, {"TQZ.log"}).empty());
}

// ---------------------------------------------------------------------------

TEST(MemoryFileStream, ReadsWhatRemainsThenNothing) {
    MemoryFileStream m(10);
    ASSERT_NE(m.buffer, nullptr);
    // Filling the buffer directly does not move position, so the first read starts at byte 0.
    for (uint32_t i = 0; i < 10; ++i) m.buffer[i] = static_cast<uint8_t>('a' + i);
    char out[16] = {};
    EXPECT_EQ(m.read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(m.position, 4u);
    // The request for 16 is cut to the 10 - 4 = 6 bytes left, and position then stops at size.
    EXPECT_EQ(m.read(out, 16), 6); // more than remains
    EXPECT_EQ(std::string(out, 6), "efghij");
    EXPECT_EQ(m.read(out, 16), 0);
    EXPECT_EQ(m.position, 10u);
}

TEST(MemoryFileStream, EmptyAndOutOfRangePositions) {
    MemoryFileStream empty(0);
    char c;
    EXPECT_EQ(empty.size, 0u);
    EXPECT_EQ(empty.read(&c, 1), 0);
    MemoryFileStream m(4);
    m.position = 9; // set past the end by a careless creator
    // In 32-bit unsigned arithmetic 4 - 9 wraps to 4294967291, so read must compare position with
    // size before working out what remains.
    EXPECT_EQ(m.read(&c, 1), 0);
}

TEST(FileStream, DeletedThroughTheBase) {
    test::TempDir dir;
    spit(dir.file("a"), "abc");
    std::vector<FileStream*> streams = {new DiskFileStream(dir.file("a"), DiskFileStream::READ),
                                        new MemoryFileStream(3)};
    for (FileStream* s : streams) {
        char buffer[3];
        // Just the count is compared, because the memory stream's bytes were never filled in.
        EXPECT_EQ(s->read(buffer, 3), 3);
        // Deleting a derived stream through FileStream* is defined only if the base destructor is
        // virtual.
        delete s;
    }
}

} // namespace
