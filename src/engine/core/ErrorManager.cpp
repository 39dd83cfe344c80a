#include "engine/core/ErrorManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "qelplat/win32.h"

QEL_IMPLEMENT_CLASS(ErrorManager)

void (*qelCrashGraphicsHook)() = nullptr;

namespace {

// How many fatal paths are under way: a fatal error raised inside the path (the
// graphics steps, the logging) must not run it again without end.
std::atomic<int> g_fatalDepth{0};

// Steps before the message: no more mode changes, then the screen back to the desktop.
int beginFatal() {
    int depth = ++g_fatalDepth;
    if (theQel) theQel->shuttingDown = true;
    if (depth == 1 && theQel && theQel->graphics && qelCrashGraphicsHook) qelCrashGraphicsHook();
    return depth;
}

[[noreturn]] void finishFatal(int depth, const std::string& message) {
    // A third level means the logging itself failed: show the message and go.
    bool canLog = depth <= 2;
    if (canLog) qelLogLine("ErrorManager::error", message);
    MessageBoxA(GetForegroundWindow(), message.c_str(), "Error", MB_ICONHAND | MB_SETFOREGROUND);
    if (canLog) {
        qelLogLine("ErrorManager::error", "Forced exit.");
        if (theQel && theQel->logger) theQel->logger->closeAndKeepCrashLog();
    }
    ExitProcess(static_cast<UINT>(-1));
}

[[noreturn]] void fatalMessage(const std::string& message) {
    if (theQel && theQel->errorManager) theQel->errorManager->error("%s", message.c_str());
    int depth = beginFatal();
    finishFatal(depth, message);
}

} // namespace

ErrorManager::ErrorManager() { QEL_LOG("Starting..."); }

ErrorManager::~ErrorManager() = default;

void ErrorManager::error(const char* fmt, ...) {
    int depth = beginFatal();
    va_list args;
    va_start(args, fmt);
    std::string message = vformatString(fmt, args);
    va_end(args);
    finishFatal(depth, message);
}

void qelFatalError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string message = vformatString(fmt, args);
    va_end(args);
    fatalMessage(message);
}

void qelAssertFailed(const char* statement, const char* function, const char* file, int line) {
    fatalMessage(format("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d",
                        "Assertion failed.", statement, function, file, line));
}

void qelErrorAt(const char* function, const char* file, int line, const std::string& message) {
    fatalMessage(format("Error: %s\n Function: %s()\n File: %s\n Line: %d", message.c_str(),
                        function, file, line));
}

void qelLogLine(const char* function, const std::string& message) {
    if (theQel && theQel->logger) theQel->logger->log("%s(): %s", function, message.c_str());
}

std::string concatCString(const char* a, const std::string& b) { return std::string(a ? a : "") + b; }

// ---------------------------------------------------------------------------
// Function names

namespace {

bool startsWith(const std::string& s, size_t pos, const char* prefix) {
    return s.compare(pos, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Drops every <...> group (template arguments) from a qualified name.
std::string withoutTemplateArguments(const std::string& name) {
    std::string out;
    int depth = 0;
    for (char c : name) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// The '(' that the ')' at `close` closes; npos when there is none.
size_t matchingOpen(const std::string& s, size_t close) {
    if (close == std::string::npos) return std::string::npos;
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (s[i] == ')') ++depth;
        else if (s[i] == '(' && --depth == 0) return i;
    }
    return std::string::npos;
}

void eraseAll(std::string& s, const char* what) {
    size_t n = std::char_traits<char>::length(what);
    for (size_t pos; (pos = s.find(what)) != std::string::npos;) s.erase(pos, n);
}

} // namespace

std::string qelFunctionName(const char* prettyFunction) {
    if (!prettyFunction) return std::string();
    std::string s = prettyFunction;

    // "void Foo<T>::bar() [with T = int]": the bindings are not part of the name.
    size_t with = s.find(" [with ");
    if (with != std::string::npos) s.erase(with);
    // Anonymous namespaces are no part of the name (and clang's has a blank).
    eraseAll(s, "{anonymous}::");
    eraseAll(s, "(anonymous namespace)::");
    // Inside a lambda: the function that holds it (g++ and clang spellings).
    for (const char* mark : {"::<lambda", "::(lambda"}) {
        size_t lambda = s.find(mark);
        if (lambda != std::string::npos) s.erase(lambda);
    }

    // Cut the argument list and what follows it (const, noexcept, &). A function
    // returning a function pointer, "R (* Foo::pick(int))(char)", holds its own
    // name and arguments inside the parentheses before the pointer's arguments.
    for (;;) {
        size_t open = matchingOpen(s, s.rfind(')'));
        if (open == std::string::npos) break;
        s.erase(open);
        bool callOperator = s.size() >= 10 && s.compare(s.size() - 10, 10, "operator()") == 0;
        if (s.empty() || s.back() != ')' || callOperator) break;
        size_t inner = matchingOpen(s, s.size() - 1);
        if (inner == std::string::npos) break;
        s = s.substr(inner + 1, s.size() - inner - 2);
    }

    // Split off an operator's own symbol, which may contain '<', '>' or blanks.
    std::string op;
    size_t opPos = std::string::npos;
    for (size_t pos = s.find("operator"); pos != std::string::npos; pos = s.find("operator", pos + 1)) {
        if (pos == 0 || s[pos - 1] == ':' || s[pos - 1] == ' ') {
            opPos = pos;
            break;
        }
    }
    if (opPos != std::string::npos) {
        op = s.substr(opPos);
        s.erase(opPos);
    }

    // The return type ends at the last blank outside template arguments.
    int depth = 0;
    size_t start = 0;
    for (size_t i = s.size(); i-- > 0;) {
        char c = s[i];
        if (c == '>') ++depth;
        else if (c == '<') --depth;
        else if (depth == 0 && c == ' ') {
            start = i + 1;
            break;
        }
    }
    std::string name = withoutTemplateArguments(s.substr(start));
    while (!name.empty() && (name[0] == '*' || name[0] == '&')) name.erase(0, 1);
    if (!op.empty()) {
        // "operator std::string<...>" conversions keep their target type short too.
        if (startsWith(op, 0, "operator ")) op = withoutTemplateArguments(op);
        name += op;
    }
    return name;
}

// ---------------------------------------------------------------------------
// HRESULT names

namespace {

struct HResultName {
    uint32_t value;
    const char* name;
};

// The codes the Direct3D 8, D3DX and DirectInput layers and COM return.
constexpr HResultName kHResultNames[] = {
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081D, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866, "D3DERR_NOTFOUND"},
    {0x88760867, "D3DERR_MOREDATA"},
    {0x88760868, "D3DERR_DEVICELOST"},
    {0x88760869, "D3DERR_DEVICENOTRESET"},
    {0x8876086A, "D3DERR_NOTAVAILABLE"},
    {0x8876086B, "D3DERR_INVALIDDEVICE"},
    {0x8876086C, "D3DERR_INVALIDCALL"},
    {0x8876086D, "D3DERR_DRIVERINVALIDCALL"},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x88760B59, "D3DXERR_INVALIDDATA"},
    {0x8007000E, "E_OUTOFMEMORY"},
    {0x80070057, "E_INVALIDARG"},
    {0x80070005, "E_ACCESSDENIED"},
    {0x80070006, "E_HANDLE"},
    {0x80004001, "E_NOTIMPL"},
    {0x80004002, "E_NOINTERFACE"},
    {0x80004003, "E_POINTER"},
    {0x80004004, "E_ABORT"},
    {0x80004005, "E_FAIL"},
    {0x8000FFFF, "E_UNEXPECTED"},
    {0x8007001E, "DIERR_INPUTLOST"},
    {0x8007000C, "DIERR_NOTACQUIRED"},
    {0x8007047E, "DIERR_OLDDIRECTINPUTVERSION"},
    {0x80070481, "DIERR_BETADIRECTINPUTVERSION"},
    {0x80040154, "DIERR_DEVICENOTREG"},
    {0x80070002, "DIERR_NOTFOUND"},
    {0x80070015, "DIERR_NOTINITIALIZED"},
    {0x800700AA, "DIERR_ACQUIRED"},
    {0x80040209, "DIERR_UNPLUGGED"},
};

} // namespace

std::string hresultText(long hr) {
    int32_t code = static_cast<int32_t>(static_cast<uint32_t>(hr));
    if (code >= 0) return "S_OK";
    uint32_t value = static_cast<uint32_t>(code);
    const char* name = "Unknown";
    for (const HResultName& entry : kHResultNames)
        if (entry.value == value) name = entry.name;
    return format("%s (0x%08x)", name, value);
}
