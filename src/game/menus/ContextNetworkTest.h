// The network wizard's first step, which posts the game's code and version to the
// maker's test page and keeps the master-server address it answers, and the help
// screen with its two documents.
#pragma once

#include <string>

#include "engine/core/Context.h"
#include "game/menus/ContextMenu.h"

class HttpFormUpload;
class MenuButton;
class MenuToggle;
class MessageViewer;

class ContextNetworkTest : public Context {
public:
    ContextNetworkTest();
    // Cancels a running upload; puts full screen back as it was.
    ~ContextNetworkTest() override;

    void tickContents(double time, double dt) override;

    // The maker's web host: the engine's upload host ([HttpFormUpload] host of the
    // user configuration), empty (the test then fails without sending) unless set.
    static std::string makerHost();
    // "http://" + host + the on-line help page's path.
    static std::string onlineHelpAddress();

    static constexpr const char* kTestPath = "/tqz/nettest.php";
    static constexpr const char* kHelpPath = "/tqz/onlinehelp.php";
    static constexpr int kProbePort = 23006;

    MessageViewer* viewer = nullptr;
    HttpFormUpload* upload = nullptr; // owned
    MenuButton* nextButton = nullptr;
    MenuButton* helpButton = nullptr;
    MenuToggle* runOnDesktopToggle = nullptr;
    bool savedFullScreen = false;
    bool runOnDesktop = false;

private:
    void handleOutcome();
    void startTest();
    void restoreFullScreen();
};

class ContextHelp : public ContextMenu {
public:
    ContextHelp();
    ~ContextHelp() override;
};
