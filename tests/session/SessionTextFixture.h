// The session states on a server and a client role with what the client shows made
// readable: every printable character of the fonts has a glyph of its own, so a
// messenger's letters read back as text; the tutorial is on and the music streams
// exist, so the tips and the music the controller asks for can be seen. States are
// entered at once on every host with the counters put anywhere in the career.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/FontQuad.h"
#include "engine/media/QelAudio.h"
#include "engine/media/Sound.h"
#include "game/menus/TextLabel.h"
#include "game/objects/BonusMessage.h"
#include "game/objects/RingQuad.h"
#include "game/objects/TextMessage.h"
#include "game/objects/WarningStrip.h"
#include "game/session/ContextHUD.h"
#include "game/session/SessionText.h"
#include "session/SessionStatesFixture.h"

namespace test {

// How a text reads on a centred messenger of these fonts.
inline std::string asLetters(const std::string& text) {
    std::string letters;
    for (int i = 0; i < int(text.size()); ++i) {
        const uint16_t c = FontQuad::nextChar(text, i);
        letters += c > 0x20 && c < 0x7F ? char(c) : ' ';
    }
    return letters;
}

// The zone markers a controller's under-effect layer holds.
inline std::vector<ZoneMarker*> markersOf(GameController* gc) {
    std::vector<ZoneMarker*> out;
    for (BasicLink* l = gc->underEffectLayer->firstChild; l; l = l->next)
        if (auto* z = dynamic_cast<ZoneMarker*>(static_cast<QelBase*>(l)))
            out.push_back(z);
    return out;
}
// The middle of a marker's tape band.
inline float radiusOf(const ZoneMarker& z) {
    const Vertex* v = z.ring->vbuffer.pVertices;
    return (v[0].x + v[1].x) / 2;
}

class SessionTextFixture : public SessionStatesFixture {
protected:
    static constexpr const char* kMusic[] = {"musicGame1", "musicGame2", "musicGame3", "musicBossFight",
                                             "musicYolk",  "musicWin",   "musicTheme"};

    void SetUp() override {
        SessionStatesFixture::SetUp();
        for (FontQuad* font : {medium.get(), large.get()})
            giveLetterGlyphs(font, letterOf);
        global->settings->bTutorial = true;
        for (const char* name : kMusic) {
            streams.push_back(std::make_unique<SoundStream>("", 1));
            qel->resourceManager->addResource(name, streams.back().get());
        }
    }
    void TearDown() override {
        qel->audio->setMusic(nullptr);
        SessionStatesFixture::TearDown();
        streams.clear();
    }

    // The stream registered for music number n (1 to 7).
    SoundStream* stream(int32_t n) const { return streams[size_t(n - 1)].get(); }

    // What a messenger shows now: the label of a left-aligned one, else its letters,
    // a character without a glyph (space, ellipsis) read as a space.
    std::string shown(const TextMessage& messenger) const {
        std::string text;
        for (const BasicLink* child = messenger.firstChild; child; child = child->next) {
            if (const auto* label = dynamic_cast<const TextLabel*>(static_cast<const QelBase*>(child)))
                return label->text;
            const auto found = letterOf.find(static_cast<const Renderable*>(child)->pSkin);
            text += found == letterOf.end() ? ' ' : found->second;
        }
        return text;
    }

    // The client's five messengers in the order 1, 2, 3, 8, 9.
    std::vector<std::string> clientLines() const {
        ContextHUD& hud = *gcClient()->hud;
        return {shown(hud.messenger1), shown(hud.messenger2), shown(hud.messenger3), shown(hud.messenger8),
                shown(hud.messenger9)};
    }
    void clearClientLines() {
        ContextHUD& hud = *gcClient()->hud;
        for (TextMessage* m :
             {&hud.messenger1, &hud.messenger2, &hud.messenger3, &hud.messenger8, &hud.messenger9})
            m->show("", 0);
    }
    // The bonus panels the client shows, by their first line.
    std::vector<BonusMessage*> clientBonuses() const {
        std::vector<BonusMessage*> out;
        for (BasicLink* l = gcClient()->hud->bonusList.firstChild; l; l = l->next)
            if (auto* b = dynamic_cast<BonusMessage*>(static_cast<QelBase*>(l)))
                out.push_back(b);
        return out;
    }

    // Both hosts take the counters, then the server switches at once; returns once the
    // client has run the same entry.
    void enterAt(int32_t state, int32_t planet, int32_t waveInPlanet) {
        for (GameController* gc : {gcServer(), gcClient()}) {
            gc->planet = planet;
            gc->waveInPlanet = waveInPlanet;
            gc->wave = GameController::globalWave(planet, waveInPlanet);
        }
        harness->onServer([&] { gcServer()->rpc_gotoState(state, 0.0); });
        syncClient();
    }
    // The Prologue's wave is reached and kept playing: the server's enemy layer is
    // never empty, so the tick moves on only when a test switches the state.
    void holdPlaying() {
        runUntilState(GameController::STATE_PLAYING);
        gcServer()->enemyLayer->append(new QelBase);
        syncClient();
        clearClientLines();
    }
    // Until the client has processed everything the server sent so far.
    void syncClient() {
        harness->stepNetworkTicks(1);
        ASSERT_TRUE(harness->stepUntil([&] { return harness->clientUpToDate(); }, 200));
    }

private:
    std::map<const Skin*, char> letterOf;
    std::vector<std::unique_ptr<SoundStream>> streams;
};

} // namespace test
