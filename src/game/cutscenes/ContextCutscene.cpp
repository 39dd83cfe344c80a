/*
 * Gives cutscene scripts their tools: narration over three standing text rows, hero bubbles,
 * camera moves, fades, and the pair of clocks behind at(). Each tick saves the old clock before
 * the base moves it on, and a script compares the two to find the events due in that frame. Speech
 * tables go through speakLines, which looks up the text and hands it to the narrator or the hero.
 */
#include "game/cutscenes/ContextCutscene.h"

#include <vector>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Sound.h"
#include "game/app/Global.h"
#include "game/objects/EffectSupport.h"
#include "game/objects/ScreenFader.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/TextMessage.h"
#include "language/Language.h"

CutsceneCamera::CutsceneCamera() = default;

CutsceneCamera::~CutsceneCamera() = default;

namespace {

FontQuad* narrationFont() { return theGlobal ? theGlobal->fontLarge : nullptr; }

// The rows lie one line height plus 2 units apart; without a font the step is just 2.
int narrationLineStep() {
    const FontQuad* font = narrationFont();
    return (font ? font->lineHeight : 0) + 2;
}

ScreenFader* screenFader() {
    return theGlobal && theGlobal->contextManager ? theGlobal->contextManager->screenFader : nullptr;
}

} // namespace

ContextCutscene::ContextCutscene() {
    sceneNode = new QelBase;
    append(sceneNode);
    textLayer = new Context;
    append(textLayer);
    // Messenger 1 is the bottom row. With a half height of 300 and a step of 22 the rows sit at
    // -270, -248 and -226.
    const float bottom = -halfHeight() + 30.0f;
    const float step = float(narrationLineStep());
    TextMessage** messengers[] = {&messenger1, &messenger2, &messenger3};
    for (int i = 0; i < 3; ++i) {
        auto* m = new TextMessage(narrationFont(), 0.0f, bottom + step * float(i), 0.0f, true);
        // A messenger runs empty between lines, and the member pointers must stay valid for the
        // next one.
        m->bDieWhenEmpty = false;
        textLayer->append(m);
        *messengers[i] = m;
    }
}

ContextCutscene::~ContextCutscene() = default;

void ContextCutscene::tick(double time, double dt) {
    // Must come before the base tick: taken afterwards, both clocks would be equal and at() could
    // not fire.
    previousClock = clock;
    ContextBlender::tick(time, dt);
}

void ContextCutscene::onEnter(bool /*first*/) {
    if (music && theQel && theQel->audio)
        theQel->audio->setMusic(music);
}

void ContextCutscene::onExit(bool /*removed*/) {}

void ContextCutscene::narrate(std::string text, double seconds, int firstMessenger) {
    // The added bar closes the last piece, so the loop needs no special case: "A|B" becomes "A|B|"
    // and yields A and B. An empty text yields one empty piece.
    text += "|";
    std::vector<std::string> pieces;
    for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|')) {
        pieces.push_back(text.substr(0, bar));
        text.erase(0, bar + 1);
    }
    // Rows count down as the pieces go on: two pieces go to messengers 2 and 1 and so read from
    // top to bottom. A given firstMessenger must be at most 3 and no less than the number of
    // pieces, or the helper gets a number it does not know.
    const int n = firstMessenger > 0 ? firstMessenger : int(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        narratorHelper(pieces[i], seconds, n - int(i));
}

void ContextCutscene::narratorHelper(const std::string& text, double seconds, int messenger) {
    TextMessage* m = nullptr;
    switch (messenger) {
    case 1: m = messenger1; break;
    case 2: m = messenger2; break;
    case 3: m = messenger3; break;
    default: qelErrorAt("ContextCutscene::narratorHelper", ".\\src\\ContextCutscene", 107, "Unknown messenger.");
    }
    m->show(text, seconds);
}

void ContextCutscene::heroSay(const std::string& text, double seconds, bool bMirrored) {
    if (!hero)
        return;
    auto* bubble = new SpeechBubble(0);
    const D3DXVECTOR3 offset(bMirrored ? -20.0f : 20.0f, 20.0f, 0.0f);
    bubble->position = hero->position + offset;
    if (bMirrored)
        bubble->scale = D3DXVECTOR3(-1.0f, 1.0f, 1.0f);
    bubble->invalidate();
    bubble->setText(text, seconds);
    sceneNode->append(bubble);
    playSound("speechBeep");
}

void ContextCutscene::addCameraMove(float x, float y, float /*z*/, double seconds, int curve) {
    auto* move = new CutsceneCamera;
    // Keeping the camera's own z and aiming at the same x and y on the plane makes the move a pure
    // pan.
    move->position = D3DXVECTOR3(x, y, camera->position.z);
    move->target = D3DXVECTOR3(x, y, 0.0f);
    move->duration = seconds;
    move->curve = curve;
    blenderCamera()->addMove(move);
}

void ContextCutscene::setCameraPosition(float x, float y) {
    blenderCamera()->setPosition(x, y, camera->position.z);
}

void ContextCutscene::fadeOutAndEnd(double fadeAt, double endAt) {
    if (at(fadeAt)) {
        fadeOut();
        fadeMusic(0.0f, 1.0);
    }
    if (at(endAt))
        bDone = true;
}

void ContextCutscene::speakLines(const CutsceneLine* lines, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CutsceneLine& line = lines[i];
        if (!at(line.time))
            continue;
        if (line.speaker == CutsceneLine::NARRATOR)
            narrate(text(line.key), line.seconds);
        else
            heroSay(text(line.key), line.seconds, line.speaker == CutsceneLine::HERO_MIRRORED);
    }
}

std::string ContextCutscene::text(int key) {
    return theQel && theQel->language ? theQel->language->text(key) : std::string();
}

void ContextCutscene::fadeOut() {
    if (ScreenFader* fader = screenFader())
        fader->target = 1.0f;
}

void ContextCutscene::fadeIn() {
    if (ScreenFader* fader = screenFader())
        fader->target = 0.0f;
}

void ContextCutscene::fadeMusic(float volume, double seconds) {
    if (theQel && theQel->audio)
        theQel->audio->fadeMusic(volume, seconds);
}

void ContextCutscene::playSound(const char* name) {
    findSound(name)->play();
}

SoundStream* ContextCutscene::findMusic(const char* name) {
    return static_cast<SoundStream*>(theQel->resourceManager->find(name));
}

// Without graphics the two halves are those of an 800 by 600 view.
float ContextCutscene::halfWidth() {
    return float(theQel && theQel->graphics ? theQel->graphics->fovWidth / 2 : 400);
}

float ContextCutscene::halfHeight() {
    return float(theQel && theQel->graphics ? theQel->graphics->fovHeight / 2 : 300);
}
