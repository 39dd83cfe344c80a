// Fatal ends of the Direct3D calls the program cannot run without: the error path
// with the name of the call's result and the call's statement text.
#pragma once

#include "engine/core/ErrorManager.h"
#include "qelplat/win32.h"

// "Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d" with the
// result's name (hresultText) and the statement.
[[noreturn]] inline void qelDirect3DFailed(HRESULT hr, const char* statement, const char* function,
                                           const char* file, int line) {
    qelFatalError("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", hresultText(hr).c_str(),
                  statement, function, file, line);
}

// A failed result `hr` of the call written as `statement`.
#define QEL_DX_FAILED(hr, statement) qelDirect3DFailed((hr), (statement), QEL_FUNC, __FILE__, __LINE__)

// Runs `call` and ends the program when it fails; `statement` is the text the
// error names (the call as its users know it).
#define QEL_DX_CHECK(call, statement)                                                                        \
    do {                                                                                                     \
        const HRESULT qelDxResult_ = (call);                                                                 \
        if (FAILED(qelDxResult_))                                                                            \
            QEL_DX_FAILED(qelDxResult_, statement);                                                          \
    } while (0)
