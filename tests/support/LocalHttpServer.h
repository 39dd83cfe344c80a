// A small HTTP server on 127.0.0.1 for the tests of the Internet calls: it takes
// one connection per scripted reply, in order, keeps each request it read (head
// and body) and answers with the reply's bytes, or never answers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace test {

class LocalHttpServer {
public:
    struct Reply {
        std::string bytes;   // sent as they are once the request is in
        bool silent = false; // read the request, then hold the connection open
    };

    static Reply reply(int code, const std::string& reason, const std::string& body) {
        std::string head = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nConnection: close\r\n";
        if (code != 204)
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return {head + "\r\n" + body};
    }
    static Reply silence() { return {"", true}; }

    explicit LocalHttpServer(std::vector<Reply> replies) : replies_(std::move(replies)) {
        // Requests to this server never go through a proxy of the environment.
        setenv("no_proxy", "127.0.0.1", 1);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 8);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    uint16_t port() const { return port_; }

    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(lock_);
        return requests_;
    }
    // Waits (up to about five seconds) until this many requests came in.
    bool waitForRequests(size_t count) {
        for (int i = 0; i < 5000; ++i) {
            if (requests().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // A port on which nothing listens.
    static uint16_t closedPort() {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        return ntohs(a.sin_port);
    }

private:
    // Waits for fd to be readable; false once the server is stopping.
    bool waitReadable(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!stop_) {
            if (poll(&p, 1, 10) > 0)
                return true;
        }
        return false;
    }

    std::string readRequest(int fd) {
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        size_t want = 0;
        while (headEnd == std::string::npos || in.size() < want) {
            if (!waitReadable(fd))
                break;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, size_t(n));
            if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
                want = headEnd + 4 + contentLength(in.substr(0, headEnd));
            }
        }
        return in;
    }

    static size_t contentLength(const std::string& head) {
        size_t pos = 0;
        while ((pos = head.find("\r\n", pos)) != std::string::npos) {
            pos += 2;
            if (strncasecmp(head.c_str() + pos, "Content-Length:", 15) == 0)
                return size_t(std::strtoul(head.c_str() + pos + 15, nullptr, 10));
        }
        return 0;
    }

    void serve() {
        for (const Reply& r : replies_) {
            if (!waitReadable(listener_))
                return;
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string request = readRequest(fd);
            {
                std::lock_guard<std::mutex> lock(lock_);
                requests_.push_back(request);
            }
            if (r.silent) {
                while (!stop_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else {
                for (size_t sent = 0; sent < r.bytes.size();) {
                    ssize_t n = send(fd, r.bytes.data() + sent, r.bytes.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += size_t(n);
                }
            }
            close(fd);
        }
    }

    std::vector<Reply> replies_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace test
