// The fatal-error path, the assertion and error texts, function names and
// HRESULT names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "qelplat/backend.h"
#include "support/FileText.h"
#include "support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

using test::slurp;

// The size check comes first because the subtraction is unsigned: for a tail longer than the
// string it would wrap, and compare would throw for a position past the end.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The name is what remains without the return type, qualifiers, arguments, template arguments, the
// anonymous namespace and lambda parts. A plain cut at the first space or parenthesis would fail
// on several rows: template arguments hold spaces and commas, operator() has parentheses in its
// name, "operator bool" has a space, and a returned function pointer wraps the name in
// parentheses.
TEST(QelFunctionName, ClassAndMethodFromTheDecoratedName) {
    struct Case {
        const char* pretty;
        const char* name;
    } cases[] = {
        {"void Foo::bar(int)", "Foo::bar"},
        {"Foo::Foo()", "Foo::Foo"},
        {"virtual Foo::~Foo()", "Foo::~Foo"},
        {"static RuntimeClass* Foo::staticClass()", "Foo::staticClass"},
        {"std::string Foo::name() const", "Foo::name"},
        {"virtual int32_t Foo::read(void*, uint32_t) noexcept", "Foo::read"},
        {"void Foo<T>::bar() [with T = int]", "Foo::bar"},
        {"std::vector<std::pair<int, int> > Foo::list(const std::map<int, int>&) const", "Foo::list"},
        {"int main(int, char**)", "main"},
        {"void {anonymous}::helper()", "helper"},
        {"void (anonymous namespace)::Foo::bar()", "Foo::bar"}, // clang's spelling
        {"bool Foo::operator==(const Foo&) const", "Foo::operator=="},
        {"bool Foo::operator<(const Foo&) const", "Foo::operator<"},
        {"void Foo::operator()(int)", "Foo::operator()"},
        {"Foo::operator bool() const", "Foo::operator bool"},
        {"Asteroid::ConstructRpc::executeLocally()", "Asteroid::ConstructRpc::executeLocally"},
        {"Foo::bar()::<lambda(int)>", "Foo::bar"},
        {"auto Foo::bar()::(lambda at a.cpp:3:5)::operator()() const", "Foo::bar"},
        {"const char* (* Foo::pick())(int)", "Foo::pick"},
    };
    for (const Case& c : cases) EXPECT_EQ(qelFunctionName(c.pretty), c.name) << c.pretty;
}

struct Probe {
    // The struct sits in an anonymous namespace, so the expected "Probe::method" also shows that
    // this part is dropped from a real compiler-made name.
    std::string method() const { return QEL_FUNC; }
};

TEST(QelFunctionName, TheMacroNamesTheEnclosingMethod) { EXPECT_EQ(Probe().method(), "Probe::method"); }

TEST(HresultText, SuccessCodesAndDirectXNames) {
    struct Case {
        // Where long has 64 bits, the cast rows arrive as negative numbers and the row with the L
        // suffix as a positive one. Both have the same low 32 bits and must give the same text, so
        // the sign of the long can't decide between success and failure.
        long hr;
        const char* text;
    } cases[] = {
        {0, "S_OK"},
        {1, "S_OK"}, // every success code reads S_OK
        {0x7FFFFFFF, "S_OK"},
        {static_cast<int32_t>(0x88760868), "D3DERR_DEVICELOST (0x88760868)"},
        {static_cast<int32_t>(0x88760869), "D3DERR_DEVICENOTRESET (0x88760869)"},
        {static_cast<int32_t>(0x8876086C), "D3DERR_INVALIDCALL (0x8876086c)"},
        {static_cast<int32_t>(0x8876086A), "D3DERR_NOTAVAILABLE (0x8876086a)"},
        {static_cast<int32_t>(0x8876017C), "D3DERR_OUTOFVIDEOMEMORY (0x8876017c)"},
        {static_cast<int32_t>(0x8007000E), "E_OUTOFMEMORY (0x8007000e)"},
        {static_cast<int32_t>(0x80004005), "E_FAIL (0x80004005)"},
        {static_cast<int32_t>(0x80001234), "Unknown (0x80001234)"},
        // A value handed over as an unsigned 32-bit number reads the same.
        {0x88760868L, "D3DERR_DEVICELOST (0x88760868)"},
    };
    for (const Case& c : cases) EXPECT_EQ(hresultText(c.hr), c.text) << std::hex << c.hr;
}

TEST(ConcatCString, JoinsBothParts) {
    EXPECT_EQ(concatCString("./", "TQZ.cfg"), "./TQZ.cfg");
    // A null first part counts as empty.
    EXPECT_EQ(concatCString(nullptr, "x"), "x");
}

TEST(QelLogLine, EngineFormThroughTheRootsLogger) {
    // The first call has no root and the second has a root but no logger. Both have to return
    // quietly, as logging can be reached before the services exist.
    qelLogLine("Nobody::listens", "no root, no logger, no crash");
    test::TestRoot root;
    plat::null::resetClocks();
    qelLogLine("Nobody::listens", "a root without a logger");
    Logger logger;
    root.root->logger = &logger;
    QEL_LOG("%d %s", 3, "items");
    // The logger is a local and is destroyed before the root, so the root's pointer is cleared
    // while both are still alive.
    root.root->logger = nullptr;
    std::string log = slurp(root.dir.file("TQZ.log"));
    // Only the end is compared, because the log begins with header lines. The class part is the
    // one googletest builds from the suite and test names, so renaming this test changes the
    // expected text.
    EXPECT_TRUE(endsWith(log, "\tQelLogLine_EngineFormThroughTheRootsLogger_Test::TestBody(): 3 items\r\n")) << log;
}

// ---------------------------------------------------------------------------
// The fatal path runs in a child process. "fast" death tests fork without
// re-running the test, so the child shares the parent's temporary folder.

class FatalPath : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        plat::null::resetClocks();
        plat::null::setMilliseconds(500);
    }
    void TearDown() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The hook is global and would otherwise run in the fatal path of a later test.
        qelCrashGraphicsHook = nullptr;
    }

    // The root's logger and error manager, as the engine root creates them.
    void startServices() {
        // The logger is in the root before the error manager is constructed, because that
        // constructor writes the "Starting..." line which one of the tests looks for in the crash
        // log.
        logger = new Logger;
        root.root->logger = logger;
        errorManager = new ErrorManager;
        root.root->errorManager = errorManager;
    }
    // A test may have deleted the root, so it is checked first. The root's pointers are cleared
    // before the objects go. When startServices was not called both members are null, and deleting
    // null does nothing.
    void stopServices() {
        if (root.root) {
            root.root->errorManager = nullptr;
            root.root->logger = nullptr;
        }
        delete errorManager;
        delete logger;
    }
    // The body of the destructor runs before the members are destroyed, so the root can still be
    // reached here.
    ~FatalPath() override { stopServices(); }

    std::string crashLog() const { return root.dataFolder() + "crash.TQZ.log"; }

    test::TestRoot root;
    Logger* logger = nullptr;
    ErrorManager* errorManager = nullptr;
};

// The number of the line right below, where the assertion stands. Nothing may be put between the
// two, or the expected text no longer matches.
constexpr int kAssertLine = __LINE__ + 1;
void failingAssertion() { QEL_ASSERT(1 + 1 == 3); }

TEST_F(FatalPath, AssertionText) {
    startServices();
    // The child exits with 255, and its error output is matched against a regular expression,
    // hence the escaped dot. "Error: " appears twice: once from the way the message is shown and
    // once from the assertion's own text.
    EXPECT_EXIT(failingAssertion(), ::testing::ExitedWithCode(255),
                "Error: Error: Assertion failed\\.");
    std::string expected = format("Error: Assertion failed.\n Statement: 1 + 1 == 3\n Function: "
                                  "failingAssertion()\n File: %s\n Line: %d",
                                  __FILE__, kAssertLine);
    // The child wrote this file and the parent reads it, which works because both use the same
    // temporary folder.
    std::string log = slurp(crashLog());
    EXPECT_NE(log.find("\tErrorManager::error(): " + expected + "\r\n"), std::string::npos) << log;
}

TEST_F(FatalPath, ErrorTextAndTheCrashLogsLastLines) {
    startServices();
    // Counts on the failing macro starting on the very next line, so the two have to stay
    // together.
    int line = __LINE__ + 1;
    EXPECT_EXIT(QEL_ERROR("File '%s' does not exist.", "levels.wad"), ::testing::ExitedWithCode(255),
                "Error: Error: File 'levels.wad' does not exist\\.");
    std::string message = format("Error: File 'levels.wad' does not exist.\n Function: "
                                 "FatalPath_ErrorTextAndTheCrashLogsLastLines_Test::TestBody()\n File: "
                                 "%s\n Line: %d",
                                 __FILE__, line);
    std::string log = slurp(crashLog());
    EXPECT_TRUE(endsWith(log, "\tErrorManager::error(): " + message +
                                  "\r\n\tErrorManager::error(): Forced exit.\r\n"))
        << log;
    // The copy holds the whole log, header first.
    EXPECT_EQ(log.rfind("\tApplication: TQZ version 3.60int\r\n", 0), 0u);
    EXPECT_NE(log.find("\tErrorManager::ErrorManager(): Starting...\r\n"), std::string::npos);
}

TEST_F(FatalPath, WithoutARootTheMessageIsStillShown) {
    delete root.root;
    root.root = nullptr;
    // The rest of the test means something only if deleting the root has also cleared the global
    // pointer.
    ASSERT_EQ(theQel, nullptr);
    EXPECT_EXIT(qelFatalError("Class table row '%s' is inconsistent.", "Foo"),
                ::testing::ExitedWithCode(255), "Error: Class table row 'Foo' is inconsistent\\.");
    EXPECT_EXIT(QEL_ASSERT(false), ::testing::ExitedWithCode(255), "Statement: false");
}

// startServices is not called, so the root has neither a logger nor an error manager. The message
// and the exit code must come out all the same.
TEST_F(FatalPath, WithoutALoggerThereIsNoCrashLog) {
    EXPECT_EXIT(qelFatalError("early"), ::testing::ExitedWithCode(255), "Error: early");
    EXPECT_FALSE(fs::exists(crashLog()));
}

// A stand-in for the graphics: a pointer the path only tests, never follows.
QelGraphics* fakeGraphics() {
    static int anything;
    return reinterpret_cast<QelGraphics*>(&anything);
}

// The hook runs in the child, whose memory the parent can't see, so it leaves a file as proof. The
// name is relative and lands in the test's folder, where the parent looks for it.
void markHookRan() { std::ofstream("hook-ran") << "yes"; }

TEST_F(FatalPath, GraphicsStepsRunOnlyWithGraphics) {
    startServices();
    qelCrashGraphicsHook = markHookRan;
    // The hook is already set here, so only the missing graphics pointer can keep it from running.
    EXPECT_EXIT(qelFatalError("no graphics yet"), ::testing::ExitedWithCode(255), "no graphics yet");
    EXPECT_FALSE(fs::exists(root.dir.file("hook-ran")));

    root.root->graphics = fakeGraphics();
    EXPECT_EXIT(qelFatalError("with graphics"), ::testing::ExitedWithCode(255), "with graphics");
    // The fake pointer is taken out of the root before teardown, where it must not be used as a
    // real object.
    root.root->graphics = nullptr;
    EXPECT_TRUE(fs::exists(root.dir.file("hook-ran")));
}

// Raises a second fatal error while the first one is still being handled.
void failInsideGraphics() { QEL_ERROR("%s", "device reset failed"); }

TEST_F(FatalPath, AFatalErrorInsideThePathStillExits) {
    startServices();
    root.root->graphics = fakeGraphics();
    qelCrashGraphicsHook = failInsideGraphics;
    // The second message has to reach the output, and the process still has to end with 255. A
    // path that ran the hook again for the second error would recurse without end.
    EXPECT_EXIT(qelFatalError("outer"), ::testing::ExitedWithCode(255), "device reset failed");
    root.root->graphics = nullptr;
    std::string log = slurp(crashLog());
    EXPECT_NE(log.find("device reset failed"), std::string::npos);
    EXPECT_TRUE(endsWith(log, "\tErrorManager::error(): Forced exit.\r\n")) << log;
}

TEST_F(FatalPath, SetsShuttingDownFirst) {
    startServices();
    root.root->graphics = fakeGraphics();
    // The graphics steps run after the flag is set: they can see it.
    qelCrashGraphicsHook = [] {
        // Runs in the child, so the flag's value is passed to the parent through a file.
        if (theQel->shuttingDown) std::ofstream("was-shutting-down") << "yes";
    };
    EXPECT_EXIT(qelFatalError("x"), ::testing::ExitedWithCode(255), "");
    root.root->graphics = nullptr;
    EXPECT_TRUE(fs::exists(root.dir.file("was-shutting-down")));
}

TEST(ErrorManagerClass, IsRegisteredAndLogsItsStart) {
    test::TestRoot root;
    plat::null::resetClocks();
    Logger logger;
    root.root->logger = &logger;
    {
        ErrorManager manager;
        ASSERT_NE(manager.getClass(), nullptr);
        EXPECT_EQ(manager.getClass()->name, "ErrorManager");
    }
    root.root->logger = nullptr;
    // The manager is already destroyed when the log is read, so its start line being last shows
    // that its destructor logs nothing. The logger is still alive, so lines have to reach the file
    // as they are written.
    EXPECT_TRUE(endsWith(slurp(root.dir.file("TQZ.log")), "\tErrorManager::ErrorManager(): Starting...\r\n"));
}

} // namespace
