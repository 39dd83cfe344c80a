// One HTTP request with a multipart/form-data body, sent from a worker thread the
// object owns, its reply collected as text and as lines while the main thread
// goes on running frames and polls `status`.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Util.h"

class HttpFormUpload {
public:
    enum : int32_t { NOT_STARTED = 0, RUNNING = 1, FAILED = 2, DONE = 3 };

    // Limits and server port come from the [HttpFormUpload] section of the user
    // configuration when the engine root has one.
    HttpFormUpload(const std::string& host, const std::string& path);
    // Cancels a request still running and waits for the worker to end.
    virtual ~HttpFormUpload();
    HttpFormUpload(const HttpFormUpload&) = delete;
    HttpFormUpload& operator=(const HttpFormUpload&) = delete;

    // Appends one form part. A name or file name holding a quotation mark, CR, LF
    // or a zero byte would break the part's header line: such a part is refused
    // (false, nothing appended) and start then fails instead of sending the rest.
    bool addPart(const std::string& name, const std::string& fileName, const void* data, size_t size);
    // Closes the body and starts the worker. Only the first call counts.
    void start();

    // The server the engine's uploads go to: [HttpFormUpload] host of the user
    // configuration, empty (no server, so nothing is sent) unless set there.
    static std::string configuredHost();

    // Fixed parts of the request.
    static constexpr const char* kBoundary = "---------------------------7d33992b80330";
    static constexpr const char* kExtraHeaders =
        "Accept: */*\r\n"
        "Content-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n"
        "Pragma: no-cache\r\n";
    static constexpr const char* kSection = "HttpFormUpload";

    std::string host;
    std::string path;
    std::vector<char> body;
    // Stored by the worker with release ordering once the texts are written; read
    // with acquire ordering. A caller may store NOT_STARTED once it has handled
    // the outcome.
    std::atomic<int32_t> status{NOT_STARTED};
    std::string errorText;
    std::string responseText;
    std::vector<std::string> responseLines;

    // Settings (read once at construction; change them only before start).
    uint16_t port = 80;
    uint32_t connectTimeoutMs = 10000;
    uint32_t totalTimeoutMs = 30000;
    uint32_t maxReplyBytes = 1u << 20;

private:
    void run();
    // Sets errorText, closes the handles that are open, and status FAILED.
    void fail(void* request, void* connection, const char* fmt, ...) QEL_PRINTF(4, 5);
    void closeHandles(void* request, void* connection);

    std::thread worker;
    bool started = false;
    bool refusedPart = false;
    // The session handle while the worker holds it, so the destructor can cancel.
    std::mutex sessionLock;
    void* session = nullptr;
    bool cancelRequested = false;
};
