// The HTTP form upload against a local server: the request it sends, the reply
// as text and lines, the failures and their texts, and the limits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/HttpFormUpload.h"
#include "engine/core/MemoryIniFile.h"
#include "support/LocalHttpServer.h"
#include "support/TestRoot.h"

namespace {

using test::LocalHttpServer;

// Polls as the main thread does; gives up after a few seconds.
int32_t finish(HttpFormUpload& upload) {
    // At least 1 ms per round, so 10000 rounds last ten seconds or more. The acquire load matters
    // because callers read errorText and the response fields right after this returns.
    for (int i = 0; i < 10000; ++i) {
        const int32_t s = upload.status.load(std::memory_order_acquire);
        if (s == HttpFormUpload::FAILED || s == HttpFormUpload::DONE)
            return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Still unfinished: the caller gets a status such as RUNNING and its comparison fails, instead
    // of the test hanging.
    return upload.status.load();
}

// The upload is returned unstarted, so a test can still add parts or change the limits before it
// calls start().
std::unique_ptr<HttpFormUpload> uploadTo(const LocalHttpServer& server, const std::string& path) {
    auto upload = std::make_unique<HttpFormUpload>("127.0.0.1", path);
    upload->port = server.port();
    upload->totalTimeoutMs = 5000;
    return upload;
}

std::string bodyOf(const std::string& request) {
    // The request must contain the blank line that ends the headers; the body begins four
    // characters after the start of that CR LF CR LF.
    return request.substr(request.find("\r\n\r\n") + 4);
}

TEST(HttpFormUpload, PostsTheFormAndReadsTheReplyAsTextAndLines) {
    LocalHttpServer server({LocalHttpServer::reply(200, "OK", "first\r\nsecond\nthird")});
    auto upload = uploadTo(server, "/tqz/nettest.php");
    // An empty file name makes a plain form field: its part has neither a filename nor a
    // Content-Type line in the expected body below.
    EXPECT_TRUE(upload->addPart("gameName", "", "TQZ", 3));
    // The zero byte and the CR LF inside show that the given length decides what is sent. The
    // braces add no terminator, so sizeof is exactly 5.
    const char file[] = {'a', '\0', '\r', '\n', 'b'};
    EXPECT_TRUE(upload->addPart("dump", "crash.bin", file, sizeof file));
    upload->start();

    ASSERT_EQ(finish(*upload), HttpFormUpload::DONE) << upload->errorText;
    EXPECT_EQ(upload->errorText, "");
    EXPECT_EQ(upload->responseText, "first\r\nsecond\nthird");
    EXPECT_EQ(upload->responseLines, (std::vector<std::string>{"first", "second", "third"}));

    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    // rfind() with position 0 can match only at the very start, so this checks the request line
    // and not some later text.
    EXPECT_EQ(request.rfind("POST /tqz/nettest.php HTTP/1.1\r\n", 0), 0u) << request;
    // Each header is searched with the CR LF before and after it, so a longer line that merely
    // contains the text does not pass.
    for (const char* line :
         {"\r\nAccept: */*\r\n",
          "\r\nContent-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n",
          "\r\nPragma: no-cache\r\n", "\r\nUser-Agent: TQZ\r\n"})
        EXPECT_NE(request.find(line), std::string::npos) << line << " missing in " << request;
    // Each delimiter is the header's boundary with two more dashes in front, and the last one also
    // has two behind. The body itself starts with a CR LF, in addition to the blank line that ends
    // the headers.
    const std::string expected =
        std::string("\r\n-----------------------------7d33992b80330\r\n"
                    "Content-Disposition: form-data; name=\"gameName\"\r\n\r\n"
                    "TQZ"
                    "\r\n-----------------------------7d33992b80330\r\n"
                    "Content-Disposition: form-data; name=\"dump\"; filename=\"crash.bin\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\n") +
        std::string(file, sizeof file) + "\r\n-----------------------------7d33992b80330--\r\n";
    EXPECT_EQ(bodyOf(request), expected);
}

TEST(HttpFormUpload, WithoutPartsSendsAGetWithoutBody) {
    LocalHttpServer server({LocalHttpServer::reply(200, "OK", "ok")});
    // No part is added, and that alone turns the request into a GET; the query string stays in the
    // path as given.
    auto upload = uploadTo(server, "/tqz/onlinehelp.php?x=1");
    upload->start();
    ASSERT_EQ(finish(*upload), HttpFormUpload::DONE) << upload->errorText;
    EXPECT_EQ(upload->responseLines, std::vector<std::string>{"ok"});
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    EXPECT_EQ(request.rfind("GET /tqz/onlinehelp.php?x=1 HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_EQ(bodyOf(request), "");
    EXPECT_TRUE(upload->body.empty());
}

// Which status codes count as success, and what the reply becomes.
TEST(HttpFormUpload, StatusCodesAndReplies) {
    struct Case {
        int code;
        std::string reply;
        int32_t status;
        std::string errorText;
        std::string text;
        std::vector<std::string> lines;
    };
    // 204 and 299 pass, while 301 fails like 404 and 500 and is not followed. The text ends at the
    // first zero byte, so the five bytes of "ab\0cd" become "ab". An empty line inside the reply
    // is kept as "", but the final CR LF adds no further line. After a failure the reply is
    // dropped: "gone" appears nowhere.
    const Case cases[] = {
        {204, "", HttpFormUpload::DONE, "", "", {}},
        {299, "x", HttpFormUpload::DONE, "", "x", {"x"}},
        {200, "a\r\n\r\nb\r\n", HttpFormUpload::DONE, "", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {200, std::string("ab\0cd", 5), HttpFormUpload::DONE, "", "ab", {"ab"}},
        {404, "gone", HttpFormUpload::FAILED, "Failed with HTTP status code 404", "", {}},
        {301, "", HttpFormUpload::FAILED, "Failed with HTTP status code 301", "", {}},
        {500, "", HttpFormUpload::FAILED, "Failed with HTTP status code 500", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Every case gets its own server, because each one holds a single prepared reply.
        LocalHttpServer server({LocalHttpServer::reply(c.code, "Reason", c.reply)});
        auto upload = uploadTo(server, "/t");
        upload->addPart("gameVersion", "", "3.60int", 7);
        upload->start();
        EXPECT_EQ(finish(*upload), c.status);
        EXPECT_EQ(upload->errorText, c.errorText);
        EXPECT_EQ(upload->responseText, c.text);
        EXPECT_EQ(upload->responseLines, c.lines);
    }
}

TEST(HttpFormUpload, AServerThatNeverAnswersTimesOut) {
    LocalHttpServer server({LocalHttpServer::silence()});
    auto upload = uploadTo(server, "/t");
    // Replaces the 5000 ms from uploadTo() to keep the test short; it has to happen before
    // start().
    upload->totalTimeoutMs = 150;
    upload->start();
    EXPECT_EQ(finish(*upload), HttpFormUpload::FAILED);
    // The error number is printed as eight hexadecimal digits with leading zeros.
    EXPECT_EQ(upload->errorText, "Could not send request (error 00002ee2)");
}

TEST(HttpFormUpload, ConnectionFailuresGiveTheirTexts) {
    // Nothing listens: the connection is refused when the request is sent.
    HttpFormUpload refused("127.0.0.1", "/t");
    refused.port = LocalHttpServer::closedPort();
    refused.start();
    EXPECT_EQ(finish(refused), HttpFormUpload::FAILED);
    EXPECT_EQ(refused.errorText, "Could not send request (error 00002efd)");

    // No server configured: nothing is sent anywhere.
    HttpFormUpload unset(HttpFormUpload::configuredHost(), "/tqz/nettest.php");
    // start() reports this failure through the status too, so callers can poll as usual; the text
    // differs from that of a refused connection.
    unset.start();
    EXPECT_EQ(finish(unset), HttpFormUpload::FAILED);
    EXPECT_EQ(unset.errorText, "Could not connect (error 00002ee5)");
}

TEST(HttpFormUpload, RefusesNamesThatWouldBreakThePartHeader) {
    struct Case {
        std::string name;
        std::string fileName;
    };
    // The field name and the file name are both checked. The last case needs the explicit length
    // 3, otherwise the string would end at its zero byte; it is refused with the same text as the
    // others.
    const Case cases[] = {{"a\"b", ""},      {"a\rb", ""},        {"a\nb", ""},
                          {"ok", "x\".bin"}, {"ok", "x\r\n.bin"}, {std::string("a\0b", 3), ""}};
    for (const Case& c : cases) {
        LocalHttpServer server({LocalHttpServer::reply(200, "OK", "")});
        auto upload = uploadTo(server, "/t");
        // A valid part goes in first to show that one refused part stops the whole upload, not
        // just itself.
        EXPECT_TRUE(upload->addPart("good", "", "1", 1));
        EXPECT_FALSE(upload->addPart(c.name, c.fileName, "2", 1));
        upload->start();
        // Read without polling: the status must already be FAILED when start() returns, as no
        // request is made.
        EXPECT_EQ(upload->status.load(), HttpFormUpload::FAILED);
        EXPECT_EQ(upload->errorText, "Form part refused (quotation mark, CR or LF in a name)");
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(HttpFormUpload, AReplyBeyondTheCapFails) {
    const std::string big(10000, 'x');
    // The cap is inclusive: a reply of 10000 bytes passes with a cap of 10000 and fails with 9999.
    for (uint32_t cap : {10000u, 9999u}) {
        SCOPED_TRACE(cap);
        LocalHttpServer server({LocalHttpServer::reply(200, "OK", big)});
        auto upload = uploadTo(server, "/t");
        upload->maxReplyBytes = cap;
        upload->start();
        if (cap == big.size()) {
            EXPECT_EQ(finish(*upload), HttpFormUpload::DONE) << upload->errorText;
            EXPECT_EQ(upload->responseText, big);
        } else {
            EXPECT_EQ(finish(*upload), HttpFormUpload::FAILED);
            EXPECT_EQ(upload->errorText, "Reply larger than 9999 bytes");
        }
    }
}

TEST(HttpFormUpload, DeletingWhileRunningCancelsTheRequest) {
    LocalHttpServer server({LocalHttpServer::silence()});
    auto upload = uploadTo(server, "/t");
    // Ten minutes, so a destructor that waited for the time-out would hold up the test
    // unmistakably.
    upload->totalTimeoutMs = 600000;
    upload->start();
    // Deleting earlier could hit an upload that has not sent anything yet; here the request has
    // arrived and its reply is still pending.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(upload->status.load(), HttpFormUpload::RUNNING);
    upload.reset(); // returns without waiting for the time-out
}

TEST(HttpFormUpload, SettingsComeFromTheUserConfiguration) {
    test::TestRoot root;
    // The settings are looked up through the root's config, so it must be in place before the
    // first use of HttpFormUpload here.
    root.root->config = new MemoryIniFile(root.dir.file("user.cfg"));
    MemoryIniFile& config = *root.root->config;

    EXPECT_EQ(HttpFormUpload::configuredHost(), "");
    // getString() ends the program on a missing key, so this passes only because configuredHost()
    // has written the empty default.
    EXPECT_EQ(config.getString("HttpFormUpload", "host"), "");
    {
        // Constructing an upload reads the settings and writes the missing ones, which is why
        // totalTimeoutMs can be read from the configuration two lines on.
        HttpFormUpload defaults("h", "/p");
        EXPECT_EQ(defaults.port, 80);
        EXPECT_EQ(config.getInt("HttpFormUpload", "totalTimeoutMs"), 30000);
    }

    config.setString("HttpFormUpload", "host", "example.org");
    config.setInt("HttpFormUpload", "port", 8080);
    config.setInt("HttpFormUpload", "connectTimeoutMs", 250);
    config.setInt("HttpFormUpload", "totalTimeoutMs", 0); // out of range: default
    config.setInt("HttpFormUpload", "maxReplyBytes", -5); // out of range: default
    EXPECT_EQ(HttpFormUpload::configuredHost(), "example.org");
    // Built after the changes, because an upload takes its settings when it is constructed.
    HttpFormUpload set("h", "/p");
    EXPECT_EQ(set.port, 8080);
    EXPECT_EQ(set.connectTimeoutMs, 250u);
    EXPECT_EQ(set.totalTimeoutMs, 30000u);
    EXPECT_EQ(set.maxReplyBytes, 1u << 20);

    // Created with new in this test and so deleted here; clearing the pointer keeps the root from
    // referring to a dead object.
    delete root.root->config;
    root.root->config = nullptr;
}

} // namespace
