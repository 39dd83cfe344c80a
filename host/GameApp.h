// The application object: closes a running instance when asked to ("-U3stop"),
// otherwise makes the main window and runs one engine frame per idle moment.
#pragma once

#include "qelplat/afxwin.h"

class CGameApp : public CWinApp {
public:
    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
};

extern CGameApp theApp;
