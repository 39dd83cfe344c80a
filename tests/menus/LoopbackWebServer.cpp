/*
 * Hands each call on to a LocalHttpServer, whose header is included here and not in the class's
 * own header, after turning the scripted replies into that server's type.
 */
#include "menus/LoopbackWebServer.h"

#include "support/LocalHttpServer.h"

namespace test {

namespace {

std::vector<LocalHttpServer::Reply> scripted(const std::vector<LoopbackWebServer::Reply>& replies) {
    std::vector<LocalHttpServer::Reply> out;
    for (const auto& r : replies)
        out.push_back(r.silent ? LocalHttpServer::silence() : LocalHttpServer::reply(r.code, "OK", r.body));
    return out;
}

} // namespace

LoopbackWebServer::LoopbackWebServer(const std::vector<Reply>& replies)
    : server(std::make_unique<LocalHttpServer>(scripted(replies))) {}
// Defined here because destroying the unique_ptr needs the complete LocalHttpServer, which the
// header only declares.
LoopbackWebServer::~LoopbackWebServer() = default;

uint16_t LoopbackWebServer::port() const { return server->port(); }
std::vector<std::string> LoopbackWebServer::requests() { return server->requests(); }
bool LoopbackWebServer::waitForRequests(size_t count) { return server->waitForRequests(count); }
uint16_t LoopbackWebServer::closedPort() { return LocalHttpServer::closedPort(); }

} // namespace test
