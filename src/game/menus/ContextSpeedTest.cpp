/*
 * Averages the engine's own frame rate readings while a particle burst plays, then posts the
 * verdict and unlocks Next if the average is high enough. The constructor builds the widgets and
 * starts PHASE_MEASURING; tickContents takes one reading per tick until the time is up. Moving to
 * PHASE_RESULT ends the sampling, so the verdict is posted once. Next is polled in both phases and
 * relies on being disabled until the test succeeds.
 */
#include "game/menus/ContextSpeedTest.h"

#include <numbers>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/ProgressBar.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/WidgetResources.h"
#include "game/objects/ParticleBurst.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) { return theQel->language->text(key); }

} // namespace

ContextSpeedTest::ContextSpeedTest() {
    bDeleteWhenDone = true;
    front = theGlobal ? theGlobal->backdrop : nullptr;

    addScreenTitle(*this, text(TEXT_FPSTESTTITLE));
    viewer = addCentredViewer(*this);
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_CANCEL));
    nextButton = addBottomButton<MenuButton>(*this, BottomSlot::RIGHT, text(TEXT_NEXT));
    nextButton->bDisabled = true;
    progressBar = new ProgressBar(findTexture("percentageBar"), 0, 1);
    progressBar->setPosition(0, -float(halfFieldHeight() / 2), 0);
    append(progressBar);
    viewer->addMessage(text(TEXT_FPSTESTINTRO1));
    viewer->addMessage(text(TEXT_FPSTESTINTRO2));

    // Drawn behind everything else.
    auto* burst = new ExplosionBurst(50, D3DXVECTOR3(0, 0, 0), 50, 500, 0, 2 * std::numbers::pi_v<float>,
                                     0.333, 0.5, 4, 10, 0xFFFFFFFF);
    insertBefore(burst, firstChild);

    stateBase.setState(PHASE_MEASURING, 0, true);
    // Both the progress bar and the end of the test are computed from this clock, so measuring has
    // to start at zero.
    stateBase.timeInState = 0;
}

ContextSpeedTest::~ContextSpeedTest() = default;

void ContextSpeedTest::tickContents(double time, double dt) {
    // The children tick first, so a click registered by Next in this tick is consumed at the
    // bottom of the same tick.
    QelBase::tick(time, dt);

    if (stateBase.state == PHASE_MEASURING) {
        // Each tick weighs the same however long it lasted: readings of 10 and 30 average 20.
        fpsSum += float(theQel->fps);
        ++samples;
        // The bar runs down from full: 0.75 seconds into the 3 it stands at 1 - 0.25 = 0.75.
        progressBar->setProgress(float(1.0 - stateBase.timeInState / kDuration));
        if (stateBase.timeInState > kDuration) {
            const float average = samples > 0 ? fpsSum / float(samples) : 0.0f;
            viewer->addMessage(formatLanguageReal(TEXT_FPSTESTRESULT, double(average)));
            // Exactly 20 passes.
            if (average >= kRequiredFps) {
                viewer->addMessage(text(TEXT_SUCCESS));
                nextButton->bDisabled = false;
            } else {
                viewer->addMessage(text(TEXT_FPSTESTFAIL1));
                viewer->addMessage(formatLanguageReal(TEXT_FPSTESTFAIL2, double(kRequiredFps)));
                viewer->addMessage(text(TEXT_FAILED));
            }
            stateBase.setState(PHASE_RESULT, 0);
            progressBar->bHidden = true;
        }
    }

    if (nextButton->consumeClick()) {
        bDone = true;
        theGlobal->contextManager->pushContext(new ContextNetworkConfig);
    }
}
