/*
 * Tests the connection by an upload whose answer supplies the external address. NEXT does
 * different work depending on the state: without an upload it switches to a window or starts the
 * test, and once there is one it goes on to the speed test. The upload runs on a worker thread,
 * and each tick polls its status until an outcome can be shown. The full-screen setting is saved
 * on construction and put back when the screen is left, whichever way that happens.
 */
#include "game/menus/ContextNetworkTest.h"

#include <cstring>

#include "engine/core/ContextManager.h"
#include "engine/core/HttpFormUpload.h"
#include "engine/core/Qel.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/QelNetwork.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextSpeedTest.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuToggle.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/ScreenLayout.h"
#include "language/Language.h"
#include "qelplat/winsock2.h"

namespace {

const char* text(int32_t key) { return theQel->language->text(key); }

GameSettings& settings() { return *theGlobal->settings; }

void setMasterServer(const NetAddress& address) { settings().externalAddress = address.sa; }

// Opens the game's UDP port once and closes it again, on the loopback address. While
// the network emulates the local host this is an emulated connection; otherwise a
// plain socket whose failure (the port in use) only means there is nothing to open.
void touchGamePort() {
    const NetAddress address(NetAddress::LOCALHOST, uint16_t(ContextNetworkTest::kProbePort));
    // A missing network object is handled like the emulated case. The connection is deleted at
    // once, as only its opening matters.
    if (!theQel->network || theQel->network->bEmulateLocalhost) {
        delete new NetConnection(address);
        return;
    }
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return;
    bind(s, address.getSockAddr(), NetAddress::sizeofSockAddr);
    closesocket(s);
}

} // namespace

ContextNetworkTest::ContextNetworkTest() {
    bDeleteWhenDone = true;
    front = theGlobal ? theGlobal->backdrop : nullptr;
    // Must be read before a click on NEXT can clear the setting, since restoreFullScreen writes
    // this value back.
    savedFullScreen = settings().bFullScreen;
    // The toggle starts switched on until a location has been set, that is, until the wizard's map
    // page was finished once.
    runOnDesktop = !settings().bLocationSet;

    addScreenTitle(*this, text(TEXT_NETWORKWIZARD));
    viewer = addCentredViewer(*this);
    // A key of -1 stands for an empty line between the first paragraph and the rest.
    for (int32_t key : {TEXT_NETTESTINTRO1, -1, TEXT_NETTESTINTRO2, TEXT_NETTESTINTRO3, TEXT_NETTESTINTRO4})
        viewer->addMessage(key < 0 ? "" : text(key));
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_CANCEL));
    nextButton = addBottomButton<MenuButton>(*this, BottomSlot::RIGHT, text(TEXT_NEXT));
    helpButton = addBottomButton<MenuButton>(*this, BottomSlot::CENTRE, text(TEXT_HELP));
    runOnDesktopToggle = new MenuToggle(float(halfFieldWidth() - 100), float(100 - halfFieldHeight()), 0,
                                        text(TEXT_RUNTESTONDESKTOP), text(TEXT_RUNTESTONDESKTOPHINT),
                                        &runOnDesktop);
    // A game that already runs in a window has nothing to switch, so the toggle is hidden as well
    // as disabled.
    if (!settings().bFullScreen)
        runOnDesktopToggle->bDisabled = runOnDesktopToggle->bHidden = true;
    append(runOnDesktopToggle);
}

ContextNetworkTest::~ContextNetworkTest() {
    // A running upload is cancelled: its worker ends at once and is joined, so no
    // thread outlives the screen (or the program) inside the request.
    delete upload;
    upload = nullptr;
    // Covers leaving by the close button or Escape during the windowed test, where NEXT has not
    // put the setting back.
    restoreFullScreen();
}

std::string ContextNetworkTest::makerHost() { return HttpFormUpload::configuredHost(); }

std::string ContextNetworkTest::onlineHelpAddress() { return "http://" + makerHost() + kHelpPath; }

void ContextNetworkTest::restoreFullScreen() {
    // The destructor also comes through here, possibly when the global object or its settings no
    // longer exist.
    if (!theGlobal || !theGlobal->settings)
        return;
    settings().bFullScreen = savedFullScreen;
    theGlobal->applySettings();
}

void ContextNetworkTest::handleOutcome() {
    // The status is read with acquire order before the response or error text, so that what the
    // worker wrote before a matching release store can be seen here.
    const int32_t status = upload->status.load(std::memory_order_acquire);
    if (status == HttpFormUpload::DONE) {
        // Resetting the status makes the outcome count once; otherwise the same messages would be
        // added again in every frame. The upload object stays, which tells the next click that the
        // test has been run.
        upload->status.store(HttpFormUpload::NOT_STARTED, std::memory_order_release);
        viewer->addMessage(text(TEXT_NETTESTSUCCESS));
        // A purely numeric reply is taken as the external address. Any other reply is shown line
        // by line, and the stored address goes back to a default one.
        if (NetAddress::isNumeric(upload->responseText)) {
            setMasterServer(NetAddress::parse(upload->responseText));
        } else {
            for (const std::string& line : upload->responseLines)
                viewer->addMessage(line);
            setMasterServer(NetAddress());
        }
        viewer->addMessage(text(TEXT_DONEDOT));
        nextButton->bDisabled = false;
    } else if (status == HttpFormUpload::FAILED) {
        upload->status.store(HttpFormUpload::NOT_STARTED, std::memory_order_release);
        viewer->addMessage(upload->errorText);
        viewer->addMessage(text(TEXT_CHECKCONNECTION));
        viewer->addMessage(text(TEXT_NETTESTFAIL1));
        setMasterServer(NetAddress());
        // A failure enables NEXT too, so the wizard can go on without a successful test.
        nextButton->bDisabled = false;
    }
}

// NEXT stays disabled until handleOutcome has seen a result, so a click cannot leave for the speed
// test while the upload is running.
void ContextNetworkTest::startTest() {
    nextButton->bDisabled = true;
    viewer->addMessage(text(TEXT_STARTINGDOTS));
    touchGamePort();
    upload = new HttpFormUpload(makerHost(), kTestPath);
    // The length is limited by the size of the array, because a field filled to its last byte has
    // no terminating zero.
    const std::string gameName(settings().gameCode, strnlen(settings().gameCode, sizeof settings().gameCode));
    const std::string gameVersion(settings().version, strnlen(settings().version, sizeof settings().version));
    upload->addPart("gameName", "", gameName.data(), gameName.size());
    upload->addPart("gameVersion", "", gameVersion.data(), gameVersion.size());
    // Comes last, when both parts have been added and the request is complete.
    upload->start();
}

void ContextNetworkTest::tickContents(double time, double dt) {
    QelBase::tick(time, dt);

    if (upload)
        handleOutcome();

    if (nextButton->consumeClick()) {
        if (!upload) {
            runOnDesktopToggle->bDisabled = runOnDesktopToggle->bHidden = true;
            // In full screen with the toggle on, the first click only changes to a window. That
            // clears bFullScreen, so the second click fails this test and starts the upload; the
            // third, after the outcome, moves on.
            if (runOnDesktop && settings().bFullScreen) {
                // Into a window first; the test starts with the next click.
                settings().bFullScreen = false;
                theGlobal->applySettings();
            } else {
                startTest();
            }
        } else {
            // The display mode is restored before the speed test is built, so that screen opens in
            // the mode the player had.
            restoreFullScreen();
            bDone = true;
            theGlobal->contextManager->pushContext(new ContextSpeedTest);
        }
    }

    if (helpButton->consumeClick())
        theGlobal->contextManager->pushContext(new ContextHelp);
}

// Offers two links, one to a local document and one to a page on the same configured host that the
// test contacts.
ContextHelp::ContextHelp() {
    bDeleteWhenDone = true;
    front = theGlobal ? theGlobal->backdrop : nullptr;

    addScreenTitle(*this, text(TEXT_HELPTITLE));
    auto* documentation = new MenuLinkButton(0, 50, 0, text(TEXT_DOCUMENTATION), text(TEXT_DOCUMENTATIONHINT));
    documentation->document = "./readme.htm";
    append(documentation);
    auto* onlineHelp = new MenuLinkButton(0, 0, 0, text(TEXT_ONLINEHELP), text(TEXT_ONLINEHELPHINT));
    onlineHelp->document = ContextNetworkTest::onlineHelpAddress();
    append(onlineHelp);
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_BACK));
}

ContextHelp::~ContextHelp() = default;
