#include "MainFrame.h"

#include "WMhooks.h"

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.hMenu = nullptr;
    cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CFrameWnd::OnCreate(lpCreateStruct); }

void CMainFrame::OnLButtonDown(UINT nFlags, CPoint point) {
    WMhooks::leftButtonDown(point.x, point.y);
    CFrameWnd::OnLButtonDown(nFlags, point);
}

void CMainFrame::OnClose() {
    WMhooks::shutdown();
    CFrameWnd::OnClose();
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    if (nState != WA_INACTIVE)
        WMhooks::windowFocusGained();
    else
        WMhooks::windowFocusLost();
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
    // Alt and F10 alone would open the system menu and stall the game; compared
    // as is, so Alt with a key (and SC_CLOSE, Alt-F4) still gets through.
    if (nID == SC_KEYMENU) return;
    CFrameWnd::OnSysCommand(nID, lParam);
}
