// Events, waits and the one-shot timer that sets an event. There is no timer
// thread: a timer is a deadline on the monotonic clock, and it fires when a call
// looks at it at or after that deadline. A wait sleeps to the earlier of its own
// deadline and the deadline of a timer that sets its event (an absolute-deadline
// wait on CLOCK_MONOTONIC), so the event is set exactly when the timer is due.
// In the null backend deadlines are on the fake clocks and waits move them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

#include "kernel_objects.h"
#include "qelplat/backend.h"
#include "qelplat/winbase.h"

namespace plat::detail {

namespace {

std::mutex g_handleLock;
std::unordered_map<HANDLE, std::shared_ptr<KernelObject>>& handleTable() {
    static std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> table;
    return table;
}

} // namespace

HANDLE openHandle(std::shared_ptr<KernelObject> object) {
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> lock(g_handleLock);
    handleTable()[handle] = std::move(object);
    return handle;
}

std::shared_ptr<KernelObject> findHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto it = handleTable().find(handle);
    return it == handleTable().end() ? nullptr : it->second;
}

bool closeHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> object; // destroyed after the lock is released
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto it = handleTable().find(handle);
    if (it == handleTable().end()) return false;
    object = std::move(it->second);
    handleTable().erase(it);
    return true;
}

} // namespace plat::detail

namespace {

using plat::detail::KernelObject;

bool isNull() { return plat::currentBackend() == plat::Backend::Null; }

struct Event : KernelObject {
    bool manualReset = false;
    bool signaled = false; // guarded by g_lock
};

// A point in time: nanoseconds of CLOCK_MONOTONIC in the real backend; in the null
// backend the fake counter's ticks (or the fake milliseconds when it has none).
using Instant = int64_t;

struct Timer {
    std::weak_ptr<Event> event; // a closed event makes the timer fire into nothing
    Instant deadline;
    uint32_t deadlineMs; // null backend: the millisecond clock at the deadline
};

std::mutex g_lock;
std::condition_variable g_changed;
std::map<MMRESULT, Timer> g_timers; // by id, so by creation order
MMRESULT g_nextTimerId = 1;
bool g_haveScriptedResult = false;
DWORD g_scriptedResult = WAIT_OBJECT_0;

int64_t nullFrequency() {
    LARGE_INTEGER f{};
    return QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
}

Instant now() {
    if (!isNull()) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    if (nullFrequency() > 0) {
        LARGE_INTEGER c{};
        QueryPerformanceCounter(&c);
        return c.QuadPart;
    }
    return timeGetTime();
}

// The length of `ms` milliseconds in Instant units.
Instant span(uint32_t ms) {
    if (!isNull()) return int64_t(ms) * 1000000;
    int64_t f = nullFrequency();
    return f > 0 ? int64_t(ms) * f / 1000 : int64_t(ms);
}

// Sets the events of the timers that are due; g_lock is held.
void fireDueTimers(Instant t) {
    bool fired = false;
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        if (it->second.deadline > t) {
            ++it;
            continue;
        }
        if (auto event = it->second.event.lock()) {
            event->signaled = true;
            fired = true;
        }
        it = g_timers.erase(it);
    }
    if (fired) g_changed.notify_all();
}

// The earliest timer that sets `event`; g_timers.end() when none does.
std::map<MMRESULT, Timer>::iterator firstTimerOf(const std::shared_ptr<Event>& event) {
    auto best = g_timers.end();
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
        if (it->second.event.lock() != event) continue;
        if (best == g_timers.end() || it->second.deadline < best->second.deadline) best = it;
    }
    return best;
}

// Moves both fake clocks forward to a deadline.
void advanceNullClocks(Instant toInstant, uint32_t toMs) {
    Instant from = now();
    if (nullFrequency() > 0 && toInstant > from) plat::null::advancePerformanceCounter(toInstant - from);
    int32_t ms = static_cast<int32_t>(toMs - timeGetTime());
    if (ms > 0) plat::null::advanceMilliseconds(static_cast<uint32_t>(ms));
}

// Ends a wait that its event ended.
DWORD consume(Event& event) {
    if (!event.manualReset) event.signaled = false;
    return WAIT_OBJECT_0;
}

DWORD waitNull(const std::shared_ptr<Event>& event, DWORD milliseconds) {
    Instant t = now();
    fireDueTimers(t);
    if (event->signaled) return consume(*event);
    auto timer = firstTimerOf(event);
    if (timer != g_timers.end() &&
        (milliseconds == INFINITE || timer->second.deadline - t <= span(milliseconds))) {
        advanceNullClocks(timer->second.deadline, timer->second.deadlineMs);
        fireDueTimers(now());
        return consume(*event);
    }
    // Nothing could ever end this wait: a test would hang here.
    if (milliseconds == INFINITE) return WAIT_FAILED;
    advanceNullClocks(t + span(milliseconds), timeGetTime() + milliseconds);
    fireDueTimers(now());
    return WAIT_TIMEOUT;
}

DWORD waitReal(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Event>& event,
               DWORD milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Instant start = now();
    const Instant limit = milliseconds == INFINITE ? std::numeric_limits<Instant>::max()
                                                   : start + span(milliseconds);
    for (;;) {
        Instant t = now();
        fireDueTimers(t);
        if (event->signaled) return consume(*event);
        if (t >= limit) return WAIT_TIMEOUT;
        Instant wake = limit;
        auto timer = firstTimerOf(event);
        if (timer != g_timers.end() && timer->second.deadline < wake) wake = timer->second.deadline;
        if (wake == std::numeric_limits<Instant>::max()) {
            g_changed.wait(lock);
        } else {
            g_changed.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(wake)));
        }
    }
}

} // namespace

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name && *name) return nullptr;
    auto event = std::make_shared<Event>();
    event->manualReset = manualReset != FALSE;
    event->signaled = initialState != FALSE;
    return plat::detail::openHandle(event);
}

BOOL SetEvent(HANDLE handle) {
    auto event = plat::detail::findHandleAs<Event>(handle);
    if (!event) return FALSE;
    std::lock_guard<std::mutex> lock(g_lock);
    event->signaled = true;
    g_changed.notify_all();
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) { return plat::detail::closeHandle(handle) ? TRUE : FALSE; }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto event = plat::detail::findHandleAs<Event>(handle);
    std::unique_lock<std::mutex> lock(g_lock);
    if (isNull() && g_haveScriptedResult) {
        g_haveScriptedResult = false;
        return g_scriptedResult;
    }
    if (!event) return WAIT_FAILED;
    return isNull() ? waitNull(event, milliseconds) : waitReal(lock, event, milliseconds);
}

MMRESULT timeSetEvent(UINT delay, UINT, void* callback, DWORD_PTR, UINT flags) {
    const UINT kind = flags & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE);
    if ((flags & TIME_PERIODIC) || kind != TIME_CALLBACK_EVENT_SET) return 0;
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return 0;
    if (delay < caps.wPeriodMin || delay > caps.wPeriodMax) return 0;
    auto event = plat::detail::findHandleAs<Event>(callback);
    if (!event) return 0;

    std::lock_guard<std::mutex> lock(g_lock);
    MMRESULT id = g_nextTimerId++;
    if (g_nextTimerId == 0) g_nextTimerId = 1;
    g_timers[id] = Timer{event, now() + span(delay), timeGetTime() + delay};
    return id;
}

MMRESULT timeKillEvent(MMRESULT timerId) {
    std::lock_guard<std::mutex> lock(g_lock);
    // A timer whose time has come has fired already, as a timer thread would have.
    fireDueTimers(now());
    return g_timers.erase(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

namespace plat::null {

void setNextWaitResult(DWORD result) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_haveScriptedResult = true;
    g_scriptedResult = result;
}

size_t pendingTimers() {
    std::lock_guard<std::mutex> lock(g_lock);
    fireDueTimers(now());
    return g_timers.size();
}

void resetSystem() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_timers.clear();
        g_haveScriptedResult = false;
    }
    plat::detail::resetNullSystemInfo();
}

} // namespace plat::null
