// Kernel events, the one-shot multimedia timer that sets an event, waits, and the
// system description calls (version, memory, process snapshot) in their Windows
// shapes. The null backend makes them deterministic and scriptable (plat::null).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qelplat/win32.h"

using SIZE_T = size_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// The calling thread's code of its last failure, for the calls that say they leave one.
DWORD GetLastError();
void SetLastError(DWORD errorCode);

// Events and waits. Handles are valid on the thread that made them and on any other;
// a wait returns when its event is set, or after the timeout.
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// Security attributes are accepted and ignored; named events are not supported.
HANDLE CreateEventA(void* securityAttributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
// Closes an event or a process snapshot. False for a handle that is not open.
BOOL CloseHandle(HANDLE handle);
// An auto-reset event is cleared by the wait that it ends.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// One-shot multimedia timer that sets an event. Only TIME_ONESHOT together with
// TIME_CALLBACK_EVENT_SET is supported: `callback` is then the event handle. A delay
// outside the range timeGetDevCaps reports (0 ms among them) sets no timer: 0.
#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000
#define TIME_CALLBACK_EVENT_SET 0x0010
#define TIME_CALLBACK_EVENT_PULSE 0x0020
#define MMSYSERR_INVALPARAM 11
MMRESULT timeSetEvent(UINT delay, UINT resolution, void* callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(MMRESULT timerId);

// Operating system version. On Linux the numbers come from the kernel release,
// szCSDVersion holds the kernel's version text and the platform id is
// VER_PLATFORM_POSIX, which no Windows row matches.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_PLATFORM_POSIX 0x100
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize; // set by the caller to sizeof(OSVERSIONINFOA)
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
BOOL GetVersionExA(OSVERSIONINFOA* info);

// Memory figures in bytes. On Linux the page file is memory plus swap and the
// virtual figures are the process's address space.
struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent of physical memory in use
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

// Process snapshot: every process at the time of the call, by ascending id. On
// Linux szExeFile is the process's command name.
#define TH32CS_SNAPPROCESS 0x00000002
struct PROCESSENTRY32 {
    DWORD dwSize; // set by the caller to sizeof(PROCESSENTRY32)
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    char szExeFile[MAX_PATH];
};
// INVALID_HANDLE_VALUE when no snapshot can be taken; close with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);

namespace plat {

// The name and release of the running system ("Linux 6.1.0-18-amd64").
std::string operatingSystemName();

namespace null {

// Waits of the null backend take no real time: a wait that its timer ends moves
// both fake clocks to the timer's deadline, a wait that times out moves them by the
// timeout. The next wait returns `result` at once instead (once), without moving
// the clocks or touching the event.
void setNextWaitResult(DWORD result);
// Timers not yet fired.
size_t pendingTimers();

struct ProcessRecord {
    DWORD processId;
    DWORD parentProcessId;
    std::string exeFile;
};
// What the system calls report. Defaults: version 1.0 build 0 with the POSIX
// platform id, name "Null 1.0", 1 GB of memory half free, no processes.
void setVersion(const OSVERSIONINFOA& info);
void setOperatingSystemName(const std::string& name);
void setMemoryStatus(const MEMORYSTATUS& status);
void setProcesses(const std::vector<ProcessRecord>& processes);
void setSnapshotFails(bool fails);
// Back to the defaults above; no pending timers, no scripted wait result.
void resetSystem();

} // namespace null
} // namespace plat
