// The system description calls: version from uname, memory from sysinfo and
// /proc/meminfo, the process snapshot from /proc; scripted in the null backend.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_objects.h"
#include "qelplat/backend.h"
#include "qelplat/winbase.h"

namespace {

using plat::null::ProcessRecord;

// Answers Windows-style queries about version, memory and processes. The calls that gather data
// ask isNull which backend is active: the null one copies from a single NullSystem that the
// plat::null setters fill under g_lock, the real one reads uname, sysinfo and /proc during the
// call. A process listing is copied whole into a Snapshot behind a handle, and Process32First and
// Process32Next then walk that copy through fillEntry. Later changes to the processes therefore do
// not show in an open snapshot.
bool isNull() { return plat::currentBackend() == plat::Backend::Null; }

struct NullSystem {
    OSVERSIONINFOA version{};
    std::string name;
    MEMORYSTATUS memory{};
    std::vector<ProcessRecord> processes;
    bool snapshotFails = false;

    // Construction goes through reset, so first use and resetNullSystemInfo yield the same
    // defaults.
    NullSystem() { reset(); }
    void reset() {
        version = OSVERSIONINFOA{};
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        version.dwMajorVersion = 1;
        version.dwPlatformId = VER_PLATFORM_POSIX;
        name = "Null 1.0";
        memory = MEMORYSTATUS{};
        memory.dwLength = sizeof(MEMORYSTATUS);
        // Agrees with the sizes below: 512 MiB of 1 GiB is free, so the load is 50 percent.
        memory.dwMemoryLoad = 50;
        memory.dwTotalPhys = SIZE_T(1) << 30;
        memory.dwAvailPhys = SIZE_T(1) << 29;
        memory.dwTotalPageFile = SIZE_T(1) << 31;
        // 3 << 29 is 1.5 GiB, out of the 2 GiB total.
        memory.dwAvailPageFile = SIZE_T(3) << 29;
        memory.dwTotalVirtual = SIZE_T(1) << 31;
        memory.dwAvailVirtual = SIZE_T(1) << 30;
        processes.clear();
        snapshotFails = false;
    }
};

// Guards the contents of nullSystem(), which takes no lock itself: callers lock first and hold it
// while they read or write. It is not recursive, so code holding it must not call a function here
// that locks it again.
std::mutex g_lock;
NullSystem& nullSystem() {
    static NullSystem system;
    return system;
}

// "6.1.0-18-amd64" gives 6, 1, 0; missing numbers are 0.
void parseRelease(const char* release, DWORD numbers[3]) {
    const char* p = release;
    for (int i = 0; i < 3; ++i) {
        numbers[i] = 0;
        if (*p < '0' || *p > '9') break;
        char* end = nullptr;
        unsigned long value = std::strtoul(p, &end, 10);
        numbers[i] = static_cast<DWORD>(value);
        p = end;
        if (*p != '.') break;
        ++p;
    }
}

// Cuts text that does not fit and still terminates it: "bash" into 4 bytes becomes "bas" and a
// zero. The size must be at least 1, since size - 1 would wrap around at 0.
void copyText(char* out, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// A field of /proc/meminfo in bytes; -1 when it is not there.
int64_t meminfoBytes(const char* key) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        // The colon must follow at once, so a key does not match a longer field name that merely
        // starts with it.
        if (line.compare(0, keyLength, key) != 0 || line.size() <= keyLength || line[keyLength] != ':')
            continue;
        // strtoll skips the padding and stops at the unit. The file counts in kB of 1024 bytes, so
        // "2048 kB" gives 2097152.
        return std::strtoll(line.c_str() + keyLength + 1, nullptr, 10) * 1024;
    }
    return -1;
}

// The process's own address space in bytes (VmSize); 0 when unknown.
uint64_t ownVirtualSize() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 7, "VmSize:") == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    return 0;
}

// One process from /proc/<pid>/stat: "pid (comm) state ppid ... num_threads ...".
// The command name may hold blanks and parentheses, so it ends at the last ')'.
bool readProcess(DWORD pid, ProcessRecord& record, DWORD& threads) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lu/stat", static_cast<unsigned long>(pid));
    std::ifstream in(path);
    // If the process is gone the stream yields no text, the parentheses are not found, and the
    // function returns false.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    record.processId = pid;
    record.exeFile = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    unsigned long parent = 0;
    if (!(rest >> state >> parent)) return false;
    record.parentProcessId = static_cast<DWORD>(parent);
    // Fields 5 to 19 lie between the parent id and the thread count.
    std::string skip;
    for (int i = 0; i < 15 && rest >> skip; ++i) {
    }
    unsigned long count = 0;
    // A missing thread count does not reject the process; it is reported with 0 threads.
    threads = (rest >> count) ? static_cast<DWORD>(count) : 0;
    return true;
}

// A frozen process list plus the position of the next entry to hand out. The position belongs to
// the object, so everyone using the same handle advances the same walk.
struct Snapshot : plat::detail::KernelObject {
    struct Entry {
        ProcessRecord record;
        DWORD threads;
    };
    std::vector<Entry> entries;
    size_t next = 0;
};

void takeRealSnapshot(Snapshot& snapshot) {
    DIR* dir = ::opendir("/proc");
    // Leaves the snapshot empty, which CreateToolhelp32Snapshot reports as an invalid handle.
    if (!dir) return;
    std::vector<DWORD> ids;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Process folders are named by number; this passes over entries such as "." and "self".
        if (*name < '1' || *name > '9') continue;
        char* end = nullptr;
        unsigned long pid = std::strtoul(name, &end, 10);
        if (*end == '\0' && pid <= 0xFFFFFFFFul) ids.push_back(static_cast<DWORD>(pid));
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the walk go by ascending process id.
    std::sort(ids.begin(), ids.end());
    for (DWORD pid : ids) {
        Snapshot::Entry entry;
        // A process that ended since the folder was listed is left out.
        if (readProcess(pid, entry.record, entry.threads)) snapshot.entries.push_back(entry);
    }
}

BOOL fillEntry(HANDLE handle, PROCESSENTRY32* out, bool first) {
    auto snapshot = plat::detail::findHandleAs<Snapshot>(handle);
    // The caller must set dwSize before the call, as the Windows interface requires.
    if (!snapshot || !out || out->dwSize < sizeof(PROCESSENTRY32)) return FALSE;
    if (first) snapshot->next = 0;
    // At the end neither the position nor the caller's entry changes, so further Process32Next
    // calls keep failing until Process32First rewinds.
    if (snapshot->next >= snapshot->entries.size()) return FALSE;
    const Snapshot::Entry& entry = snapshot->entries[snapshot->next++];
    // Saved because the reset below clears it, and a caller looping with the same structure needs
    // it intact for the next call.
    DWORD size = out->dwSize;
    *out = PROCESSENTRY32{};
    out->dwSize = size;
    out->th32ProcessID = entry.record.processId;
    out->th32ParentProcessID = entry.record.parentProcessId;
    out->cntThreads = entry.threads;
    copyText(out->szExeFile, sizeof out->szExeFile, entry.record.exeFile);
    return TRUE;
}

} // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) return FALSE;
    if (isNull()) {
        std::lock_guard<std::mutex> lock(g_lock);
        *info = nullSystem().version;
        // setVersion stores its argument unchecked, so the size is written afresh here.
        info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        return TRUE;
    }
    struct utsname names {};
    if (::uname(&names) != 0) return FALSE;
    DWORD numbers[3];
    parseRelease(names.release, numbers);
    *info = OSVERSIONINFOA{};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    info->dwMajorVersion = numbers[0];
    info->dwMinorVersion = numbers[1];
    info->dwBuildNumber = numbers[2];
    info->dwPlatformId = VER_PLATFORM_POSIX;
    copyText(info->szCSDVersion, sizeof info->szCSDVersion, names.version);
    return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    if (isNull()) {
        std::lock_guard<std::mutex> lock(g_lock);
        *status = nullSystem().memory;
        return;
    }
    *status = MEMORYSTATUS{};
    // Set before sysinfo is asked, so a failure there still leaves a valid length with all other
    // fields zero.
    status->dwLength = sizeof(MEMORYSTATUS);
    struct sysinfo si {};
    if (::sysinfo(&si) != 0) return;
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    const uint64_t total = uint64_t(si.totalram) * unit;
    int64_t available = meminfoBytes("MemAvailable");
    // Without the MemAvailable field, free plus buffer memory serves as the estimate.
    if (available < 0) available = int64_t((uint64_t(si.freeram) + si.bufferram) * unit);
    // Capped at the total, or the unsigned load calculation below could wrap around.
    const uint64_t avail = std::min<uint64_t>(uint64_t(available), total);
    status->dwTotalPhys = total;
    status->dwAvailPhys = avail;
    // With 8 GiB in total and 2 GiB available this is 100 - 25 = 75. A total of 0 would otherwise
    // divide by zero.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - avail * 100 / total) : 0;
    // The page file figures cover physical memory and swap together, not swap alone.
    status->dwTotalPageFile = total + uint64_t(si.totalswap) * unit;
    status->dwAvailPageFile = avail + uint64_t(si.freeswap) * unit;
    // The user address space: the process's limit, else the 47 bits of x86-64.
    uint64_t space = uint64_t(1) << 47;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) space = limit.rlim_cur;
    const uint64_t used = ownVirtualSize();
    status->dwTotalVirtual = space;
    // An unknown usage counts as 0 and reports the whole space as available; usage at or above the
    // limit gives 0 rather than wrapping.
    status->dwAvailVirtual = used < space ? space - used : 0;
}

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS)) return INVALID_HANDLE_VALUE;
    auto snapshot = std::make_shared<Snapshot>();
    if (isNull()) {
        std::lock_guard<std::mutex> lock(g_lock);
        if (nullSystem().snapshotFails) return INVALID_HANDLE_VALUE;
        // Scripted records are given a thread count of 1.
        for (const ProcessRecord& record : nullSystem().processes) snapshot->entries.push_back({record, 1});
    } else {
        takeRealSnapshot(*snapshot);
        // An empty list is a failure only here, as /proc should at least show this process; an
        // empty scripted list still opens a handle.
        if (snapshot->entries.empty()) return INVALID_HANDLE_VALUE;
    }
    return plat::detail::openHandle(snapshot);
}

BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry) { return fillEntry(snapshot, entry, true); }
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) { return fillEntry(snapshot, entry, false); }

namespace plat {

std::string operatingSystemName() {
    if (isNull()) {
        std::lock_guard<std::mutex> lock(g_lock);
        return nullSystem().name;
    }
    struct utsname names {};
    if (::uname(&names) != 0) return "unknown";
    return std::string(names.sysname) + " " + names.release;
}

namespace null {

void setVersion(const OSVERSIONINFOA& info) {
    std::lock_guard<std::mutex> lock(g_lock);
    nullSystem().version = info;
}
void setOperatingSystemName(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_lock);
    nullSystem().name = name;
}
void setMemoryStatus(const MEMORYSTATUS& status) {
    std::lock_guard<std::mutex> lock(g_lock);
    // GlobalMemoryStatus hands this back unchanged, so the caller must fill in dwLength and a
    // matching load itself.
    nullSystem().memory = status;
}
void setProcesses(const std::vector<ProcessRecord>& processes) {
    std::lock_guard<std::mutex> lock(g_lock);
    nullSystem().processes = processes;
}
void setSnapshotFails(bool fails) {
    std::lock_guard<std::mutex> lock(g_lock);
    // Stays in force until set to false or until resetNullSystemInfo runs.
    nullSystem().snapshotFails = fails;
}

} // namespace null

namespace detail {

void resetNullSystemInfo() {
    std::lock_guard<std::mutex> lock(g_lock);
    nullSystem().reset();
}

} // namespace detail
} // namespace plat
