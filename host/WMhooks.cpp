/*
 * Connects the window to the engine through the shared pointers theQel and theGlobal. doFrame
 * creates both when there is no engine, then runs one frame and returns false once a quit is
 * requested. shutdown deletes the game object before the engine. The focus and click hooks do
 * nothing without an engine, so messages may arrive before the first frame.
 */
#include "WMhooks.h"

#include <exception>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "game/app/Global.h"
#include "qelplat/afxwin.h"
#include "qelplat/shellapi.h"

namespace {

// A framework error message is read into a buffer of this many characters.
constexpr size_t kErrorMessageLength = 1024;

// Null becomes an empty text, and longer texts are cut to 1023 characters, leaving room for a
// terminator.
std::string errorMessage(const char* text) {
    std::string message = text ? text : "";
    if (message.size() > kErrorMessageLength - 1) message.resize(kErrorMessageLength - 1);
    return message;
}

} // namespace

bool WMhooks::doFrame() {
    try {
        if (!theQel) {
            CWinApp* app = AfxGetApp();
            HWND window = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
            theQel = new Qel(AfxGetInstanceHandle(), window);
            theGlobal = new GameGlobal;
            theGlobal->initPreLoader();
            QEL_LOG("Entering game loop.");
        }
        theQel->frame(theGlobal->contextManager);
        return !Global::quitRequested();
    } catch (const std::exception& e) {
        QEL_ERROR("Unhandled exception: %s", errorMessage(e.what()).c_str());
    } catch (...) {
        QEL_ERROR("Unhandled exception: %s", "unknown exception");
    }
}

void WMhooks::shutdown() {
    if (!theGlobal) return;
    // Copied now because its owner is deleted next; it is opened only after game and engine are
    // gone.
    std::string document = theGlobal->exitDocument;
    delete theGlobal;
    theGlobal = nullptr;
    if (theQel) {
        delete theQel;
        theQel = nullptr;
    }
    // Only a checked address or existing file reaches the desktop's opener.
    if (!document.empty())
        ShellExecuteA(nullptr, nullptr, document.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void WMhooks::windowFocusLost() {
    if (!theQel) return;
    QEL_LOG("Window focus lost.");
    theQel->focused = false;
}

void WMhooks::windowFocusGained() {
    if (!theQel) return;
    QEL_LOG("Window focus gained.");
    theQel->focused = true;
}

void WMhooks::leftButtonDown(int x, int y) {
    if (!theQel || !theQel->input) return;
    // A click into the window takes the mouse back, the pointer under the click.
    theQel->input->setMouseAcquired(true, D3DXVECTOR3(float(x), float(y), 0.0f));
}
