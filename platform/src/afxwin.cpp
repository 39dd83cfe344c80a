// The application framework: resources, the window procedure that routes
// messages to CWnd objects, frame-window creation and the idle-driven loop.
#include "qelplat/afxwin.h"

#include <map>
#include <memory>

#include "window_internal.h"

namespace {

// The first CWinApp built, set by its constructor and cleared by its destructor; AfxGetApp returns
// null outside that span.
CWinApp* g_app = nullptr;
char g_module; // its address is the instance handle
// The message being handled, for CWnd::Default (kept out of the object, which
// a handler may delete).
const MSG* g_current = nullptr;
// The frame being created: cleared when the window procedure sees it destroyed.
CWnd* g_creating = nullptr;

// Built on first use, so a resource object constructed during static initialisation of another
// source file finds a ready table.
std::map<UINT, std::string>& strings() {
    static std::map<UINT, std::string> table;
    return table;
}

std::map<UINT, HICON>& icons() {
    static std::map<UINT, HICON> table;
    return table;
}

// Messages that arrive without a CWnd attached get the default handling. The handler may delete
// wnd, so after WindowProc returns only locals and g_current are touched.
LRESULT afxWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = static_cast<CWnd*>(plat::windowUserData(hwnd));
    if (!wnd) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Set before OnCreate runs, so that handler can already use the window; LoadFrame does not
    // store the handle itself.
    if (message == WM_CREATE) wnd->m_hWnd = hwnd;
    if (message == WM_NCDESTROY && g_creating == wnd) g_creating = nullptr;
    MSG current{hwnd, message, wParam, lParam};
    // Handlers can send further messages, so calls nest; restoring the outer message lets its
    // handler still call Default afterwards.
    const MSG* outer = g_current;
    g_current = &current;
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    g_current = outer;
    return result;
}

// A frame that deletes itself before it ever had a window is no main window.
void forgetMainWindow(CWnd* wnd) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == wnd) app->m_pMainWnd = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Resources

AfxStringResource::AfxStringResource(UINT id, LPCSTR text) { strings()[id] = text ? text : ""; }

// The pixel count must match exactly: 16 by 16 needs 256 values. Otherwise nothing is registered
// and AfxLoadIcon gives null for the id.
AfxIconResource::AfxIconResource(UINT id, int width, int height, const std::vector<uint32_t>& argb) {
    if (argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    HICON icon = plat::createIcon(width, height, argb.data());
    if (icon) icons()[id] = icon;
}

// Null means an unknown id, while a registered empty text gives "". The pointer refers to the
// table's own string, so registering the same id again can invalidate it.
LPCSTR AfxLoadString(UINT id) {
    auto it = strings().find(id);
    return it == strings().end() ? nullptr : it->second.c_str();
}

HICON AfxLoadIcon(UINT id) {
    auto it = icons().find(id);
    return it == icons().end() ? nullptr : it->second;
}

LPCSTR AfxRegisterWndClass(UINT, HCURSOR, HBRUSH, HICON) { return "QelFrameWnd"; }

// ---------------------------------------------------------------------------
// CWnd

CWnd::~CWnd() {
    // A window still open when its object goes must not call into a dead object.
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND hwnd = m_hWnd;
        // Inside this destructor virtual calls reach CWnd's own versions, so a WM_NCDESTROY
        // arriving now ends in the empty PostNcDestroy, not in CFrameWnd's delete.
        m_hWnd = nullptr;
        ::DestroyWindow(hwnd);
    }
}

BOOL CWnd::ShowWindow(int showCmd) { return ::ShowWindow(m_hWnd, showCmd); }

// A frame deletes itself on WM_NCDESTROY, so callers must not use the object after this returns.
BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? PostMessageA(m_hWnd, message, wParam, lParam) : FALSE;
}

// A result of 0 can mean either that there is no window or that the handler returned 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? SendMessageA(m_hWnd, message, wParam, lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM, LPARAM) {
    if (message == WM_NCDESTROY) {
        OnNcDestroy();
        return 0;
    }
    return Default();
}

// Passes on the message as it was received, from g_current, so changes a handler made to its own
// parameters have no effect here. Outside a message it does nothing.
LRESULT CWnd::Default() {
    if (!g_current) return 0;
    return DefWindowProcA(g_current->hwnd, g_current->message, g_current->wParam, g_current->lParam);
}

void CWnd::OnNcDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Cleared before PostNcDestroy, which may delete this object: the destructor then sees no
    // window to destroy, and nothing may follow that call.
    m_hWnd = nullptr;
    PostNcDestroy();
}

void CWnd::PostNcDestroy() {}

// ---------------------------------------------------------------------------
// CFrameWnd

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(0);
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

// On FALSE the frame has already run PostNcDestroy, which by default deletes it, so the caller
// must neither use nor delete it.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd*, void*) {
    LPCSTR title = AfxLoadString(nIDResource);
    CWinApp* app = AfxGetApp();
    m_strTitle = title ? title : (app && app->m_pszAppName ? app->m_pszAppName : "");

    CREATESTRUCT cs = {};
    cs.hInstance = AfxGetInstanceHandle();
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    cs.style = static_cast<LONG>(dwDefaultStyle);
    cs.lpszName = m_strTitle.c_str();
    // No window exists yet, so no WM_NCDESTROY will come to clean up; it is done by hand.
    if (!PreCreateWindow(cs)) {
        forgetMainWindow(this);
        PostNcDestroy();
        return FALSE;
    }
    // These are framework flags, not window styles: PreCreateWindow still sees them, the window
    // does not.
    cs.style &= ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE);

    g_creating = this;
    HWND hwnd = plat::createWindow(cs, afxWindowProcedure, this);
    if (!hwnd) {
        // Destroyed during creation (OnCreate said -1): it deleted itself already.
        bool alive = g_creating == this;
        // The test above compares pointers without dereferencing this, which may be gone by now.
        g_creating = nullptr;
        if (alive) {
            forgetMainWindow(this);
            PostNcDestroy();
        }
        return FALSE;
    }
    g_creating = nullptr;
    return TRUE;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The result goes back to the window's creator; -1 refuses the window.
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_LBUTTONDOWN:
        // The coordinates are signed 16-bit values: a low word of 0xFFFB gives x = -5.
        OnLButtonDown(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), nullptr, HIWORD(wParam) != 0 ? TRUE : FALSE);
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

int CFrameWnd::OnCreate(LPCREATESTRUCT) { return 0; }

// An override that does not call this keeps the window open.
void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }

void CFrameWnd::OnSysCommand(UINT, LPARAM) { Default(); }

void CFrameWnd::OnLButtonDown(UINT, CPoint) { Default(); }

// The frame owns itself, so it must be created with new.
void CFrameWnd::PostNcDestroy() { delete this; }

// ---------------------------------------------------------------------------
// CWinApp

CWinApp::CWinApp(LPCSTR lpszAppName) {
    if (lpszAppName) {
        m_appName = lpszAppName;
        // Points into m_appName, so any change to that string must set this pointer again.
        m_pszAppName = m_appName.c_str();
    }
    if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

BOOL CWinApp::OnIdle(LONG) { return FALSE; }

// OnIdle runs while the queue is empty and it returns TRUE, with counts 0, 1, 2 and so on. Once it
// returns FALSE, it is not called again until a message has been dispatched, which restarts the
// count at 0.
int CWinApp::Run() {
    bool idle = true;
    LONG count = 0;
    MSG msg;
    for (;;) {
        while (idle && !plat::peekMessage(msg, false)) {
            if (!OnIdle(count++)) idle = false;
        }
        do {
            if (!plat::getMessage(msg)) {
                m_exitCode = static_cast<int>(msg.wParam);
                return ExitInstance();
            }
            plat::dispatchMessage(msg);
            idle = true;
            count = 0;
        } while (plat::peekMessage(msg, false));
    }
}

int CWinApp::ExitInstance() { return m_exitCode; }

HICON CWinApp::LoadIcon(UINT nIDResource) const { return AfxLoadIcon(nIDResource); }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(&g_module); }

// ---------------------------------------------------------------------------
// Start and end

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    plat::installCloseSignals();

    app->m_hInstance = AfxGetInstanceHandle();
    app->m_cmdLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) app->m_cmdLine += ' ';
        app->m_cmdLine += argv[i];
    }
    // Taken only after the joining is done, since appending can move the buffer.
    app->m_lpCmdLine = app->m_cmdLine.data();
    if (!app->m_pszAppName) {
        LPCSTR title = AfxLoadString(AFX_IDS_APP_TITLE);
        app->m_appName = title ? title : (argc > 0 && argv[0] ? argv[0] : "");
        app->m_pszAppName = app->m_appName.c_str();
    }
    app->m_exitCode = 0;

    int code;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        // A failed start may have said how it failed with PostQuitMessage.
        MSG msg;
        // Only the first WM_QUIT counts: if InitInstance posted 3, destroying the main window
        // posts 0 behind it, and the exit code stays 3.
        bool coded = false;
        while (plat::peekMessage(msg, true)) {
            if (msg.message == WM_QUIT && !coded) {
                app->m_exitCode = static_cast<int>(msg.wParam);
                coded = true;
            }
        }
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    plat::discardMessages();
    plat::restoreCloseSignals();
    plat::shutdownWindowing();
    return code;
}
