#include "GameApp.h"

#include <new>
#include <string>

#include "MainFrame.h"
#include "WMhooks.h"
#include "engine/core/Util.h"
#include "qelplat/backend.h"
#include "qelplat/instance.h"
#include "resource.h"

BOOL CGameApp::InitInstance() {
    // Where the running instance leaves its lock file when the desktop gives no
    // runtime folder; a second start looks there.
    plat::setInstanceLockFolder(applicationDataFolder(true));

    std::string commandLine = m_lpCmdLine ? m_lpCmdLine : "";
    if (commandLine.find("-U3stop") != std::string::npos) {
        HWND running = FindWindowA(nullptr, m_pszAppName);
        if (running) {
            PostMessageA(running, WM_CLOSE, 0, 0);
            Sleep(2000);
        }
        return FALSE;
    }

    // Without a display the program would run unseen, holding the instance lock;
    // the reason is on standard error already.
    if (!plat::startDisplay()) {
        PostQuitMessage(1);
        return FALSE;
    }

    CWinApp::InitInstance();
    CMainFrame* frame = new (std::nothrow) CMainFrame;
    if (!frame) return FALSE;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)) {
        // The frame is gone already; without a window the program cannot run.
        MessageBoxA(nullptr, "The main window could not be created.", "Error", MB_OK | MB_ICONHAND);
        PostQuitMessage(1);
        return FALSE;
    }
    HICON icon = LoadIcon(IDR_MAINFRAME);
    frame->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // Not shown here: the graphics device places and shows the window.
    return TRUE;
}

BOOL CGameApp::OnIdle(LONG) {
    if (!WMhooks::doFrame() && m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
    return TRUE;
}
