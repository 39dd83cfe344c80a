// The Windows kernel, user and multimedia-timer calls the engine makes, with the
// types they use, declared the way the engine calls them. Linux implementations
// live in platform/src; the null backend (see backend.h) makes them deterministic.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using BOOL = int;
using HRESULT = int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPDWORD = DWORD*;
using MMRESULT = UINT;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HANDLE = void*;

using ULONG = uint32_t;
using LPVOID = void*;
using ULONG_PTR = uintptr_t;

// Identifiers of interfaces, devices and properties.
#ifndef GUID_DEFINED
#define GUID_DEFINED
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
#endif

// Base of the COM-shaped interfaces (Direct3D, DirectInput). Objects count their
// references; Release of the last one frees them.
struct IUnknown {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    int64_t QuadPart;
};

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define MAX_PATH 260

// Multimedia timers.
struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

DWORD timeGetTime();
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);

// System and process.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
DWORD GetModuleFileNameA(HINSTANCE module, LPSTR buffer, DWORD size);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
[[noreturn]] void ExitProcess(UINT exitCode);

// Message box.
#define MB_OK 0x00000000
#define MB_ICONHAND 0x00000010
#define MB_SETFOREGROUND 0x00010000
#define IDOK 1
HWND GetForegroundWindow();
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
