// The Internet calls over libcurl: handle checks, the status-code query, reading
// the body in pieces, a body cut short, and a close from another thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "qelplat/winbase.h"
#include "qelplat/wininet.h"
#include "support/LocalHttpServer.h"

namespace {

using test::LocalHttpServer;

// Drives the Internet calls against a local server whose replies are scripted beforehand, and
// checks each failure together with the code GetLastError gives for it. A session leads to a
// connection and that to a request; open builds the chain, and Handles closes it in the opposite
// order when the test leaves its scope, also after a failed ASSERT. The test of refused arguments
// needs no server, because it never gets as far as sending.
struct Handles {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    ~Handles() {
        // Children are closed before their parents. Null members are skipped, since open may have
        // stopped halfway or a test may have closed a handle itself.
        for (HINTERNET h : {request, connection, session})
            if (h)
                InternetCloseHandle(h);
    }
};

// Session, connection and request on the local server, not sent yet.
void open(Handles& h, uint16_t port, const char* verb = "GET") {
    h.session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(h.session, nullptr);
    DWORD ms = 5000;
    // Set before the connection and request are opened, because a request keeps the limit in force
    // when it was opened. It bounds how long a stuck test can hang.
    ASSERT_TRUE(InternetSetOptionA(h.session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
    h.connection =
        InternetConnectA(h.session, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(h.connection, nullptr);
    h.request = HttpOpenRequestA(h.connection, verb, "/r", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(h.request, nullptr);
}

TEST(WinInet, ReadsStatusAndBodyInPieces) {
    LocalHttpServer server({LocalHttpServer::reply(201, "Created", "0123456789")});
    Handles h;
    open(h, server.port(), "POST");
    // A header length of -1 means the text ends at its zero. The block has no final line break,
    // and the check on the received request below shows that one is added.
    ASSERT_TRUE(HttpSendRequestA(h.request, "X-One: 1\r\nX-Two: 2", DWORD(-1), (void*)"abc", 3));

    char code[8];
    // The length works both ways: room going in, and on failure the size needed, zero included. On
    // success it is the text length without the zero, hence 4 after the failure and 3 after the
    // success.
    DWORD length = 3; // "201" needs 4 bytes with its zero
    EXPECT_FALSE(HttpQueryInfoA(h.request, HTTP_QUERY_STATUS_CODE, code, &length, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, 4u);
    // Must be set again, as the failed call overwrote it with 4.
    length = sizeof code;
    ASSERT_TRUE(HttpQueryInfoA(h.request, HTTP_QUERY_STATUS_CODE, code, &length, nullptr));
    EXPECT_STREQ(code, "201");
    EXPECT_EQ(length, 3u);

    std::string body;
    char piece[4];
    DWORD got = 0;
    // The end of the body is a successful read of 0 bytes, so both the result and the count are
    // tested. Ten bytes through a 4-byte buffer take at least three reads, such as 4, 4 and 2.
    while (InternetReadFile(h.request, piece, sizeof piece, &got) && got > 0) {
        EXPECT_LE(got, sizeof piece);
        body.append(piece, got);
    }
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(body, "0123456789");

    const std::string request = server.requests().at(0);
    EXPECT_NE(request.find("\r\nX-One: 1\r\nX-Two: 2\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: agent\r\n"), std::string::npos);
    // libcurl can add an Expect header to a POST and hold the body back for an interim answer; the
    // request must go out without it.
    EXPECT_EQ(request.find("Expect:"), std::string::npos);
    EXPECT_EQ(request.substr(request.size() - 3), "abc");
}

TEST(WinInet, ABodyCutShortFailsTheRead) {
    // The header promises 100 bytes but only the 9 of "only this" follow.
    LocalHttpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"}});
    Handles h;
    open(h, server.port());
    ASSERT_TRUE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
    char buf[256];
    DWORD got = 0;
    std::string body;
    BOOL ok = TRUE;
    // The result is kept in ok because the loop stops both at a normal end and at a failure, and
    // only ok tells them apart. The bytes that did arrive must be handed over before the failure
    // shows.
    while ((ok = InternetReadFile(h.request, buf, sizeof buf, &got)) && got > 0)
        body.append(buf, got);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_CONNECTION_ABORTED));
    EXPECT_EQ(body, "only this");
}

TEST(WinInet, RefusesBadHandlesNamesAndCallOrder) {
    HINTERNET session = InternetOpenA("a", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);

    // The server argument must be a bare host name: a path, a user part or a space in it is
    // refused before any connection is tried.
    const struct {
        const char* server;
        DWORD error;
    } servers[] = {{"", ERROR_INTERNET_INVALID_URL},
                   {"host/path", ERROR_INTERNET_INVALID_URL},
                   {"user@host", ERROR_INTERNET_INVALID_URL},
                   {"a b", ERROR_INTERNET_INVALID_URL}};
    for (const auto& c : servers) {
        EXPECT_EQ(InternetConnectA(session, c.server, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
                  nullptr);
        EXPECT_EQ(GetLastError(), c.error) << c.server;
    }

    HINTERNET connection =
        InternetConnectA(session, "example.invalid", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    // A path must start with a slash and hold no space, line break or fragment. A line break would
    // otherwise let the path add header lines to the request.
    for (const char* path : {"relative", "/a b", "/a\r\nX: y", "/frag#x"}) {
        EXPECT_EQ(HttpOpenRequestA(connection, "GET", path, nullptr, nullptr, nullptr, 0, 0), nullptr)
            << path;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_INVALID_URL));
    }
    // A verb that is not supported is a parameter error, kept distinct from the URL errors above.
    EXPECT_EQ(HttpOpenRequestA(connection, "DELETE", "/x", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    HINTERNET request = HttpOpenRequestA(connection, "GET", "/x", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    char buf[16];
    DWORD n = sizeof buf;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, buf, &n, nullptr)); // not sent
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
    EXPECT_FALSE(HttpSendRequestA(connection, nullptr, 0, nullptr, 0)); // not a request
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));

    EXPECT_TRUE(InternetCloseHandle(request));
    // A closed handle stays invalid, so a second close and a read report the same error.
    EXPECT_FALSE(InternetCloseHandle(request));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(InternetReadFile(request, buf, sizeof buf, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(InternetCloseHandle(connection));
    EXPECT_TRUE(InternetCloseHandle(session));
}

TEST(WinInet, ClosingTheSessionFromAnotherThreadCancelsAPendingSend) {
    // This server takes the request and never answers, so the send stays blocked until something
    // ends it.
    LocalHttpServer server({LocalHttpServer::silence()});
    Handles h;
    open(h, server.port());
    DWORD ms = 600000;
    ASSERT_TRUE(InternetSetOptionA(h.session, INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
    std::thread closer([&] {
        // Waits until the request has reached the server, so that the close hits a send already in
        // progress and not one yet to start.
        server.waitForRequests(1);
        InternetCloseHandle(h.session);
    });
    // The request was opened before the longer limit: its own five seconds hold,
    // but the close ends it long before.
    EXPECT_FALSE(HttpSendRequestA(h.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_OPERATION_CANCELLED));
    // The join comes before h.session is written, because the other thread reads it. Setting it to
    // null then keeps Handles from closing the session a second time.
    closer.join();
    h.session = nullptr;
    // Handles opened from the closed session still close, and refuse work.
    char buf[4];
    DWORD n = 0;
    // The error is "cancelled" and not "invalid handle": the request handle outlives its session
    // and still has to be closed, which Handles does.
    EXPECT_FALSE(InternetReadFile(h.request, buf, sizeof buf, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_OPERATION_CANCELLED));
}

} // namespace
