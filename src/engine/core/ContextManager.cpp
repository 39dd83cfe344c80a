#include "engine/core/ContextManager.h"

#include "engine/core/PointerDispatcher.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/VertexBuffer.h"
#include "game/app/Global.h"
#include "game/menus/ContextMessageBox.h"
#include "game/objects/MousePointer.h"
#include "game/objects/ScreenFader.h"
#include "language/Language.h"

QEL_IMPLEMENT_CLASS(ContextManager)

namespace {

// The stacked screens are contexts.
Context* asContext(BasicLink* link) {
    return static_cast<Context*>(link);
}
Context* asContext(const ObjectRef& ref) {
    return static_cast<Context*>(ref.target);
}

void clearHoverTarget() {
    if (PointerDispatcher* dispatcher = theQel->pointerDispatcher)
        dispatcher->setHoverTarget(nullptr);
}

// The game's settings the stack reads every frame, with the record's defaults
// while there is no game object.
bool showFrameRate() {
    return theGlobal && theGlobal->showFrameRate();
}
int32_t maxFrameRate() {
    return theGlobal ? theGlobal->maxFrameRate() : Global::kDefaultMaxFrameRate;
}
int32_t fireKey(int player) {
    return theGlobal ? theGlobal->fireKey(player) : Global::kDefaultFireKeys[player];
}

// The frame-rate graph's colour for a rate.
UColor graphColour(int32_t rate) {
    if (rate <= 30)
        return 0xFF800000;
    if (rate <= 60)
        return 0xFFC0C000;
    return 0xFF008000;
}

} // namespace

ContextManager::ContextManager() {
    pointerLayer = new Context;
    mousePointer = new MousePointer;
    pointerLayer->append(mousePointer);
    faderLayer = new Context;
    screenFader = new ScreenFader;
    faderLayer->append(screenFader);
}

ContextManager::~ContextManager() {
    delete pointerLayer;
    pointerLayer = nullptr;
    mousePointer = nullptr;
    delete faderLayer;
    faderLayer = nullptr;
    screenFader = nullptr;
    // The screens belong to their owners; a screen that was to be deleted once done
    // (a confirmation box still open) has no other owner.
    while (lastChild) {
        Context* screen = asContext(lastChild);
        remove(screen);
        if (screen->bDeleteWhenDone)
            delete screen;
    }
}

void ContextManager::pushContext(Context* screen) {
    screen->bDone = false;
    append(screen);
}

QelBase* ContextManager::findUnderPointer(int& skip) {
    return lastChild ? asContext(lastChild)->findUnderPointer(skip) : nullptr;
}

void ContextManager::tickContents(double /*time*/, double /*dt*/) {
    removeFinishedScreens();
    if (!lastChild) {
        bQuit = true;
        return;
    }
    Context* top = asContext(lastChild);
    topScreen.assign(top);
    if (top != activeScreen.target)
        enterTopScreen(top);

    if (QelInput* input = theQel->input)
        input->bReleaseMouseAtEdges = top->bPointerVisible;
    if (top->customPointer)
        top->customPointer->tick(clock, dt);
    pointerLayer->tickFrame(clock, dt);
    faderLayer->tickFrame(clock, dt);
    top->tickFrame(clock, dt);

    // What the screen ran may have deleted it.
    top = asContext(topScreen);
    if (!top)
        return;
    applyKeyboardRules(top);

    // YES: the box closes itself, and the screen that asked goes with it.
    if (confirmAnswer == 0) {
        if (top->parent == this && top->prev)
            asContext(top->prev)->bDone = true;
        confirmAnswer = -1;
    }
}

void ContextManager::removeFinishedScreens() {
    // From the top down, up to the first screen that is not done.
    while (lastChild && asContext(lastChild)->bDone) {
        Context* screen = asContext(lastChild);
        remove(screen);
        screen->onExit(true);
        clearHoverTarget();
        activeScreen.assign(nullptr);
        if (screen->bDeleteWhenDone)
            delete screen;
    }
}

void ContextManager::enterTopScreen(Context* top) {
    // A covered screen stays on the stack.
    if (Context* covered = asContext(activeScreen))
        covered->onExit(false);
    clearHoverTarget();
    top->onEnter(top->bFirstEnter);
    top->bFirstEnter = false;
    screenFader->target = 0;
    activeScreen.assign(top);
}

void ContextManager::applyKeyboardRules(Context* top) {
    QelInput* input = theQel->input;
    if (!input)
        return;
    if (top->bEscapeCloses && input->isKeyPressed(DIK_ESCAPE)) {
        if (top->bConfirmEscape) {
            pushContext(ContextMessageBox::makeYesNo("", theQel->language->text(TEXT_CONFIRM), &confirmAnswer));
        } else {
            top->bDone = true;
        }
    }
    if (top->bAnyKeyCloses &&
        (input->isKeyPressed(fireKey(0)) || input->isKeyPressed(fireKey(1)) || input->isMouseButtonPressed()))
        top->bDone = true;
}

void ContextManager::renderContents() {
    Context* top = asContext(topScreen);
    if (!lastChild || !top)
        return;
    top->renderFrame(); // the screens below it are not drawn
    if (top->bPointerVisible) {
        if (top->customPointer)
            top->customPointer->render();
        else
            pointerLayer->renderFrame();
    }
    faderLayer->renderFrame(); // above the pointer
    if (!top->bHideFps && showFrameRate())
        drawFrameRate();
    if (theQel->debugLevel & 0x04)
        drawFrameRateGraph();
}

void ContextManager::drawFrameRate() {
    // At most eight new values a second, so that the figure can be read.
    const double now = theQel->timeKeeper->getTime();
    if (now > nextFpsSample) {
        nextFpsSample = now + 0.125;
        fpsShown = float(theQel->fps);
    }
    FontQuad* font = theGlobal ? theGlobal->fontSmall : nullptr;
    if (!font)
        return;
    const QelGraphics& graphics = *theQel->graphics;
    // The top-right corner of the default camera's view.
    font->drawTextAt(float(graphics.fovWidth / 2 - 2), float(graphics.fovHeight / 2 - 2), 0.0f, 0xFFFFFFFF,
                     FONT_ALIGN_RIGHT | FONT_NO_CACHE, format("%.1lf", double(fpsShown)));
}

void ContextManager::drawFrameRateGraph() {
    constexpr int kHistory = 512;
    QelGraphics& graphics = *theQel->graphics;
    const int halfWidth = graphics.fovWidth / 2;
    const int halfHeight = graphics.fovHeight / 2;

    // Newest frame on the right. Unsigned, so that the first frames and a wrapped
    // frame count stay inside the history.
    VertexBuffer graph(kHistory);
    for (int i = 0; i < kHistory; ++i) {
        const uint32_t index = (uint32_t(theQel->frameCount) - uint32_t(i)) & uint32_t(kHistory - 1);
        const int32_t rate = theQel->fpsHistory[index];
        graph.pVertices[i] =
            Vertex{float(halfWidth - i), float(rate / 4 - halfHeight), 0.0f, graphColour(rate), 0.0f, 0.0f};
    }
    graph.upload();

    // The reference line at the configured maximum rate.
    const float referenceY = float(maxFrameRate() / 4 - halfHeight);
    VertexBuffer reference(2);
    reference.pVertices[0] = Vertex{float(halfWidth) - 512.0f, referenceY, 0.0f, 0xFFFF0000, 0.0f, 0.0f};
    reference.pVertices[1] = Vertex{float(halfWidth), referenceY, 0.0f, 0xFFFF0000, 0.0f, 0.0f};
    reference.upload();

    graphics.resetWorldTransform();
    graph.draw(nullptr, VertexBuffer::LINE_STRIP, 0, kHistory);
    reference.draw(nullptr, VertexBuffer::LINE_LIST, 0, 2);
}
