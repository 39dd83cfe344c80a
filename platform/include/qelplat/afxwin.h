// A thin application framework in the shape of MFC: one application object, a
// frame window whose message handlers are virtual functions, resources the
// program registers, and the message loop that gives the application its idle
// time (one OnIdle call each time the queue is found empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qelplat/winuser.h"

#define afx_msg

// The string resource holding the application title.
#define AFX_IDS_APP_TITLE 0xE000
// Frame-window style bits, taken off before the window is made.
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_ADDTOTITLE 0x00008000L

struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(int px, int py) : POINT{px, py} {}
};

// --- Resources ---------------------------------------------------------------
// The program's resources, registered by static objects of its own; looked up
// only once main() runs, so the order of static initialisation does not matter.
struct AfxStringResource {
    AfxStringResource(UINT id, LPCSTR text);
};
// Pixels are 0xAARRGGBB, rows top down.
struct AfxIconResource {
    AfxIconResource(UINT id, int width, int height, const std::vector<uint32_t>& argb);
};
// Null when the program registered no such resource.
LPCSTR AfxLoadString(UINT id);
HICON AfxLoadIcon(UINT id);

// A window class name for frame windows; the platform has one kind of top-level
// window, so the class style, cursor, brush and icon change nothing.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);

// --- Windows -----------------------------------------------------------------

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    BOOL ShowWindow(int showCmd);
    // May delete this object (PostNcDestroy); touch nothing of it afterwards.
    BOOL DestroyWindow();
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Hands each message to its handler; what no handler takes goes to Default().
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The default window procedure for the message being handled.
    LRESULT Default();
    // The last message the window receives: clears the main-window pointer (and
    // ends the message loop) when this is the main window, then PostNcDestroy.
    afx_msg void OnNcDestroy();
    // Called once the window is gone; nothing by default.
    virtual void PostNcDestroy();
};

class CFrameWnd : public CWnd {
public:
    // Sets the window class when none is given and adds WS_EX_CLIENTEDGE; FALSE
    // stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Creates the window, hidden, with the title from string resource nIDResource
    // (else the application name). On failure the frame has deleted itself.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, void* pContext = nullptr);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // 0 to go on, -1 to stop the creation.
    afx_msg virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Destroys the window, which ends the message loop for the main window.
    afx_msg virtual void OnClose();
    // nState is WA_INACTIVE, WA_ACTIVE or WA_CLICKACTIVE; pWndOther is always null
    // here (the desktop does not say which window took the focus).
    afx_msg virtual void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg virtual void OnSysCommand(UINT nID, LPARAM lParam);
    // point: client pixels.
    afx_msg virtual void OnLButtonDown(UINT nFlags, CPoint point);
    // A frame window deletes itself once it is gone.
    void PostNcDestroy() override;

private:
    std::string m_strTitle;
};

// --- The application ---------------------------------------------------------

class CWinApp {
public:
    // Without a name, the application takes its title from AFX_IDS_APP_TITLE.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    // FALSE ends the program without running the message loop.
    virtual BOOL InitInstance();
    // Called each time the queue is empty, lCount counting the calls since the last
    // message; TRUE asks for another call, FALSE waits for the next message.
    // Nothing to do by default.
    virtual BOOL OnIdle(LONG lCount);
    // The message loop, until WM_QUIT; returns ExitInstance().
    virtual int Run();
    // The program's exit code: WM_QUIT's code (0 unless someone posted another).
    virtual int ExitInstance();

    HICON LoadIcon(UINT nIDResource) const;

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    // The arguments after the program name, joined by blanks.
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCSTR m_pszAppName = nullptr;

private:
    friend int AfxWinMain(int argc, char** argv);
    std::string m_appName;
    std::string m_cmdLine;
    int m_exitCode = 0;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

// What main() calls: InitInstance, then the message loop; SIGTERM and SIGINT
// reach the main window as WM_CLOSE meanwhile. Returns the exit code.
int AfxWinMain(int argc, char** argv);
