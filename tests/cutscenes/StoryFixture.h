// Scaffolding for the story cutscenes: the cutscene fixture's resources (audio muted)
// with the further textures, sounds and music of the story scenes, a large font whose
// glyphs tell the characters apart,
// and the cutscene texts replaced by their keys ("<0920>"), so that a play-through
// can read back which narration, speech, label and caption appeared, in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cutscenes/CutsceneFixture.h"
#include "engine/core/ContextManager.h"
#include "engine/media/QelAudio.h"
#include "engine/media/QelGraphics.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/menus/TextLabel.h"
#include "game/objects/ScreenFader.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/TextMessage.h"
#include "language/LanguageKeys.h"
#include "qelplat/media_backend.h"

namespace test {

// What a play-through saw: one entry per text as it appeared ("N" narration, "S" a
// speech bubble, "L" a label bubble, "T" a caption, then the key), and the clock of
// the frame that ended the cutscene.
struct StoryLog {
    std::vector<std::string> shown;
    double endClock = -1;
    double lastDt = 0;
    int frames = 0;
};

class StoryFixture : public WithCutsceneResources<ScreenFixture> {
public:
    // The text a key shows during the tests.
    static std::string keyText(int key) {
        char text[16];
        std::snprintf(text, sizeof text, "<%04d>", key);
        return text;
    }
    static std::string entry(char kind, int key) { return kind + keyText(key); }

protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        qel->audio->bMute = true;
        // Star tiles of their real size, so that a drawn frame holds a few dozen tiles.
        for (const char* name : {"starfield", "starfieldHyperspace"})
            addTexture(name, 256, 256, 1);
        installCutscenes();
        giveLetterGlyphs(large.get(), letterOf);
        registerScenery();
        replaceTexts();
    }
    void TearDown() override {
        removeCutscenes();
        qel->resourceManager->map.erase("musicWinNoLoop");
        qel->resourceManager->resourceNames.erase(victoryMusic.get());
        victoryMusic.reset();
        ScreenFixture::TearDown();
    }

    // Plays a cutscene as the overlay stack does (entered, then ticked frame by frame)
    // at a fixed frame length until it is done or `limit` seconds have passed, drawing
    // a frame about every `renderPeriod` seconds of its clock; `each` sees the
    // cutscene after every frame.
    StoryLog play(ContextCutscene* cutscene, double frame, double limit, double renderPeriod = 0.5,
                  const std::function<void(ContextCutscene*)>& each = {}) {
        StoryLog log;
        const int renderEvery = renderPeriod > 0 ? std::max(1, int(renderPeriod / frame + 0.5)) : 0;
        std::map<TextMessage*, std::string> lines;
        std::set<QelBase*> seen;
        cutscene->onEnter(true);
        while (!cutscene->bDone && cutscene->clock < limit) {
            advance(frame);
            cutscene->tickFrame(0, 0);
            ++log.frames;
            log.lastDt = cutscene->dt;
            observe(cutscene, lines, seen, log.shown);
            if (each)
                each(cutscene);
            if (renderEvery > 0 && log.frames % renderEvery == 0)
                render(cutscene);
        }
        if (cutscene->bDone)
            log.endClock = cutscene->clock;
        cutscene->onExit(true);
        return log;
    }

    // Runs a cutscene to `seconds` of its clock in frames of `frame`.
    void runTo(ContextCutscene* cutscene, double seconds, double frame = kFrame) {
        while (!cutscene->bDone && cutscene->clock + frame <= seconds + 1e-9) {
            advance(frame);
            cutscene->tickFrame(0, 0);
        }
    }

    void render(ContextCutscene* cutscene) {
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        device->BeginScene();
        cutscene->renderFrame();
        device->EndScene();
        plat::null::clearDrawRecords();
        plat::null::clearDeviceCalls();
    }

    // The text a messenger shows now, read back from its letters.
    std::string shownBy(TextMessage* messenger) const {
        std::string text;
        for (BasicLink* child = messenger->firstChild; child; child = child->next) {
            auto* letter = static_cast<Renderable*>(child);
            auto found = letterOf.find(letter->pSkin);
            text += found == letterOf.end() ? ' ' : found->second;
        }
        return text;
    }

    template <class T> static std::vector<T*> childrenOf(QelBase* node) {
        std::vector<T*> found;
        for (BasicLink* child = node->firstChild; child; child = child->next)
            if (auto* object = dynamic_cast<T*>(static_cast<QelBase*>(child)))
                found.push_back(object);
        return found;
    }

    float faderTarget() const { return stack->screenFader->target; }
    SoundStream* music(const char* name) const { return stream(name); }

private:
    // New texts since the last frame: a messenger whose letters no longer read as the
    // tail of what it showed before (its letters die first to last), and bubbles and
    // captions not seen in the frame before.
    void observe(ContextCutscene* cutscene, std::map<TextMessage*, std::string>& lines,
                 std::set<QelBase*>& seen, std::vector<std::string>& shown) {
        for (TextMessage* messenger : {cutscene->messenger1, cutscene->messenger2, cutscene->messenger3}) {
            const std::string now = shownBy(messenger);
            std::string& before = lines[messenger];
            const bool tail = before.size() >= now.size() &&
                              before.compare(before.size() - now.size(), now.size(), now) == 0;
            if (!now.empty() && !tail)
                shown.push_back("N" + now);
            before = now;
        }
        std::set<QelBase*> present;
        auto note = [&](QelBase* object, const std::string& text) {
            present.insert(object);
            if (!seen.count(object))
                shown.push_back(text);
        };
        for (QelBase* node : {cutscene->sceneNode, static_cast<QelBase*>(cutscene)}) {
            for (SpeechBubble* bubble : childrenOf<SpeechBubble>(node))
                note(bubble, std::string(bubble->variant == 0 ? "S" : "L") +
                                 (bubble->lines.empty() ? std::string() : bubble->lines[0]));
            for (TextLabel* label : childrenOf<TextLabel>(node))
                note(label, "T" + label->text);
        }
        seen = present;
    }

    void registerScenery() {
        struct Frames {
            const char* name;
            int count;
        };
        for (const Frames& f : {Frames{"spaceship360", 9},
                                Frames{"exhaustSpaceship", 4},
                                Frames{"exhaust", 1},
                                Frames{"circleBlur", 5},
                                Frames{"chickenWings", 4},
                                Frames{"introBoss", 1},
                                Frames{"comet", 1},
                                Frames{"cometTail", 1},
                                Frames{"flyingSaucer", 4},
                                Frames{"asteroidLava", 4},
                                Frames{"asteroid", 41},
                                Frames{"fryingPan", 4},
                                Frames{"spaceBurger", 2},
                                Frames{"yolkWhite", 1},
                                Frames{"yolkYolk", 1},
                                Frames{"taperBeamYolk", 1},
                                Frames{"flareSmall", 4},
                                Frames{"flareBig", 1},
                                Frames{"introYolkStar", 6},
                                Frames{"starfield", 1},
                                Frames{"starfieldHyperspace", 1},
                                Frames{"sun", 1},
                                Frames{"sunCorona", 1},
                                Frames{"earth", 1},
                                Frames{"introEgg", 1},
                                Frames{"splatWhite", 1},
                                Frames{"splatYolk", 1},
                                Frames{"underConstruction", 1},
                                Frames{"grandOpening", 1},
                                Frames{"confusingSign", 1},
                                Frames{"blackHole", 1},
                                Frames{"energyPull", 1},
                                Frames{"galaxy", 1},
                                Frames{"glint", 1},
                                Frames{"mapMarker", 1},
                                Frames{"ladder", 2},
                                Frames{"smoke", 4},
                                Frames{"explosion", 4},
                                Frames{"spark", 2},
                                Frames{"particle1", 1},
                                Frames{"logo", 4},
                                Frames{"gui-game-speechBubble", 2},
                                Frames{"saturn", 1}})
            if (!qel->resourceManager->find(f.name, false))
                addTexture(f.name, 32, 32, f.count);
        for (const char* name : {"speechBeep",      "needleScratch",  "eggSplat",         "glassSqueak",
                                 "yolkBeamSound",   "yolkBeamCharge", "loseClothing",     "plasmaMiss",
                                 "saucerEngine",    "doorBell",       "explosionPlayer",  "bonk",
                                 "rock1",           "skid",           "yolkBubble",       "explosionSmall",
                                 "explosionMedium", "explosionBoss",  "hyperspaceEngine", "cometWhoosh"})
            if (!qel->resourceManager->find(name, false))
                addSound(name);
        victoryMusic = std::make_unique<SoundStream>("", 1);
        qel->resourceManager->addResource("musicWinNoLoop", victoryMusic.get());
    }

    // Every story text becomes its key, in the current language's row.
    void replaceTexts() {
        Language* table = qel->language;
        const int current = table->currentLanguage;
        for (int key = 0; key < Language::STRING_MAX; ++key) {
            const bool story = (key >= TEXT_CUTSCENEARRIVINGATSOL1 && key <= TEXT_CUTSCENEWIN1X23) ||
                               key == TEXT_MORVASSEPRESENTED || key == TEXT_THEEND;
            if (!story)
                continue;
            texts.push_back(std::make_unique<std::string>(keyText(key)));
            table->strings[current][key] = texts.back()->c_str();
        }
    }

    std::map<const Skin*, char> letterOf;
    std::vector<std::unique_ptr<std::string>> texts;
    std::unique_ptr<SoundStream> victoryMusic;
};

} // namespace test
