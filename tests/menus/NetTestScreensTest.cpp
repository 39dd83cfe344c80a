// The network wizard's test screen against a loopback web server: the form it posts,
// a numeric reply that becomes the master server, other replies shown and clearing
// it, a failed request, the switch to a window first and full screen put back by
// every way out, NEXT on to the speed test, and the help screen's two documents.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/HttpFormUpload.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/net/NetAddress.h"
#include "game/menus/ContextNetworkTest.h"
#include "game/menus/ContextSpeedTest.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuToggle.h"
#include "game/menus/MessageViewer.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"
#include "menus/LoopbackWebServer.h"
#include "qelplat/dinput.h"

namespace {

using test::LoopbackWebServer;

class NetTestScreensTest : public test::FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        gameSettings->bFullScreen = false;
        // A value that none of the replies gives, so that both a new master server and a cleared
        // one show as a change.
        setMasterServer("9.9.9.9", 9);
    }
    // The upload takes its host and port from the configuration, so the tests that need a server
    // call this before they open the screen.
    void useServer(uint16_t port) {
        qel->config->setString("HttpFormUpload", "host", "127.0.0.1");
        qel->config->setInt("HttpFormUpload", "port", port);
    }
    void setMasterServer(const char* ip, uint16_t port) {
        gameSettings->externalAddress = NetAddress::parse(std::string(ip) + ":" + std::to_string(port)).sa;
    }
    // Gives the stored socket address back as text with its port, in the form setMasterServer puts
    // together, so tests can compare plain strings.
    std::string masterServer() const {
        NetAddress address;
        address.sa = gameSettings->externalAddress;
        return address.toString();
    }
    void press(MenuButton* button) { clickAt(button->position.x, button->position.y); }
    // Frames until the test's outcome has been handled (the upload's status back to 0).
    bool waitForOutcome(ContextNetworkTest* screen) {
        // The outcome is handled inside a tick, so waiting alone would not do. The pause of one
        // millisecond lets the request make progress, and 5000 rounds give it at least five
        // seconds before the test fails.
        for (int i = 0; i < 5000; ++i) {
            tickStack();
            // There is no upload until NEXT starts one. Call this only after such a press: a
            // status of NOT_STARTED is taken to mean that the outcome has been dealt with.
            if (screen->upload && screen->upload->status.load() == HttpFormUpload::NOT_STARTED)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The viewer's lines, one per row.
    static std::string shown(const MessageViewer* viewer) {
        std::string all;
        // Each entry gets a newline, so a search for a text followed by a newline also proves that
        // the line ends there.
        for (const std::string& line : viewer->entries)
            all += line + "\n";
        return all;
    }
    std::string text(int32_t key) const { return qel->language->text(key); }
};

TEST_F(NetTestScreensTest, NumericReplyBecomesTheMasterServerAndTheFormCarriesTheGame) {
    LoopbackWebServer server({{200, "1.2.3.4:5678"}});
    useServer(server.port());
    auto* screen = open(new ContextNetworkTest);
    // Built in a window: the toggle is out of the way and the first NEXT starts at once.
    EXPECT_TRUE(screen->runOnDesktopToggle->bHidden);
    // Hidden and disabled are separate flags, and both must be set for the toggle to be out of the
    // way.
    EXPECT_TRUE(screen->runOnDesktopToggle->bDisabled);
    press(screen->nextButton);
    ASSERT_NE(screen->upload, nullptr);
    // NEXT stays locked while the request runs, so a second press cannot start another; it is
    // freed once the outcome is handled.
    EXPECT_TRUE(screen->nextButton->bDisabled);
    ASSERT_TRUE(waitForOutcome(screen));

    EXPECT_EQ(masterServer(), "1.2.3.4:5678");
    EXPECT_FALSE(screen->nextButton->bDisabled);
    const std::string lines = shown(screen->viewer);
    EXPECT_NE(lines.find(text(TEXT_NETTESTSUCCESS)), std::string::npos);
    EXPECT_NE(lines.find(text(TEXT_DONEDOT)), std::string::npos);
    // The address in the reply is stored but not shown to the player.
    EXPECT_EQ(lines.find("1.2.3.4"), std::string::npos);

    // Must hold before the first request is read, as the list could still be empty.
    ASSERT_TRUE(server.waitForRequests(1));
    const std::string request = server.requests()[0];
    // A search that may only start at position 0 makes this a test of how the request begins.
    EXPECT_EQ(request.rfind("POST /tqz/nettest.php ", 0), 0u);
    // In a multipart form a blank line parts a field's header from its value, and the line break
    // after the value proves that nothing follows it.
    EXPECT_NE(request.find("name=\"gameName\"\r\n\r\nTQZ\r\n"), std::string::npos);
    EXPECT_NE(request.find("name=\"gameVersion\"\r\n\r\n3.60int\r\n"), std::string::npos);
}

TEST_F(NetTestScreensTest, OtherRepliesAreShownAndClearTheMasterServer) {
    // The reply uses CR LF and has an empty line. The searches below expect each text to be
    // directly followed by a newline, so no carriage return may be left in the viewer's lines.
    LoopbackWebServer server({{200, "Servers are down.\r\n\r\nTry later."}});
    useServer(server.port());
    auto* screen = open(new ContextNetworkTest);
    press(screen->nextButton);
    ASSERT_TRUE(waitForOutcome(screen));
    EXPECT_EQ(masterServer(), "0.0.0.0:0");
    // Clearing sets address and port to zero but keeps the family, so the field remains a valid
    // IPv4 address.
    EXPECT_EQ(gameSettings->externalAddress.sin_family, AF_INET);
    const std::string lines = shown(screen->viewer);
    EXPECT_NE(lines.find("Servers are down.\n"), std::string::npos);
    EXPECT_NE(lines.find("Try later.\n"), std::string::npos);
    EXPECT_FALSE(screen->nextButton->bDisabled);
}

TEST_F(NetTestScreensTest, FailedRequestShowsWhyAndStillLetsTheWizardGoOn) {
    // No server object here: nothing listens on this port, so the connection itself fails.
    useServer(LoopbackWebServer::closedPort());
    auto* screen = open(new ContextNetworkTest);
    press(screen->nextButton);
    ASSERT_TRUE(waitForOutcome(screen));
    const std::string lines = shown(screen->viewer);
    const std::string error = screen->upload->errorText;
    EXPECT_EQ(error.rfind("Could not ", 0), 0u);
    EXPECT_NE(lines.find(error + "\n"), std::string::npos);
    EXPECT_NE(lines.find(text(TEXT_CHECKCONNECTION)), std::string::npos);
    EXPECT_NE(lines.find(text(TEXT_NETTESTFAIL1)), std::string::npos);
    // A failure clears the master server just as a reply without an address does; the one set in
    // SetUp does not survive.
    EXPECT_EQ(masterServer(), "0.0.0.0:0");
    EXPECT_FALSE(screen->nextButton->bDisabled);

    // After an outcome, even a bad one, NEXT goes on to the speed test and does not repeat the
    // request.
    press(screen->nextButton);
    EXPECT_NE(dynamic_cast<ContextSpeedTest*>(top()), nullptr);
}

TEST_F(NetTestScreensTest, InFullScreenTheFirstNextOnlySwitchesToAWindow) {
    LoopbackWebServer server({{200, "1.2.3.4:5678"}});
    useServer(server.port());
    gameSettings->bFullScreen = true;
    gameSettings->bLocationSet = false; // not configured yet: run on the desktop
    auto* screen = open(new ContextNetworkTest);
    // With no location set the screen chooses the desktop by itself, and in full screen the toggle
    // is there to change that.
    EXPECT_TRUE(screen->runOnDesktop);
    EXPECT_FALSE(screen->runOnDesktopToggle->bHidden);

    press(screen->nextButton);
    EXPECT_FALSE(gameSettings->bFullScreen);
    // Still null: the first press changed the mode and sent nothing. The second press below starts
    // the request.
    EXPECT_EQ(screen->upload, nullptr);
    EXPECT_TRUE(screen->runOnDesktopToggle->bHidden);
    press(screen->nextButton);
    ASSERT_NE(screen->upload, nullptr);
    ASSERT_TRUE(waitForOutcome(screen));

    // NEXT on: full screen again, and the speed test in this screen's place.
    press(screen->nextButton);
    // Full screen is back within the press itself, before the tick that follows.
    EXPECT_TRUE(gameSettings->bFullScreen);
    tickStack();
    EXPECT_NE(dynamic_cast<ContextSpeedTest*>(top()), nullptr);
    // This screen is done below it and goes with it.
    EXPECT_EQ(top()->prev, screen);
    EXPECT_TRUE(screen->bDone);
    top()->bDone = true;
    // Both screens go in one tick, the speed test from the top and then the finished test screen
    // beneath it.
    tickStack();
    EXPECT_EQ(top(), &base);
}

TEST_F(NetTestScreensTest, LeavingByEscapeOrCancelPutsFullScreenBack) {
    gameSettings->bFullScreen = true;
    // Each round needs full screen at its start. The first round's last check proves that it was
    // put back, so it need not be set again.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        auto* screen = open(new ContextNetworkTest);
        // This press only changes the mode and sends no request, so the test needs no server.
        press(screen->nextButton); // into a window
        ASSERT_FALSE(gameSettings->bFullScreen);
        if (escape) {
            tapKey(DIK_ESCAPE);
        } else {
            press(childrenOf<MenuCloseButton>(screen).front());
        }
        tickStack();
        EXPECT_EQ(top(), &base);
        EXPECT_TRUE(gameSettings->bFullScreen);
    }
}

TEST_F(NetTestScreensTest, CancelWhileTheRequestRunsEndsItAtOnce) {
    LoopbackWebServer server({{200, "", true}});
    useServer(server.port());
    auto* screen = open(new ContextNetworkTest);
    press(screen->nextButton);
    // Waits until the request has reached the server, so that Escape meets an upload under way and
    // not one still to begin.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(screen->upload->status.load(), HttpFormUpload::RUNNING);
    tapKey(DIK_ESCAPE);
    tickStack(); // the screen goes; its upload is cancelled, not left running
    EXPECT_EQ(top(), &base);
}

TEST_F(NetTestScreensTest, HelpOffersTheLocalAndTheOnlineDocument) {
    // Only the host goes into the online link below, not this port. Nothing is fetched, so no
    // server has to listen.
    useServer(8080);
    auto* screen = open(new ContextNetworkTest);
    press(screen->helpButton);
    tickStack();
    auto* help = dynamic_cast<ContextHelp*>(top());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->front, settings.backdrop);
    const auto links = childrenOf<MenuLinkButton>(help);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->document, "./readme.htm");
    EXPECT_EQ(links[1]->document, "http://127.0.0.1/tqz/onlinehelp.php");
    // Opening the help must not start the test.
    EXPECT_EQ(screen->upload, nullptr);
}

} // namespace
