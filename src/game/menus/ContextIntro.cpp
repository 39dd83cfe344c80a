/*
 * Runs the two opening screens. The intro is a script on its own clock: in each frame tickContents
 * tests every event's time and appends the label, logo or crawl that is due, and the children then
 * run by themselves with the lifetimes and fades given to them here. The cover at the start and
 * the fade at the end go through the screen stack's fader, which may be absent. The splash needs
 * no script: its constructor appends both logos and sets a deadline.
 */
#include "game/menus/ContextIntro.h"

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Skin.h"
#include "game/app/Global.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextCredits.h"
#include "game/menus/TextLabel.h"
#include "game/objects/FadingSprite.h"
#include "game/objects/ScreenFader.h"
#include "language/Language.h"

namespace {

// Whether an event at `at` falls into the frame that ended at `clock`.
bool fires(double at, double clock, double dt) { return clock >= at && clock - dt < at; }

// Null while there is no global object or no screen stack, so callers test the result before use.
ScreenFader* fader() {
    ContextManager* stack = theGlobal ? theGlobal->contextManager : nullptr;
    return stack ? stack->screenFader : nullptr;
}

int32_t fovHeight() { return theQel->graphics ? theQel->graphics->fovHeight : 600; }

const char* text(int32_t key) { return theQel->language->text(key); }

// The story's paragraphs as runs of consecutive keys.
struct Paragraph {
    int32_t first;
    int32_t last;
};
// Both ends of a run are shown, and makeStoryCrawl counts through the keys between them, so the
// text keys of a paragraph must stay consecutive.
constexpr Paragraph kStory[] = {{TEXT_INTRO21, TEXT_INTRO25},
                                {TEXT_INTRO31, TEXT_INTRO35},
                                {TEXT_INTRO41, TEXT_INTRO46},
                                {TEXT_INTRO51, TEXT_INTRO54},
                                {TEXT_INTRO61, TEXT_INTRO65}};

} // namespace

ContextIntro::ContextIntro() {
    bDeleteWhenDone = true;
    bAnyKeyCloses = true;
    bPointerVisible = false;
    front = theGlobal ? theGlobal->backdrop : nullptr;
}

ContextIntro::~ContextIntro() = default;

// Sets the level along with the target, so the cover is complete at once rather than approached
// gradually.
void ContextIntro::onEnter(bool /*first*/) {
    if (ScreenFader* cover = fader())
        cover->level = cover->target = 1.0f;
}

ContextCredits* ContextIntro::makeStoryCrawl() {
    auto* crawl = new ContextCredits;
    crawl->addTitle(text(TEXT_INTRO11));
    for (const Paragraph& paragraph : kStory) {
        // An empty line goes before each paragraph, which also sets the first one off from the
        // title.
        crawl->addLine("", "");
        for (int32_t key = paragraph.first; key <= paragraph.last; ++key)
            crawl->addLine(text(key), "");
    }
    return crawl;
}

void ContextIntro::tickContents(double time, double dt) {
    const double t = time;
    const double step = dt;
    // An event fires in the one frame that passes its time: when a step of 0.02 takes the clock
    // from 1.99 to 2.01, 2.01 >= 2.0 and 1.99 < 2.0 hold, and in the next frame the second test
    // fails. A long frame that jumps past several times fires them all.
    if (fires(kPresentsTime, t, step)) {
        auto* presents = new TextLabel(0, 0, 0, text(TEXT_MORVASSEPRESENTS), theGlobal->fontMedium, 0xFFFFFFFF);
        presents->alignFlags = 0x15;
        presents->lifetime = 3.0;
        presents->fadeInTime = 0.5;
        presents->fadeOutTime = 0.5;
        presents->bDropShadow = false;
        append(presents);
    }
    if (fires(kLogoTime, t, step)) {
        auto* logo = new Logo(true);
        logo->duration = 10.0;
        logo->fadeIn = 1.0;
        logo->fadeOut = 1.0;
        append(logo);
        // With a field 600 high, y is 10 - 300 = -290, ten units above the bottom edge.
        auto* copyright = new TextLabel(0, float(10 - fovHeight() / 2), 0, text(TEXT_COPYRIGHT),
                                        theGlobal->fontSmall, 0xC0FFFFFF);
        copyright->alignFlags = 0x24;
        copyright->lifetime = 4.0;
        copyright->fadeInTime = 1.0;
        copyright->fadeOutTime = 0.5;
        copyright->bDropShadow = false;
        append(copyright);
    }
    if (fires(kCrawlTime, t, step))
        append(makeStoryCrawl());
    // Only the target changes, so the screen darkens gradually in the two seconds left before
    // kLength.
    if (fires(kFadeTime, t, step)) {
        if (ScreenFader* cover = fader())
            cover->target = 1.0f;
    }
    if (t > kLength)
        bDone = true;
    // The children tick last, so that whatever was appended above gets its first tick in the same
    // frame.
    QelBase::tick(time, dt);
}

namespace {

FadingSprite* makeLogo(const char* frame, float x) {
    auto* sprite = new FadingSprite;
    sprite->setSkin(static_cast<Skin*>(theQel->resourceManager->find(frame, true)));
    sprite->setPosition(x, 0, 0);
    // These 2.5 seconds end one second before the splash's deadline of 3.5.
    sprite->duration = 2.5;
    sprite->fadeIn = 0.25;
    sprite->fadeOut = 0.5;
    return sprite;
}

} // namespace

ContextSplash::ContextSplash() {
    deadline = kLength;
    bDeleteWhenDone = true;
    bAnyKeyCloses = true;
    bPointerVisible = false;
    backgroundColour = 0xFF000000;
    append(makeLogo("morvasse:0", -150));
    append(makeLogo("channelLogo:0", 150));
}

ContextSplash::~ContextSplash() = default;
