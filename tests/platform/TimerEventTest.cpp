// Events, waits, the one-shot timer that sets an event, and the system description
// calls: deterministic on the null backend's fake clocks; the real backend only
// where no time passes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "qelplat/backend.h"
#include "qelplat/winbase.h"

namespace {

// Scripts the null backend's two clocks, the performance counter and the millisecond clock, then
// checks what a wait returns and where it leaves them. Every NullWaitTest begins at counter 5000
// and 700 ms with a fresh event, so the expected values are start plus delay, at 1000 ticks to the
// millisecond. Waiting is what moves time here: a wait runs the clocks on to the due timer or to
// its own timeout. The system tests script a version and a process list and read them back through
// the Windows calls. The real-backend tests switch the shared backend, gather results, and switch
// back to Null before their fatal checks.
constexpr int64_t kFrequency = 1000000; // one tick per microsecond
constexpr UINT kFlags = TIME_ONESHOT | TIME_CALLBACK_EVENT_SET;

int64_t counter() {
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

class NullWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before the setters, so a test starts from the values below and not from
        // what an earlier test left behind.
        plat::null::resetClocks();
        plat::null::resetSystem();
        plat::null::setPerformanceFrequency(kFrequency);
        plat::null::setPerformanceCounter(5000);
        plat::null::setMilliseconds(700);
        // Auto-reset and not signaled: one successful wait consumes a signal, and the first wait
        // in a test cannot succeed unless something sets the event.
        event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
    }
    void TearDown() override {
        CloseHandle(event);
        plat::null::resetSystem();
        plat::null::resetClocks();
    }

    HANDLE event = nullptr;
};

TEST_F(NullWaitTest, TimerSetsTheEventAndTheWaitEndsAtItsDeadline) {
    // Due 15 ms after counter 5000, so at 20000.
    MMRESULT id = timeSetEvent(15, 1, event, 0, kFlags);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(plat::null::pendingTimers(), 1u);
    // The two clocks are scripted separately and must be moved by the same amount: 4000 ticks and
    // 4 ms bring them to 9000 and 704.
    plat::null::advancePerformanceCounter(4000); // 4 ms of work after the timer was set
    plat::null::advanceMilliseconds(4);

    // The deadline counts from when the timer was set, not from when the wait began. The wait
    // therefore adds only the remaining 11 ms, taking the counter from 9000 to 20000 and the
    // milliseconds from 704 to 715, far short of its own 1000 ms timeout.
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(counter(), 5000 + 15000);
    EXPECT_EQ(timeGetTime(), 715u);
    EXPECT_EQ(plat::null::pendingTimers(), 0u);
    // Auto-reset: the wait that the timer ended cleared the event; the timer is gone.
    EXPECT_EQ(WaitForSingleObject(event, 20), WAIT_TIMEOUT);
    // With no timer left, the second wait uses up its whole 20 ms.
    EXPECT_EQ(counter(), 20000 + 20000);
    // The id of a one-shot timer that has fired is no longer known, so killing it is an error.
    EXPECT_EQ(timeKillEvent(id), MMRESULT(MMSYSERR_INVALPARAM));
}

TEST_F(NullWaitTest, TimerDueBeforeTheWaitHasSetTheEventAlready) {
    ASSERT_NE(timeSetEvent(5, 1, event, 0, kFlags), 0u);
    // The timer was due at 10000 and the counter is moved past it to 14000, with no wait running
    // in between.
    plat::null::advancePerformanceCounter(9000);
    plat::null::advanceMilliseconds(9);
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(counter(), 14000); // no time passes: the event was set
}

TEST_F(NullWaitTest, TimerBeyondTheTimeoutFiresOnALaterWait) {
    ASSERT_NE(timeSetEvent(50, 1, event, 0, kFlags), 0u);
    // This wait gives up at 35000 while the timer is due at 55000. The timeout must leave the
    // timer pending with its original deadline.
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    EXPECT_EQ(counter(), 5000 + 30000);
    EXPECT_EQ(timeGetTime(), 730u);
    EXPECT_EQ(plat::null::pendingTimers(), 1u);
    // Alone this wait would last until 65000; the timer ends it after 20 ms, at 55000.
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_OBJECT_0);
    EXPECT_EQ(counter(), 5000 + 50000);
    EXPECT_EQ(timeGetTime(), 750u);
}

TEST_F(NullWaitTest, KilledTimerNeverSetsTheEvent) {
    MMRESULT id = timeSetEvent(10, 1, event, 0, kFlags);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(timeKillEvent(id), MMRESULT(TIMERR_NOERROR));
    // A killed timer is forgotten at once, so its id works for one kill only.
    EXPECT_EQ(timeKillEvent(id), MMRESULT(MMSYSERR_INVALPARAM));
    // The 100 ms wait runs well past the 10 ms at which the timer would have fired.
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
}

TEST_F(NullWaitTest, TimerThatCannotBeSet) {
    struct Case {
        UINT delay;
        void* target;
        UINT flags;
    } cases[] = {
        {0, event, kFlags},                                          // below the minimum period
        {1000001, event, kFlags},                                    // above the maximum period
        {10, event, TIME_PERIODIC | TIME_CALLBACK_EVENT_SET},        // only one-shot timers
        {10, event, TIME_ONESHOT | TIME_CALLBACK_FUNCTION},          // only event timers
        {10, event, TIME_ONESHOT | TIME_CALLBACK_EVENT_PULSE},
        {10, reinterpret_cast<void*>(uintptr_t(0x1234)), kFlags},    // no such event
    };
    // A return of 0 is the failure value of timeSetEvent, so a caller must not treat it as a timer
    // id.
    for (const Case& c : cases) EXPECT_EQ(timeSetEvent(c.delay, 1, c.target, 0, c.flags), 0u) << c.delay;
    // Narrowing the range to 20..40 makes a delay of 10 fail, although the same delay is accepted
    // in KilledTimerNeverSetsTheEvent. The delay of 20 passes, so the minimum itself is allowed.
    plat::null::setTimerCaps(20, 40);
    EXPECT_EQ(timeSetEvent(10, 1, event, 0, kFlags), 0u);
    EXPECT_NE(timeSetEvent(20, 1, event, 0, kFlags), 0u);
    // One timer is pending, the last one: the refused calls left nothing behind.
    EXPECT_EQ(plat::null::pendingTimers(), 1u);
}

TEST_F(NullWaitTest, SetEventAutoAndManualReset) {
    EXPECT_TRUE(SetEvent(event));
    // A signal stays until a wait takes it. The first zero-timeout wait does so, and the second
    // finds the event clear.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // Manual reset and signaled from the start: waits succeed without clearing it, so two in a row
    // both return at once.
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_EQ(counter(), 5000); // nothing waited
}

TEST_F(NullWaitTest, ClosedHandlesAreRefused) {
    HANDLE other = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The timer refers to the event by its handle, and that handle is closed before the timer is
    // due at 10000.
    ASSERT_NE(timeSetEvent(5, 1, other, 0, kFlags), 0u);
    EXPECT_TRUE(CloseHandle(other));
    EXPECT_FALSE(CloseHandle(other));
    EXPECT_FALSE(SetEvent(other));
    EXPECT_EQ(WaitForSingleObject(other, 10), WAIT_FAILED);
    // Moves the counter to 15000, past the deadline. The timer must leave the pending list even
    // though its event no longer exists.
    plat::null::advancePerformanceCounter(10000); // the timer fires into nothing
    EXPECT_EQ(plat::null::pendingTimers(), 0u);
    // Only unnamed events can be created; a name gives null.
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
}

TEST_F(NullWaitTest, InfiniteWaitWithNothingToEndItFails) {
    // No timer is pending and no other thread runs, so nothing could ever set the event. The wait
    // reports failure where it would otherwise hang the test.
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_FAILED);
    ASSERT_NE(timeSetEvent(7, 1, event, 0, kFlags), 0u);
    // Now a pending timer gives the infinite wait an end: 5000 plus 7 ms is 12000.
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(counter(), 12000);
}

TEST_F(NullWaitTest, ScriptedResultComesOnceAndLeavesEverythingAsItWas) {
    ASSERT_NE(timeSetEvent(5, 1, event, 0, kFlags), 0u);
    // The scripted value replaces the outcome of one wait. That wait moves no clock and fires no
    // timer, so the next one still finds the 5 ms timer and succeeds normally.
    plat::null::setNextWaitResult(WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_ABANDONED);
    EXPECT_EQ(counter(), 5000);
    EXPECT_EQ(plat::null::pendingTimers(), 1u);
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
}

TEST_F(NullWaitTest, WithoutACounterTheMillisecondClockCarriesTheDeadlines) {
    // A frequency of 0 stands for a machine without a performance counter. The deadline is then
    // kept in milliseconds: 700 + 25 = 725.
    plat::null::setPerformanceFrequency(0);
    ASSERT_NE(timeSetEvent(25, 1, event, 0, kFlags), 0u);
    EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(timeGetTime(), 725u);
}

// The real backend where no time passes: a set event and a zero timeout.
TEST(RealWait, SignaledEventAndZeroTimeoutReturnAtOnce) {
    // Results are kept in locals and checked only after the backend is Null again, so the later
    // tests do not run on the real one.
    plat::selectBackend(plat::Backend::Real);
    // Auto-reset but already signaled: the first wait returns despite its 1000 ms limit and clears
    // the event, which leaves the second to time out with a limit of 0.
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    DWORD first = WaitForSingleObject(event, 1000);
    DWORD second = WaitForSingleObject(event, 0);
    // A full second of delay leaves ample time to kill the timer before it could fire.
    MMRESULT id = timeSetEvent(1000, 1, event, 0, kFlags);
    MMRESULT killed = timeKillEvent(id);
    CloseHandle(event);
    plat::selectBackend(plat::Backend::Null);
    EXPECT_EQ(first, WAIT_OBJECT_0);
    EXPECT_EQ(second, WAIT_TIMEOUT);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(killed, MMRESULT(TIMERR_NOERROR));
}

class NullSystemTest : public ::testing::Test {
protected:
    void SetUp() override { plat::null::resetSystem(); }
    void TearDown() override { plat::null::resetSystem(); }
};

TEST_F(NullSystemTest, VersionIsScriptedAndNeedsTheRecordSize) {
    OSVERSIONINFOA scripted{};
    scripted.dwMajorVersion = 5;
    scripted.dwMinorVersion = 1;
    scripted.dwBuildNumber = 2600;
    scripted.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(scripted.szCSDVersion, "Service Pack 3");
    plat::null::setVersion(scripted);

    OSVERSIONINFOA info{};
    // The caller must put the record's size in dwOSVersionInfoSize first. Here it is still 0, and
    // the call is refused.
    EXPECT_FALSE(GetVersionExA(&info));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
    EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_STREQ(info.szCSDVersion, "Service Pack 3");
}

TEST_F(NullSystemTest, SnapshotListsTheScriptedProcessesInOrder) {
    // Each entry is process id, parent id and name, so {9, 4, "shell"} comes out below as "9<4
    // shell".
    plat::null::setProcesses({{4, 0, "init"}, {9, 4, "shell"}, {12, 9, "vantorel"}});
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);

    PROCESSENTRY32 entry{};
    EXPECT_FALSE(Process32First(snapshot, &entry)); // the size field must be set
    entry.dwSize = sizeof entry;
    std::vector<std::string> seen;
    for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry))
        seen.push_back(std::to_string(entry.th32ProcessID) + "<" + std::to_string(entry.th32ParentProcessID) +
                       " " + entry.szExeFile);
    EXPECT_EQ(seen, (std::vector<std::string>{"4<0 init", "9<4 shell", "12<9 vantorel"}));
    ASSERT_TRUE(Process32First(snapshot, &entry)); // starts over
    EXPECT_EQ(entry.th32ProcessID, 4u);
    EXPECT_TRUE(CloseHandle(snapshot));
    // Closing ends the snapshot, and continuing the walk with the old handle fails.
    EXPECT_FALSE(Process32Next(snapshot, &entry));

    // A failed snapshot is INVALID_HANDLE_VALUE and not null, so a null check would miss it.
    plat::null::setSnapshotFails(true);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
}

TEST(RealSystem, DescribesThisMachine) {
    plat::selectBackend(plat::Backend::Real);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    BOOL versionOk = GetVersionExA(&info);
    std::string name = plat::operatingSystemName();
    MEMORYSTATUS memory{};
    GlobalMemoryStatus(&memory);

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    bool foundSelf = false;
    DWORD parent = 0;
    if (snapshot != INVALID_HANDLE_VALUE) {
        PROCESSENTRY32 entry{};
        // Without the size Process32First fails, the loop body never runs and foundSelf stays
        // false.
        entry.dwSize = sizeof entry;
        for (BOOL ok = Process32First(snapshot, &entry); ok; ok = Process32Next(snapshot, &entry)) {
            if (entry.th32ProcessID == DWORD(getpid())) {
                foundSelf = true;
                parent = entry.th32ParentProcessID;
                // Ties the test to the name of its executable: renaming the test binary makes this
                // check fail.
                EXPECT_STREQ(entry.szExeFile, "test_platform");
            }
        }
        CloseHandle(snapshot);
    }
    plat::selectBackend(plat::Backend::Null);

    ASSERT_TRUE(versionOk);
    EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_POSIX));
    EXPECT_GT(info.dwMajorVersion, 0u);
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with "Linux ".
    EXPECT_EQ(name.rfind("Linux ", 0), 0u) << name;
    EXPECT_GT(memory.dwTotalPhys, 0u);
    EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);
    EXPECT_LE(memory.dwMemoryLoad, 100u);
    EXPECT_GE(memory.dwTotalPageFile, memory.dwTotalPhys);
    EXPECT_TRUE(foundSelf);
    EXPECT_EQ(parent, DWORD(getppid()));
}

} // namespace
