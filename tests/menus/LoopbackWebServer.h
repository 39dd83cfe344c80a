// The loopback web server of the tests behind a narrow interface, for the tests that
// also include the engine's socket declarations (which clash with the system's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

class LocalHttpServer;

class LoopbackWebServer {
public:
    struct Reply {
        int code = 200;
        std::string body;
        bool silent = false; // read the request, then never answer
    };

    explicit LoopbackWebServer(const std::vector<Reply>& replies);
    ~LoopbackWebServer();

    uint16_t port() const;
    std::vector<std::string> requests();
    bool waitForRequests(size_t count);
    // A port on which nothing listens.
    static uint16_t closedPort();

private:
    std::unique_ptr<LocalHttpServer> server;
};

} // namespace test
