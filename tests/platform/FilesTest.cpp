// The POSIX file layer: size-capped reads, atomic writes that fail cleanly,
// private folders, and writes into folders the process may not change.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "qelplat/files.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

using test::slurp;
using test::spit;

// Counts direct entries without descending, and the iterator skips "." and "..", so a folder
// holding just the target gives 1 and a leftover temporary file beside it gives 2.
size_t entryCount(const test::TempDir& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

// Lets writes beyond `limit` bytes per file fail with EFBIG (instead of killing the
// process) for the life of the guard: a disk that fills up midway.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
    // process at the first oversized write.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit now = old_;
        // Lowering just the soft limit keeps this reversible: an unprivileged process cannot raise
        // a hard limit again once it has lowered it.
        now.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() {
        // The limit is restored before the handler, so the low limit is never in force with the
        // default signal action.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

TEST(ReadWholeFile, CapsTheSizeBeforeAllocating) {
    test::TempDir dir;
    spit(dir.file("f"), "hello");
    std::vector<uint8_t> out;
    // The cap is inclusive: five bytes fit a cap of 5 and exceed a cap of 4.
    EXPECT_EQ(plat::readWholeFile(dir.file("f"), out, 5), plat::ReadStatus::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
    EXPECT_EQ(plat::readWholeFile(dir.file("f"), out, 4), plat::ReadStatus::TooLarge);
    // The vector still held "hello" from the successful read, so this shows that a refused read
    // clears old contents.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(plat::readWholeFile(dir.file("missing"), out, 100), plat::ReadStatus::Missing);
    EXPECT_EQ(plat::readWholeFile(dir.str(), out, 100), plat::ReadStatus::Failed);
}

TEST(OpenForRead, OnlyRegularFiles) {
    test::TempDir dir;
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain
    // blocking open would hang the test.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    uint64_t size = 0;
    EXPECT_EQ(plat::openForRead(dir.file("fifo"), &size), -1); // and does not block
    EXPECT_EQ(plat::openForRead(dir.str(), &size), -1);
    spit(dir.file("f"), "abc");
    int fd = plat::openForRead(dir.file("f"), &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 3u);
    char buffer[8];
    EXPECT_EQ(plat::readFrom(fd, buffer, sizeof buffer), 3);
    // Offsets count from the start of the file: after all 3 bytes are read, seeking to 1 leaves
    // "bc", hence the 2 below.
    EXPECT_TRUE(plat::seekTo(fd, 1));
    EXPECT_EQ(plat::readFrom(fd, buffer, sizeof buffer), 2);
    plat::closeFile(fd);
}

TEST(AtomicWrite, AbortLeavesTheTargetAndNoTemporaryFile) {
    test::TempDir dir;
    spit(dir.file("t"), "old");
    plat::AtomicFile file;
    ASSERT_TRUE(plat::beginAtomicWrite(file, dir.file("t")));
    EXPECT_TRUE(plat::writeAll(file, "new", 3));
    EXPECT_EQ(fs::path(file.temp).parent_path(), dir.path()); // next to the target
    plat::abortAtomicWrite(file);
    EXPECT_EQ(slurp(dir.file("t")), "old");
    EXPECT_EQ(entryCount(dir), 1u);
    // Committing after an abort must be refused and must leave the target as it was.
    EXPECT_FALSE(plat::commitAtomicWrite(file));
    EXPECT_EQ(slurp(dir.file("t")), "old");
}

TEST(AtomicWrite, AFailedWriteMidwayKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("TQZ.hst");
    spit(path, "the saved high scores");
    std::string big(300000, 's');
    bool opened, closed;
    {
        // The limit lies below the 300000 bytes written, so the write cannot complete. The stream
        // is declared after the guard and is destroyed first, so its cleanup also runs under the
        // limit.
        FileSizeLimit limit(100000);
        DiskFileStream f(path, DiskFileStream::WRITE);
        opened = f.bOk;
        f.write(big.data(), static_cast<uint32_t>(big.size()));
        EXPECT_FALSE(f.bOk); // the failure shows at once
        // A later small write must not clear the error; close still has to report it.
        f.writeLine("more");
        closed = f.close();
    }
    EXPECT_TRUE(opened);
    EXPECT_FALSE(closed);
    EXPECT_EQ(slurp(path), "the saved high scores");
    EXPECT_EQ(entryCount(dir), 1u); // the temporary file is gone
}

TEST(AtomicWrite, AFailureInTheBufferedTailShowsAtClose) {
    test::TempDir dir;
    const std::string path = dir.file("TQZ.pro");
    spit(path, "profiles");
    bool closed;
    {
        FileSizeLimit limit(10);
        DiskFileStream f(path, DiskFileStream::WRITE);
        f.writeLine("more than ten bytes, held in the stream's buffer");
        EXPECT_TRUE(f.bOk); // nothing reached the file yet
        // Closing flushes the held text, which exceeds the 10-byte limit. A caller that checks bOk
        // after its writes but ignores the result of close would miss this failure.
        closed = f.close();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(slurp(path), "profiles");
    EXPECT_EQ(entryCount(dir), 1u);
}

TEST(AtomicWrite, WholeFileInOneCall) {
    test::TempDir dir;
    EXPECT_TRUE(plat::writeWholeFile(dir.file("a"), "abc", 3));
    EXPECT_EQ(slurp(dir.file("a")), "abc");
    EXPECT_EQ(fs::status(dir.file("a")).permissions() & fs::perms::all, fs::perms(0600));
    // The missing parent folder is not created on the way.
    EXPECT_FALSE(plat::writeWholeFile(dir.file("none/a"), "abc", 3));
    EXPECT_FALSE(plat::writeWholeFile("", "abc", 3));
}

// A process that may not change the folder: unprivileged in a child when the
// tests run as root (root ignores permission bits).
TEST(ReadOnlyFolder, WritesReportFailure) {
    test::TempDir dir;
    fs::create_directory(dir.file("ro"));
    spit(dir.file("ro/TQZ.cfg"), "kept");
    fs::permissions(dir.file("ro"), fs::perms(0555));
    auto attempt = [&] {
        // The group is changed first, since giving up the root user also gives up the right to
        // change groups. Exit code 2 separates a failed switch from code 1, where a stream did not
        // report its failure.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        DiskFileStream atomic(dir.file("ro/TQZ.cfg"), DiskFileStream::WRITE);
        // TQZ.log does not exist yet, so even writing in place needs permission to add an entry to
        // the folder.
        DiskFileStream inPlace(dir.file("ro/TQZ.log"), DiskFileStream::WRITE | DiskFileStream::INPLACE);
        atomic.writeLine("lost");
        bool failed = !atomic.bOk && !atomic.close() && !inPlace.bOk && !inPlace.close();
        // _exit skips destructors, so the child does not tear down the TempDir that the parent
        // still uses.
        _exit(failed ? 0 : 1);
    };
    // The temporary folder must be reachable by the unprivileged user.
    fs::permissions(dir.path(), fs::perms(0755));
    // The fast style forks and runs the statement at once, whereas the threadsafe style starts the
    // test again in a new process, which would build a folder of its own.
    GTEST_FLAG_SET(death_test_style, "fast"); // the child works on this test's folder
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(slurp(dir.file("ro/TQZ.cfg")), "kept");
    EXPECT_FALSE(fs::exists(dir.file("ro/TQZ.log")));
    // Without write permission on the folder, a user other than root could not delete its entries
    // during cleanup.
    fs::permissions(dir.file("ro"), fs::perms(0755));
}

TEST(Folders, MakeDirectoryIsPrivateAndReportsCreation) {
    test::TempDir dir;
    // With an empty mask nothing is filtered out, so the 0700 checked below must come from
    // makeDirectory and not from the caller's umask.
    mode_t oldMask = umask(0);
    EXPECT_TRUE(plat::makeDirectory(dir.file("d")));
    umask(oldMask);
    EXPECT_FALSE(plat::makeDirectory(dir.file("d"))); // exists already
    EXPECT_FALSE(plat::makeDirectory(dir.file("x/y")));
    plat::PathInfo info = plat::pathInfo(dir.file("d"));
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.isDirectory);
    EXPECT_EQ(info.mode, 0700u);
}

TEST(Folders, PathInfoSeesLinksThemselves) {
    test::TempDir dir;
    // A check that followed the link would find nothing, as its target is never created.
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    plat::PathInfo info = plat::pathInfo(dir.file("dangling"));
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.isSymlink);
    EXPECT_FALSE(info.isRegular);
    EXPECT_TRUE(plat::pathExists(dir.file("dangling")));
    EXPECT_FALSE(plat::pathExists(dir.file("nowhere")));
    spit(dir.file("f"), "12345");
    info = plat::pathInfo(dir.file("f"));
    EXPECT_TRUE(info.isRegular);
    EXPECT_EQ(info.size, 5u);
}

TEST(CopyRegularFile, ReplacesTheTargetSafely) {
    test::TempDir dir;
    std::string content(200000, 'c'); // several copy chunks
    spit(dir.file("from"), content);
    spit(dir.file("victim"), "precious");
    // Writing through this link would overwrite "victim", so the copy has to replace the link
    // itself.
    fs::create_symlink(dir.file("victim"), dir.file("to"));
    // With true as the last argument an existing target is refused, and a link counts as existing;
    // false allows replacement.
    EXPECT_FALSE(plat::copyRegularFile(dir.file("from"), dir.file("to"), true)); // exists
    EXPECT_TRUE(plat::copyRegularFile(dir.file("from"), dir.file("to"), false));
    EXPECT_EQ(slurp(dir.file("victim")), "precious");
    EXPECT_FALSE(fs::is_symlink(dir.file("to")));
    EXPECT_EQ(slurp(dir.file("to")), content);
    EXPECT_EQ(fs::status(dir.file("to")).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_FALSE(plat::copyRegularFile(dir.file("missing"), dir.file("to2"), false));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(dir.file("to2")));
}

TEST(Environment, VariablesAndHome) {
    setenv("QEL_FILES_TEST", "value", 1);
    EXPECT_EQ(plat::environmentVariable("QEL_FILES_TEST"), "value");
    unsetenv("QEL_FILES_TEST");
    // An unset variable reads as an empty string, so callers cannot tell it from one set to
    // nothing.
    EXPECT_EQ(plat::environmentVariable("QEL_FILES_TEST"), "");
    std::string home = plat::homeFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/');
}

} // namespace
