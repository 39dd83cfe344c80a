// The one fatal-error path of the system, and the assertion and logging macros
// every engine and game file uses.
#pragma once

#include <string>

#include "engine/core/RuntimeClass.h"
#include "engine/core/Util.h"

class ErrorManager {
    QEL_DECLARE_ROOT_CLASS(ErrorManager)
public:
    ErrorManager();
    virtual ~ErrorManager();

    // Screenshot, leave full screen, log, message box, "Forced exit.", crash log, exit 255.
    [[noreturn]] void error(const char* fmt, ...) QEL_PRINTF(2, 3);
};

// Set by the graphics code: saves the crash screenshot, leaves full screen and
// releases the device. The fatal path calls it while the root's graphics exist,
// once: a fatal error raised inside it skips it.
extern void (*qelCrashGraphicsHook)();

// "Class::method" from the compiler's decorated function name.
std::string qelFunctionName(const char* prettyFunction);

// Fatal path usable before or without an engine root (static initialisation, tests).
[[noreturn]] void qelFatalError(const char* fmt, ...) QEL_PRINTF(1, 2);
[[noreturn]] void qelAssertFailed(const char* statement, const char* function, const char* file, int line);
[[noreturn]] void qelErrorAt(const char* function, const char* file, int line, const std::string& message);

// "S_OK" for success codes, else "NAME (0x%08x)".
std::string hresultText(long hr);
std::string concatCString(const char* a, const std::string& b);

#define QEL_FUNC (qelFunctionName(__PRETTY_FUNCTION__).c_str())

#define QEL_ASSERT(expr)                                                                           \
    do {                                                                                           \
        if (!(expr)) qelAssertFailed(#expr, QEL_FUNC, __FILE__, __LINE__);                         \
    } while (0)

// "Error: %s\n Function: %s()\n File: %s\n Line: %d" with a formatted message.
#define QEL_ERROR(...) qelErrorAt(QEL_FUNC, __FILE__, __LINE__, format(__VA_ARGS__))

// Engine log line "%s(): %s" with the current function's name.
#define QEL_LOG(...) qelLogLine(QEL_FUNC, format(__VA_ARGS__))
void qelLogLine(const char* function, const std::string& message);
