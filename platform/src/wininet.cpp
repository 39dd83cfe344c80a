// The Internet calls over libcurl's multi interface, driven by the calling thread:
// HttpSendRequestA runs the transfer until the reply's header lines are in, and
// InternetReadFile runs it until body bytes are there. Handles are numbers in a
// table, never reused, so a handle closed by another thread is never mistaken for
// a new one, and a call keeps its handle alive until it returns.
#include "qelplat/wininet.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "qelplat/winbase.h"

namespace {

// Handles form a chain: a Request is opened from a Connection, which is opened from a Session. The
// kind check in find() upholds this, so HttpSendRequestA follows parent twice without testing for
// null.
enum class Kind { Session, Connection, Request };

// How long one wait for the sockets lasts, so a close from another thread is
// seen soon.
constexpr int kPollMs = 20;

// One struct serves all three kinds. The parent pointer keeps a session and connection alive while
// a request still needs them, even after their own table entries are gone. Only closed may be
// touched from another thread; the other fields have no lock, so one thread at a time should work
// with a handle.
struct Handle {
    Kind kind;
    std::shared_ptr<Handle> parent;
    std::atomic<bool> closed{false};

    // Milliseconds, copied from the parent when the handle is opened; a later change to the parent
    // does not reach handles that already exist.
    DWORD connectTimeoutMs = 0;
    DWORD receiveTimeoutMs = 0;

    // Session.
    std::string agent;
    bool direct = false;
    // Connection.
    std::string server;
    INTERNET_PORT port = 0;
    // Request.
    std::string verb;
    std::string path;
    // Non-null also records that a send got as far as setting up libcurl, after which
    // HttpSendRequestA refuses the request.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    // libcurl keeps the pointer rather than a copy, so the list must outlive the easy handle.
    curl_slist* headers = nullptr;
    // The request's own copy of the POST data, because CURLOPT_POSTFIELDS does not copy what it is
    // given.
    std::vector<char> body;
    std::string reply; // body bytes received and not yet read
    // Offset of the first unread byte in reply; equal to reply.size() when everything received has
    // been handed out.
    size_t replyRead = 0;
    // Set only once the reply's headers are in; HttpQueryInfoA and InternetReadFile refuse the
    // request before that.
    bool sent = false;
    bool headersDone = false;
    // The transfer has ended, well or badly, and result holds the outcome; pump() does no more
    // network work from then on.
    bool finished = false;
    CURLcode result = CURLE_OK;
    long status = 0;

    Handle(Kind k, std::shared_ptr<Handle> p) : kind(k), parent(std::move(p)) {
        if (parent) {
            connectTimeoutMs = parent->connectTimeoutMs;
            receiveTimeoutMs = parent->receiveTimeoutMs;
        }
    }
    // The order matters: the easy handle leaves the multi handle before either is cleaned up, and
    // the header list goes last because the easy handle refers to it. This runs when the last
    // shared_ptr is dropped, so a close during a call on another thread does not free the handle
    // under it.
    ~Handle() {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    // Closed itself, or through a handle it was opened from.
    bool cancelled() const {
        // Walking up the parents lets the close of a session cancel its connections and requests
        // without keeping a list of children.
        for (const Handle* h = this; h; h = h->parent.get())
            if (h->closed.load(std::memory_order_acquire))
                return true;
        return false;
    }
};

// Guards g_table and g_nextId only. It is held for a lookup, insert or erase and not during a
// transfer, so another thread can close a handle while a request is waiting.
std::mutex g_tableLock;
std::unordered_map<uintptr_t, std::shared_ptr<Handle>> g_table;
// Starts at 1 because 0 would be a null HINTERNET, which the opening calls return for failure.
uintptr_t g_nextId = 1;

HINTERNET enter(std::shared_ptr<Handle> handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    const uintptr_t id = g_nextId++;
    g_table.emplace(id, std::move(handle));
    // The result is a table key in pointer form and must not be dereferenced.
    return reinterpret_cast<HINTERNET>(id);
}

// The open handle, or null with the reason set.
std::shared_ptr<Handle> find(HINTERNET h) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(h));
    // The returned copy of the shared_ptr is what keeps the handle alive for the rest of the call.
    if (it != g_table.end())
        return it->second;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// The open handle of that kind, or null with the reason set.
std::shared_ptr<Handle> find(HINTERNET h, Kind kind) {
    std::shared_ptr<Handle> found = find(h);
    // A null result passes through with the ERROR_INVALID_HANDLE that the lookup has already set.
    if (found && found->kind != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return found;
}

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

HINTERNET failHandle(DWORD code) {
    SetLastError(code);
    return nullptr;
}

// Turns the outcome of a failed transfer into the WinINet error; codes without a close counterpart
// become ERROR_INTERNET_INTERNAL_ERROR.
DWORD errorOf(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_WEIRD_SERVER_REPLY:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_ABORTED_BY_CALLBACK:
        return ERROR_INTERNET_OPERATION_CANCELLED;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// The name is pasted into a URL, so characters such as ':', '/' and '@', which would change its
// host, port or path, are refused. This also rules out IPv6 literals.
bool validServerName(const char* name) {
    if (!name || !*name)
        return false;
    const size_t n = std::strlen(name);
    if (n > 253)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // std::isalnum is undefined for negative values, which a plain char above 0x7F may have.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_'))
            return false;
    }
    return true;
}

// An absolute path with its query; nothing that would end or bend the request line.
bool validPath(const char* path) {
    if (!path || path[0] != '/')
        return false;
    const size_t n = std::strlen(path);
    if (n > 2048)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // Refuses controls, space, DEL and non-ASCII bytes, so callers must percent-encode them (a
        // space as %20). A '#' would start a fragment, which is not sent to the server.
        if (c <= 0x20 || c >= 0x7F || c == '#')
            return false;
    }
    return true;
}

// libcurl calls this once for each header line, including the blank one that ends a header block.
// Returning anything other than n would abort the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    Handle* r = static_cast<Handle*>(user);
    const size_t n = size * count;
    const bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
    if (blank) {
        long code = 0;
        // With "100 Continue" followed by 200, the first blank line sees code 100 and changes
        // nothing; the second sees 200 and sets headersDone.
        curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &code);
        // An interim 1xx reply is followed by the real one.
        if (code < 100 || code >= 200) {
            r->status = code;
            r->headersDone = true;
        }
    }
    return n;
}

// Body bytes can arrive in the same round as the headers, so reply may already hold data before
// the first InternetReadFile.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    Handle* r = static_cast<Handle*>(user);
    const size_t n = size * count;
    r->reply.append(data, n);
    return n;
}

// Runs the transfer until ready() holds or the transfer ends. False when the
// handle was closed meanwhile.
template <typename Ready> bool pump(Handle& r, Ready ready) {
    // ready() is tested first, so a condition that already holds costs no network work.
    while (!ready() && !r.finished) {
        if (r.cancelled())
            return false;
        int running = 0;
        // A failure of the multi handle itself yields no per-transfer message, so an outcome is
        // recorded here; errorOf() maps it to ERROR_INTERNET_INTERNAL_ERROR.
        if (curl_multi_perform(r.multi, &running) != CURLM_OK) {
            r.finished = true;
            r.result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        // curl_multi_perform does not report how a transfer ended; that comes only through this
        // message queue.
        while (CURLMsg* msg = curl_multi_info_read(r.multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                r.finished = true;
                r.result = msg->data.result;
            }
        }
        // Tested again before the wait, so data that has just arrived is returned without sitting
        // through a poll.
        if (ready() || r.finished)
            break;
        // Returns early on socket activity; the time limit bounds how long a close goes unnoticed.
        curl_multi_poll(r.multi, nullptr, 0, kPollMs, nullptr);
    }
    // A transfer that ended well without onHeader accepting a final blank line still counts as
    // answered, with whatever status libcurl holds.
    if (r.finished && r.result == CURLE_OK && !r.headersDone) {
        curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &r.status);
        r.headersDone = true;
    }
    // A close that came in during the last round wins, even if ready() holds.
    return !r.cancelled();
}

// Header lines "Name: value", separated by CR LF or LF.
bool addHeaderLines(Handle& r, const char* text, size_t length) {
    // For "A: 1\r\nB: 2" (10 bytes) the first pass finds end 5 and stop 4, takes "A: 1" and moves
    // start to 6; the second takes "B: 2" and start becomes 11, ending the loop. With length 0 the
    // text is not touched, so it may be null.
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && text[end] != '\n')
            ++end;
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        std::string line(text + start, stop - start);
        start = end + 1;
        if (line.empty())
            continue;
        // A NUL would cut the line short at c_str(), and a CR inside it could pass for a line
        // break on the wire.
        if (line.find(':') == std::string::npos || line.find('\0') != std::string::npos ||
            line.find('\r') != std::string::npos)
            return false;
        // The append copies the string. On failure it returns null and leaves the old list intact,
        // so r.headers is replaced only on success and remains owned by the request.
        curl_slist* grown = curl_slist_append(r.headers, line.c_str());
        if (!grown)
            return false;
        r.headers = grown;
    }
    return true;
}

} // namespace

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags) {
    static std::once_flag initOnce;
    static CURLcode initResult = CURLE_OK;
    // Runs once per process, even with several threads opening sessions; the result is kept, so a
    // failed start makes every later call fail too.
    std::call_once(initOnce, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (initResult != CURLE_OK)
        return failHandle(ERROR_INTERNET_INTERNAL_ERROR);
    if ((accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) || proxy ||
        proxyBypass || flags != 0)
        return failHandle(ERROR_INVALID_PARAMETER);
    auto session = std::make_shared<Handle>(Kind::Session, nullptr);
    session->agent = agent ? agent : "";
    session->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    return enter(std::move(session));
}

// Only records the server and port; no network traffic happens until HttpSendRequestA.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR serverName, INTERNET_PORT serverPort, LPCSTR userName,
                           LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
    std::shared_ptr<Handle> s = find(session, Kind::Session);
    if (!s)
        return nullptr;
    if (s->cancelled())
        return failHandle(ERROR_INTERNET_OPERATION_CANCELLED);
    if (service != INTERNET_SERVICE_HTTP || userName || password || serverPort == 0)
        return failHandle(ERROR_INVALID_PARAMETER);
    if (!validServerName(serverName))
        return failHandle(ERROR_INTERNET_INVALID_URL);
    auto c = std::make_shared<Handle>(Kind::Connection, s);
    c->server = serverName;
    c->port = serverPort;
    return enter(std::move(c));
}

HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
    std::shared_ptr<Handle> c = find(connection, Kind::Connection);
    if (!c)
        return nullptr;
    // A connection stays in the table after its session is closed, so find() succeeds and this
    // check reports the cancellation.
    if (c->cancelled())
        return failHandle(ERROR_INTERNET_OPERATION_CANCELLED);
    // The comparison is case-sensitive: "get" is refused, while a null verb means GET.
    const std::string v = verb ? verb : "GET";
    if ((v != "GET" && v != "POST") || version || referrer || acceptTypes)
        return failHandle(ERROR_INVALID_PARAMETER);
    if (!validPath(objectName))
        return failHandle(ERROR_INTERNET_INVALID_URL);
    auto r = std::make_shared<Handle>(Kind::Request, c);
    r->verb = v;
    r->path = objectName;
    return enter(std::move(r));
}

// Builds the libcurl transfer from the request and its two parents, then pumps it until the final
// headers are in. The body is left to InternetReadFile, which continues the same transfer.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength) {
    std::shared_ptr<Handle> r = find(request, Kind::Request);
    if (!r)
        return FALSE;
    if (r->cancelled())
        return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // sent covers a request that was answered, easy one whose attempt failed after setup; either
    // way a new attempt needs a new request handle.
    if (r->sent || r->easy)
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (optionalLength > 0 && (!optional || r->verb != "POST"))
        return fail(ERROR_INVALID_PARAMETER);
    // A length of DWORD(-1) means the text is NUL-terminated; null headers count as zero bytes
    // whatever the length says.
    const size_t headerBytes = !headers                     ? 0
                               : headersLength == DWORD(-1) ? std::strlen(headers)
                                                            : headersLength;
    if (!addHeaderLines(*r, headers, headerBytes))
        return fail(ERROR_INVALID_PARAMETER);
    // The body goes out at once, without waiting for a "100 Continue".
    curl_slist* grown = curl_slist_append(r->headers, "Expect:");
    if (!grown)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    r->headers = grown;

    const Handle& c = *r->parent;
    const Handle& s = *c.parent;
    const std::string url = "http://" + c.server + ":" + std::to_string(c.port) + r->path;
    if (optionalLength > 0) {
        const char* bytes = static_cast<const char*>(optional);
        r->body.assign(bytes, bytes + optionalLength);
    }

    // If just one of the two is created, the destructor releases it.
    r->easy = curl_easy_init();
    r->multi = curl_multi_init();
    if (!r->easy || !r->multi)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    CURL* e = r->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    // Redirects are not followed: a 302 reaches the caller as the status.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which would not work well with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, s.agent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r->connectTimeoutMs));
    // This limits the whole transfer, body included, not a single read; 0 means no limit. For the
    // connect timeout above, 0 selects libcurl's built-in default.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(r->receiveTimeoutMs));
    if (s.direct)
        curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    if (r->verb == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // An empty vector may return null from data(), and a null pointer here would make libcurl
        // ask a read callback for the body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->body.empty() ? "" : r->body.data());
        // The explicit size lets the body contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r->body.size()));
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    if (curl_multi_add_handle(r->multi, e) != CURLM_OK)
        return fail(ERROR_INTERNET_INTERNAL_ERROR);

    if (!pump(*r, [&] { return r->headersDone; }))
        return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    // Reached when the transfer ended in failure before the headers were complete, so result holds
    // the reason.
    if (!r->headersDone)
        return fail(errorOf(r->result));
    r->sent = true;
    return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index) {
    std::shared_ptr<Handle> r = find(request, Kind::Request);
    if (!r)
        return FALSE;
    if (r->cancelled())
        return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!r->sent)
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (infoLevel != HTTP_QUERY_STATUS_CODE || !bufferLength || index)
        return fail(ERROR_INVALID_PARAMETER);
    const std::string text = std::to_string(r->status);
    // On failure the length counts the terminating NUL, on success it does not: status 200 asks
    // for 4 bytes and then reports 3. A null buffer is a way to ask for the size.
    if (!buffer || *bufferLength < text.size() + 1) {
        *bufferLength = DWORD(text.size() + 1);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *bufferLength = DWORD(text.size());
    return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read) {
    std::shared_ptr<Handle> r = find(request, Kind::Request);
    if (!r)
        return FALSE;
    if (!read || (!buffer && toRead > 0))
        return fail(ERROR_INVALID_PARAMETER);
    *read = 0;
    if (r->cancelled())
        return fail(ERROR_INTERNET_OPERATION_CANCELLED);
    if (!r->sent)
        return fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (toRead == 0)
        return TRUE;
    // The network is used only when the buffer is used up. With 10 bytes buffered and toRead 4,
    // calls return 4, 4 and 2 bytes, and the next one pumps.
    if (r->replyRead == r->reply.size()) {
        r->reply.clear();
        r->replyRead = 0;
        if (!pump(*r, [&] { return !r->reply.empty(); }))
            return fail(ERROR_INTERNET_OPERATION_CANCELLED);
        // Nothing more came, so the transfer is over: TRUE with *read at 0 marks the end of the
        // body. Bytes received before a failure are delivered first, and the error follows on a
        // later call.
        if (r->reply.empty())
            return r->result == CURLE_OK ? TRUE : fail(errorOf(r->result));
    }
    const size_t n = std::min<size_t>(toRead, r->reply.size() - r->replyRead);
    std::memcpy(buffer, r->reply.data() + r->replyRead, n);
    r->replyRead += n;
    *read = DWORD(n);
    return TRUE;
}

// Works on any kind of handle. Values pass to children when those are opened and to libcurl in
// HttpSendRequestA, so a change after sending does not affect that transfer.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
    std::shared_ptr<Handle> h = find(handle);
    if (!h)
        return FALSE;
    if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_RECEIVE_TIMEOUT)
        return fail(ERROR_INTERNET_INVALID_OPTION);
    if (!buffer || bufferLength != sizeof(DWORD))
        return fail(ERROR_INVALID_PARAMETER);
    DWORD value = 0;
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(&value, buffer, sizeof value);
    (option == INTERNET_OPTION_CONNECT_TIMEOUT ? h->connectTimeoutMs : h->receiveTimeoutMs) = value;
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
    std::shared_ptr<Handle> h;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        auto it = g_table.find(reinterpret_cast<uintptr_t>(handle));
        if (it == g_table.end())
            return fail(ERROR_INVALID_HANDLE);
        // Moved out so that, if this is the last reference, the libcurl cleanup runs after the
        // table lock is released.
        h = std::move(it->second);
        g_table.erase(it);
    }
    // Pairs with the acquire load in cancelled(), which a pump() on another thread checks every
    // round. Handles opened from this one keep their table entries and need their own close.
    h->closed.store(true, std::memory_order_release);
    return TRUE;
}
