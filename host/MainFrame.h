// The main window: a fixed-size frame with caption, system menu and minimize box
// that forwards focus changes, clicks and the close request to the window hooks.
#pragma once

#include "qelplat/afxwin.h"

class CMainFrame : public CFrameWnd {
protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnClose() override;
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
};
