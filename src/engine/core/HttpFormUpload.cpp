/*
 * Sends one GET or multipart POST from a worker thread and turns the reply into text and lines.
 * Parts gather in body; start() adds the closing boundary and launches run(), which opens session,
 * connection and request in turn and ends in DONE or FAILED. That final status is stored with
 * release ordering after the texts are written, so a poller reading it with acquire ordering finds
 * them complete. The worker and the destructor share the session handle under sessionLock, and
 * whoever closes it sets it to null.
 */
#include "engine/core/HttpFormUpload.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <system_error>

#include "engine/core/Logger.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "qelplat/winbase.h"
#include "qelplat/wininet.h"

namespace {

constexpr DWORD kPieceSize = 4095;
// Limits accepted from the configuration; outside them the default holds.
constexpr int32_t kMaxTimeoutMs = 600000;
// 67108864 bytes, which still fits the signed value readInt returns.
constexpr int32_t kMaxReplyLimit = 64 << 20;
constexpr size_t kMaxBodyBytes = INT32_MAX;

MemoryIniFile* configuration() {
    return theQel ? theQel->config : nullptr;
}

// A value out of range is replaced by the default, not clamped: a port of 70000 gives 80. Since
// readInt stores the default of a missing key, the call may also add that key to the configuration
// in memory.
uint32_t readLimit(MemoryIniFile& config, const char* key, uint32_t defaultValue, int32_t max) {
    const int32_t value = config.readInt(HttpFormUpload::kSection, key, int32_t(defaultValue));
    return value >= 1 && value <= max ? uint32_t(value) : defaultValue;
}

bool safeHeaderValue(const std::string& text) {
    // The count 4 takes in the literal's terminating zero, so a zero byte in the text is found as
    // well.
    return text.find_first_of("\"\r\n", 0, 4) == std::string::npos;
}

void append(std::vector<char>& body, const std::string& text) {
    body.insert(body.end(), text.begin(), text.end());
}

} // namespace

HttpFormUpload::HttpFormUpload(const std::string& host, const std::string& path) : host(host), path(path) {
    if (MemoryIniFile* config = configuration()) {
        // The member initialisers of the header have already run, so each member's present value
        // serves as its default.
        port = uint16_t(readLimit(*config, "port", port, 65535));
        connectTimeoutMs = readLimit(*config, "connectTimeoutMs", connectTimeoutMs, kMaxTimeoutMs);
        totalTimeoutMs = readLimit(*config, "totalTimeoutMs", totalTimeoutMs, kMaxTimeoutMs);
        maxReplyBytes = readLimit(*config, "maxReplyBytes", maxReplyBytes, kMaxReplyLimit);
    }
}

HttpFormUpload::~HttpFormUpload() {
    {
        std::lock_guard<std::mutex> lock(sessionLock);
        // Set under the lock so that no order of events is missed: either the session is already
        // stored and is closed here, or the worker sees this flag when it stores the session.
        cancelRequested = true;
        // Closing the session makes the worker's pending call fail at once.
        if (session)
            InternetCloseHandle(session);
        session = nullptr;
    }
    // Not joinable when start() was not called, refused the form or could not create the thread.
    // Otherwise the join must come before the members the worker uses are destroyed.
    if (worker.joinable())
        worker.join();
}

std::string HttpFormUpload::configuredHost() {
    MemoryIniFile* config = configuration();
    return config ? config->readString(kSection, "host", "") : std::string();
}

bool HttpFormUpload::addPart(const std::string& name, const std::string& fileName, const void* data,
                             size_t size) {
    // The body's length travels as 32 bits.
    const size_t partBytes = size + name.size() + fileName.size() + 256;
    // The 256 in partBytes covers the fixed header text and the closing boundary, together under
    // 200 bytes. Testing size first keeps a wrapped sum from passing, and std::min keeps the
    // subtraction from going below zero.
    const bool fits =
        size <= kMaxBodyBytes && partBytes <= kMaxBodyBytes - std::min(body.size(), kMaxBodyBytes);
    if (!safeHeaderValue(name) || !safeHeaderValue(fileName) || (size > 0 && !data) || !fits) {
        refusedPart = true;
        return false;
    }
    // The CR LF that ends the previous part's data is written here, at the start of the next
    // boundary. Without a file name the part is a plain form field with no content type.
    append(body,
           std::string("\r\n--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"");
    if (!fileName.empty())
        append(body, "; filename=\"" + fileName + "\"\r\nContent-Type: application/octet-stream");
    append(body, "\r\n\r\n");
    const char* bytes = static_cast<const char*>(data);
    body.insert(body.end(), bytes, bytes + size);
    return true;
}

void HttpFormUpload::start() {
    if (started)
        return;
    // Stays set even if a caller puts status back to NOT_STARTED, so an object serves one request.
    started = true;
    if (refusedPart) {
        errorText = "Form part refused (quotation mark, CR or LF in a name)";
        status.store(FAILED, std::memory_order_release);
        return;
    }
    // With no parts the body stays empty, which makes run() send a GET instead of a POST.
    if (!body.empty())
        append(body, std::string("\r\n--") + kBoundary + "--\r\n");
    // Running from here on, so a poll right after start never reads "not started".
    status.store(RUNNING, std::memory_order_release);
    try {
        worker = std::thread(&HttpFormUpload::run, this);
    } catch (const std::system_error& e) {
        formatInto(errorText, "Thread creation failed (error %08x)", unsigned(e.code().value()));
        status.store(FAILED, std::memory_order_release);
    }
}

// Closes from the innermost handle outwards. The session is taken from the member, not from
// run()'s local copy, because the destructor may already have closed it.
void HttpFormUpload::closeHandles(void* request, void* connection) {
    if (request)
        InternetCloseHandle(request);
    if (connection)
        InternetCloseHandle(connection);
    std::lock_guard<std::mutex> lock(sessionLock);
    if (session)
        InternetCloseHandle(session);
    session = nullptr;
}

void HttpFormUpload::fail(void* request, void* connection, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The message is built before the handles are closed, and callers pass GetLastError() as an
    // argument, so the code is fetched before the closing calls can change it.
    errorText = vformatString(fmt, args);
    va_end(args);
    closeHandles(request, connection);
    status.store(FAILED, std::memory_order_release);
}

void HttpFormUpload::run() {
    status.store(RUNNING, std::memory_order_release);

    HINTERNET opened =
        InternetOpenA(getGameCode().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!opened) {
        formatInto(errorText, "Could not open internet session (error %08x)", unsigned(GetLastError()));
        status.store(FAILED, std::memory_order_release);
        return;
    }
    DWORD connectMs = connectTimeoutMs;
    DWORD totalMs = totalTimeoutMs;
    // The result is acted on further down, after the session is stored in the member, because
    // fail() closes the session through that member.
    const bool limited =
        InternetSetOptionA(opened, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs) &&
        InternetSetOptionA(opened, INTERNET_OPTION_RECEIVE_TIMEOUT, &totalMs, sizeof totalMs);
    {
        std::lock_guard<std::mutex> lock(sessionLock);
        session = opened;
        // Asked to stop before the session existed: the calls below fail as cancelled.
        if (cancelRequested) {
            InternetCloseHandle(session);
            session = nullptr;
        }
    }
    if (!limited)
        return fail(nullptr, nullptr, "Could not open internet session (error %08x)",
                    unsigned(GetLastError()));

    HINTERNET connection =
        InternetConnectA(opened, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection)
        return fail(nullptr, nullptr, "Could not connect (error %08x)", unsigned(GetLastError()));

    // The flags ask for a fresh reply from the server and keep it out of the cache.
    HINTERNET request =
        HttpOpenRequestA(connection, body.empty() ? "GET" : "POST", path.c_str(), nullptr, nullptr, nullptr,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (!request)
        return fail(nullptr, connection, "Could not open request (error %08x)", unsigned(GetLastError()));

    // A header length of -1 means the headers end at their zero byte. The body is passed without a
    // copy, so it must not change while status is RUNNING.
    if (!HttpSendRequestA(request, kExtraHeaders, DWORD(-1), body.empty() ? nullptr : body.data(),
                          DWORD(body.size())))
        return fail(request, connection, "Could not send request (error %08x)", unsigned(GetLastError()));

    char codeText[kPieceSize + 1] = {};
    DWORD codeLength = sizeof codeText;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, codeText, &codeLength, nullptr))
        return fail(request, connection, "Could not query HTTP status code (error %08x)",
                    unsigned(GetLastError()));
    const int code = parseInt(codeText);
    // 200 and 204 pass; 302 and 404 end as FAILED before the reply is read.
    if (code < 200 || code > 299)
        return fail(request, connection, "Failed with HTTP status code %d", code);

    char piece[kPieceSize + 1];
    size_t received = 0;
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request, piece, kPieceSize, &got))
            return fail(request, connection, "Failed with HTTP status code %d", code);
        // A successful read of zero bytes marks the end of the reply.
        if (got == 0)
            break;
        received += got;
        // Counts the bytes received, including those cut off after a zero byte. With the default
        // limit, 1048576 bytes pass and one more fails. Text gathered before a failure stays in
        // responseText.
        if (received > maxReplyBytes)
            return fail(request, connection, "Reply larger than %u bytes", unsigned(maxReplyBytes));
        // As text: a piece ends at its first zero byte.
        responseText.append(piece, strnlen(piece, got));
    }

    // popLine consumes its argument, so it works on a copy and responseText stays whole.
    std::string rest = responseText;
    while (!rest.empty())
        responseLines.push_back(popLine(rest));

    closeHandles(request, connection);
    status.store(DONE, std::memory_order_release);
}
