// Opening a document or web page with the desktop's own program.
#pragma once

#include "qelplat/winuser.h"

// Results at or below 32 are failures.
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Opens `file` with the default verb (operation null or "open"; no parameters).
// Only an http(s) address or an existing regular local file is accepted, and it
// is handed to xdg-open directly, never to a shell. Returns a value above 32 when
// the opener was started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int showCmd);
