// Every text of the front end inside what it belongs to, in each language, measured
// with that language's own fonts: the built archive (and the code-page archives)
// loaded in single-language mode on the null backends, then every screen, panel and
// dialog built over the main menu. The texts are read back from the draws: a draw
// with a font's glyph or cache texture is text, and its place is what the player
// sees. A caption on its frame, a value between the arrows and a panel's title lie
// inside the frame's edge; a caption beside its frame inside the panel around the
// item (or the screen), clear of other items; a label inside the frame or panel
// around its anchor; a hint and everything else inside the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/ContextManager.h"
#include "engine/core/HttpFormUpload.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "engine/media/Quad.h"
#include "engine/media/Texture.h"
#include "engine/net/NetRole.h"
#include "game/app/Global.h"
#include "game/app/Loader.h"
#include "game/app/ProfileManager.h"
#include "game/cutscenes/CutsceneFinale.h"
#include "game/cutscenes/CutsceneFlight.h"
#include "game/cutscenes/CutsceneGalaxy.h"
#include "game/cutscenes/CutsceneInterludes.h"
#include "game/cutscenes/CutsceneIntro.h"
#include "game/cutscenes/CutsceneLost.h"
#include "game/cutscenes/CutsceneMeanwhile.h"
#include "game/cutscenes/CutsceneRoute.h"
#include "game/app/GameSettings.h"
#include "game/menus/ContextCareer.h"
#include "game/menus/ContextCareerPage.h"
#include "game/menus/ContextChat.h"
#include "game/menus/ContextControls.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextNetworkTest.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextOptionsPages.h"
#include "game/menus/ContextPause.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/ContextSpeedTest.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuItem.h"
#include "game/menus/MenuKeyBinding.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/TextLabel.h"
#include "game/objects/BonusMessage.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/TextMessage.h"
#include "game/players/PlayerInfo.h"
#include "game/session/ContextHUD.h"
#include "game/session/ContextNetManager.h"
#include "game/session/SessionText.h"
#include "language/Language.h"
#include "menus/LoopbackWebServer.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "support/ArchiveGameFixture.h"

namespace {

const std::string kDataDir = QEL_DATA_DIR;
const char* const kLanguageNames[] = {"en", "fr", "de", "it", "es", "ja", "ko"};
// A frame's rim ends 5 units inside its sides; a text keeps 3 more clear of it.
constexpr float kFrameInset = 8.0f;
// A name of the usual length for the greeting and the players list.
const char kPlayerName[] = "Maximilian";

struct Box {
    float left = 0, bottom = 0, right = 0, top = 0;

    // Within the sides less the inset, and between the top and the bottom.
    bool inside(const Box& outer, float inset) const {
        return insideAcross(outer, inset) && bottom >= outer.bottom && top <= outer.top;
    }
    bool insideAcross(const Box& outer, float inset) const {
        return left >= outer.left + inset && right <= outer.right - inset;
    }
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    bool contains(const D3DXVECTOR3& p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
    float area() const { return (right - left) * (top - bottom); }
    bool operator<(const Box& o) const {
        return std::tie(left, bottom, right, top) < std::tie(o.left, o.bottom, o.right, o.top);
    }
    bool operator==(const Box& o) const = default;
};

// A text of the table as UTF-8: glyph codes through the code page's glyph list,
// Windows-1252 as Latin-1, symbol bytes as escapes.
std::string readable(const std::string& text, const std::vector<std::string>& glyphs) {
    std::string out;
    for (int i = 0; i < int(text.size()); ++i) {
        const uint16_t code = FontQuad::nextChar(text, i);
        if (code >= 256) {
            const size_t g = code - 256u;
            out += g < glyphs.size() ? glyphs[g] : "?";
        } else if (code < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            out += escape;
        } else if (code >= 0x80) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(code);
        }
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
}

// The rectangle of a framed renderable on the plane.
Box frameBox(const Renderable& r) {
    const float w = r.pSkin->width * r.scale.x / 2;
    const float h = r.pSkin->height * r.scale.y / 2;
    return {r.position.x - w, r.position.y - h, r.position.x + w, r.position.y + h};
}

class TextsFitTest : public test::ArchiveGameFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The program in one language, as its static configuration chooses it.
        writeStatic("[Language]\nbMultilanguage=No\nsingleLanguage=" + std::to_string(GetParam()) +
                    "\n[Edition]\nbHoliday=No\n[Graphics]\nditherDepth=15\n[Input]\nhardwareMouseScaling=1.0\n");
        startGame(kDataDir, {"TQZ.dat", "TQZ.dat.Japanese", "TQZ.dat.Korean"});
        auto* loader = static_cast<Loader*>(game->contextManager->lastChild);
        for (int i = 1; i <= loader->totalSteps; ++i)
            frame();
        ASSERT_EQ(qel->language->currentLanguage, GetParam());
        plat::null::setRasterizer(false);
        // Shadows are copies a few units lower; the texts themselves are measured.
        qel->graphics->bTextShadows = false;
        // Two players: the players list offers every button.
        game->profiles->addProfile(kPlayerName);
        game->profiles->addProfile("Anna");
        const std::string codePage = qel->language->text(TEXT_LANGUAGECODEPAGE);
        if (!codePage.empty()) {
            std::ifstream list(kDataDir + "/generated/language/" + codePage + ".glyphs");
            for (std::string line; std::getline(list, line);)
                glyphs.push_back(line);
        }
        fonts = {game->fontTiny, game->fontSmall, game->fontSmallOutline, game->fontMedium, game->fontLarge};
    }
    void TearDown() override {
        ArchiveGameFixture::TearDown();
        plat::null::setRasterizer(true);
    }

    // The textures a text can be drawn from: the glyphs' and the glyph caches'.
    std::set<const IDirect3DBaseTexture8*> textTextures() const {
        std::set<const IDirect3DBaseTexture8*> out;
        for (const FontQuad* font : fonts) {
            for (const FontQuad::SymbolData& s : font->symbolData)
                for (const Quad* q : {s.pQuad, s.pAccentQuad})
                    if (q && q->pTexture)
                        out.insert(q->pTexture->dxTexture);
            for (const BasicLink* t = font->cacheTextures.firstChild; t; t = t->next)
                out.insert(static_cast<const Texture*>(static_cast<const QelBase*>(t))->dxTexture);
        }
        return out;
    }
    // The boxes of what `draw` draws under the screen's camera, on the screen in the
    // field's units: the texts, or (asked) everything else, as frames and bubbles.
    std::multiset<Box> drawnBy(const std::function<void()>& draw, bool texts = true) {
        plat::null::clearDrawRecords();
        IDirect3DDevice8* device = qel->graphics->dxDevice;
        device->BeginScene();
        qel->currentContext = screen;
        D3DMATRIX savedView{};
        device->GetTransform(D3DTS_VIEW, &savedView);
        if (screen && screen->camera)
            screen->camera->render();
        draw();
        device->SetTransform(D3DTS_VIEW, &savedView);
        qel->currentContext = nullptr;
        device->EndScene();
        const auto textures = textTextures();
        const float halfWidth = float(qel->graphics->fovWidth) / 2, halfHeight = float(qel->graphics->fovHeight) / 2;
        std::multiset<Box> out;
        for (const plat::null::DrawRecord& record : plat::null::drawRecords()) {
            if (textures.count(record.texture) != size_t(texts) || record.vertices.empty())
                continue;
            D3DXMATRIX toScreen;
            D3DXMatrixMultiply(&toScreen, reinterpret_cast<const D3DXMATRIX*>(&record.world),
                               reinterpret_cast<const D3DXMATRIX*>(&record.view));
            D3DXMatrixMultiply(&toScreen, &toScreen, reinterpret_cast<const D3DXMATRIX*>(&record.projection));
            Box b{1e9f, 1e9f, -1e9f, -1e9f};
            for (const plat::null::DrawnVertex& v : record.vertices) {
                const D3DMATRIX& m = toScreen;
                // On a grid of 1/64 unit: the projection's rounding moves no text over an edge.
                const float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
                const float x = std::round((v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41) / w * halfWidth * 64) / 64;
                const float y = std::round((v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42) / w * halfHeight * 64) / 64;
                b = {std::min(b.left, x), std::min(b.bottom, y), std::max(b.right, x), std::max(b.top, y)};
            }
            out.insert(b);
        }
        return out;
    }
    std::multiset<Box> textsDrawnBy(const std::function<void()>& draw) { return drawnBy(draw); }
    static std::vector<Box> minus(const std::multiset<Box>& all, const std::multiset<Box>& some) {
        std::multiset<Box> rest = all;
        for (const Box& b : some)
            if (auto it = rest.find(b); it != rest.end())
                rest.erase(it);
        return {rest.begin(), rest.end()};
    }

    void fail(const std::string& what, const std::string& text, const Box& box, const std::string& where,
              const Box& outer) {
        // Once per text of a screen: a binding shows the same key name in every row.
        if (!reported.insert(screenName + "\n" + what + "\n" + text).second)
            return;
        std::ostringstream line;
        line << kLanguageNames[GetParam()] << " " << screenName << ": " << what << " \"" << readable(text, glyphs)
             << "\" " << box << " " << readable(where, glyphs) << " " << outer;
        failures.push_back(line.str());
    }
    void expectInside(const std::vector<Box>& boxes, const Box& outer, float inset, const std::string& what,
                      const std::string& text, const std::string& where, bool across = false) {
        boxesChecked += int(boxes.size());
        for (const Box& b : boxes)
            if (across ? !b.insideAcross(outer, inset) : !b.inside(outer, inset)) {
                fail(what, text, b, "outside " + where, outer);
                return;
            }
    }

    Box screenBox() const {
        const float w = float(qel->graphics->fovWidth) / 2, h = float(qel->graphics->fovHeight) / 2;
        return {-w, -h, w, h};
    }

    // The panels of the screen and the frames of its items, searched for what
    // surrounds a point.
    struct Surround {
        Box box;
        const QelBase* owner;
        bool bPanel;
    };
    void collectSurrounds(const QelBase* node) {
        for (const BasicLink* l = node->firstChild; l; l = l->next) {
            const auto* child = static_cast<const QelBase*>(l);
            if (const auto* p = dynamic_cast<const MenuPanel*>(child); p && !p->bHidden)
                surrounds.push_back({frameBox(*p), p, true});
            else if (const auto* h = dynamic_cast<const MenuHoverFrame*>(child); h && !h->bHidden)
                surrounds.push_back({frameBox(*h), h, true});
            else if (const auto* i = dynamic_cast<const MenuItem*>(child); i && !i->bHidden)
                surrounds.push_back({frameBox(*i), i, false});
            collectSurrounds(child);
        }
    }
    // The smallest panel (or, when asked, item frame) around the point, else the screen.
    std::pair<Box, std::string> surroundOf(const D3DXVECTOR3& p, const QelBase* self, bool withItems) const {
        const Surround* best = nullptr;
        for (const Surround& s : surrounds)
            if (s.owner != self && (s.bPanel || withItems) && s.box.contains(p) &&
                (!best || s.box.area() < best->box.area()))
                best = &s;
        if (!best)
            return {screenBox(), "the screen"};
        if (const auto* panel = dynamic_cast<const MenuPanel*>(best->owner))
            return {best->box, "panel \"" + panel->title + "\""};
        if (const auto* hover = dynamic_cast<const MenuHoverFrame*>(best->owner))
            return {best->box, "panel \"" + hover->label + "\""};
        return {best->box, "frame of \"" + static_cast<const MenuItem*>(best->owner)->caption + "\""};
    }

    // What the item shows as its value, for the messages.
    std::string valueText(const MenuItem& item) const {
        if (const auto* c = dynamic_cast<const MenuCountrySelector*>(&item))
            return qel->language->text(TEXT_COUNTRYNONE + MenuCountrySelector::countryAt(*c->value));
        if (const auto* c = dynamic_cast<const MenuChoiceSelector*>(&item))
            return qel->language->text(c->firstKey + *c->value);
        if (const auto* s = dynamic_cast<const MenuSelector*>(&item))
            return std::to_string(*s->value);
        if (const auto* k = dynamic_cast<const MenuKeyBinding*>(&item))
            return qel->input->keyNames[*k->binding];
        return item.caption;
    }

    // Every value a selector can show, drawn in turn.
    void forEachValue(MenuItem& item, const std::function<void()>& check) {
        if (auto* s = dynamic_cast<MenuSelector*>(&item)) {
            const int32_t saved = *s->value;
            for (int32_t v = s->minimum; v <= s->maximum; v += std::max(s->step, 1)) {
                *s->value = v;
                check();
            }
            *s->value = saved;
        } else if (auto* k = dynamic_cast<MenuKeyBinding*>(&item)) {
            const int32_t saved = *k->binding;
            for (int32_t code = 0; code < QelInput::kCodeCount; ++code) {
                if (qel->input->keyNames[code].empty())
                    continue;
                *k->binding = code;
                check();
            }
            *k->binding = saved;
        } else {
            check();
        }
    }

    void checkItem(MenuItem& item) {
        const std::string caption = item.caption, hint = item.hint, disabledHint = item.disabledHint;
        const bool hovered = item.bHovered;
        const double fraction = item.hoverFraction;
        const Box frame = frameBox(item);
        auto drawn = [&](bool withCaption, bool hover, bool withHint) {
            item.caption = withCaption ? caption : "";
            item.hint = withHint ? hint : "";
            item.disabledHint = withHint ? disabledHint : "";
            item.bHovered = hover;
            item.hoverFraction = hover ? 1 : 0;
            return textsDrawnBy([&] { item.render(); });
        };

        // The caption.
        const std::vector<Box> captionBoxes = minus(drawn(true, false, false), drawn(false, false, false));
        if (item.captionLocation == MenuItem::CAPTION_CENTRE) {
            expectInside(captionBoxes, frame, kFrameInset, "caption", caption, "its frame");
        } else {
            const auto [outer, where] = surroundOf(item.position, &item, false);
            expectInside(captionBoxes, outer, outer == screenBox() ? 0 : kFrameInset, "caption", caption, where);
            for (const Surround& s : surrounds)
                for (const Box& b : captionBoxes)
                    if (s.owner != &item && !s.bPanel && b.overlaps(s.box))
                        fail("caption", caption, b,
                             "over the item \"" + static_cast<const MenuItem*>(s.owner)->caption + "\" at", s.box);
            captions.push_back({captionBoxes, caption});
        }

        // The values between the arrows, and the hint.
        const std::vector<Box> hintBoxes = minus(drawn(false, true, true), drawn(false, true, false));
        expectInside(hintBoxes, screenBox(), 0, "hint", item.bDisabled ? disabledHint : hint, "the screen");
        forEachValue(item, [&] {
            const std::multiset<Box> value = drawn(false, false, false);
            const std::vector<Box> arrows = minus(drawn(false, true, false), value);
            const std::string shown = valueText(item);
            expectInside({value.begin(), value.end()}, frame, kFrameInset, "value", shown, "its frame");
            for (const Box& v : value)
                for (const Box& a : arrows)
                    if (v.overlaps(a))
                        fail("value", shown, v, "over the arrow at", a);
        });

        item.caption = caption;
        item.hint = hint;
        item.disabledHint = disabledHint;
        item.bHovered = hovered;
        item.hoverFraction = fraction;
    }

    void checkNode(QelBase& node) {
        for (BasicLink* l = node.firstChild; l; l = l->next) {
            auto* child = static_cast<QelBase*>(l);
            if (auto* item = dynamic_cast<MenuItem*>(child); item && !item->bHidden) {
                checkItem(*item);
            } else if (auto* panel = dynamic_cast<MenuPanel*>(child); panel && !panel->bHidden) {
                const auto boxes = textsDrawnBy([&] { panel->render(); });
                expectInside({boxes.begin(), boxes.end()}, frameBox(*panel), kFrameInset, "title", panel->title,
                             "its panel");
            } else if (auto* label = dynamic_cast<TextLabel*>(child); label && !label->bHidden) {
                // Also a label still waiting for its moment, or past it.
                const double delay = label->delay, age = label->age;
                label->delay = 0;
                label->age = 0;
                const auto boxes = textsDrawnBy([&] { label->render(); });
                label->delay = delay;
                label->age = age;
                const auto [outer, where] = surroundOf(label->position, label, true);
                const bool screenOnly = outer == screenBox();
                expectInside({boxes.begin(), boxes.end()}, outer, screenOnly ? 0 : kFrameInset, "label",
                             label->text, where, screenOnly && bScrolls);
            } else if (auto* flag = dynamic_cast<LanguageFlags*>(child)) {
                flag->hovered = true;
                const auto boxes = textsDrawnBy([&] { flag->render(); });
                expectInside({boxes.begin(), boxes.end()}, screenBox(), 0, "language name", "", "the screen");
            } else if (auto* viewer = dynamic_cast<MessageViewer*>(child); viewer && !viewer->bHidden) {
                // The lines as the viewer wrapped them, clear of the buttons.
                std::string lines;
                for (const std::string& entry : viewer->entries)
                    lines += (lines.empty() ? "" : " / ") + entry;
                const auto boxes = textsDrawnBy([&] { viewer->render(); });
                expectInside({boxes.begin(), boxes.end()}, screenBox(), 0, "message", lines, "the screen");
                for (const Surround& s : surrounds)
                    for (const Box& b : boxes)
                        if (!s.bPanel && b.overlaps(s.box))
                            fail("message", lines, b,
                                 "over the item \"" + static_cast<const MenuItem*>(s.owner)->caption + "\" at",
                                 s.box);
            } else if (auto* medal = dynamic_cast<CareerListItem*>(child)) {
                medal->hover = 1.0;
                const auto boxes = textsDrawnBy([&] { medal->render(); });
                expectInside({boxes.begin(), boxes.end()}, screenBox(), 0, "medal", medal->title, "the screen");
            }
            checkNode(*child);
        }
    }

    // A folded panel's label on its bar beside the fold marker; then it is unfolded.
    void unfoldPanels(QelBase& node) {
        for (BasicLink* l = node.firstChild; l; l = l->next) {
            auto* hover = dynamic_cast<MenuHoverFrame*>(static_cast<QelBase*>(l));
            if (!hover || hover->bExpanded)
                continue;
            const std::string label = hover->label;
            const auto all = textsDrawnBy([&] { hover->render(); });
            hover->label.clear();
            const auto marker = textsDrawnBy([&] { hover->render(); });
            hover->label = label;
            const std::vector<Box> labelBoxes = minus(all, marker);
            expectInside({all.begin(), all.end()}, frameBox(*hover), kFrameInset, "panel title", label, "its bar");
            for (const Box& b : labelBoxes)
                for (const Box& m : marker)
                    if (b.overlaps(m))
                        fail("panel title", label, b, "over its fold marker at", m);
            screen->pointerPosition = hover->position;
            plat::null::setMouseButton(0, true);
            qel->input->update();
            qel->currentContext = screen;
            hover->tick(0, 0);
            qel->currentContext = nullptr;
            plat::null::setMouseButton(0, false);
            qel->input->update();
        }
    }

    // Everything the screen shows at the moment.
    void checkScreen() {
        unfoldPanels(*screen);
        surrounds.clear();
        captions.clear();
        collectSurrounds(screen);
        checkNode(*screen);
        // Captions beside their frames do not run into each other.
        for (size_t i = 0; i < captions.size(); ++i)
            for (size_t j = i + 1; j < captions.size(); ++j)
                for (const Box& a : captions[i].boxes)
                    for (const Box& b : captions[j].boxes)
                        if (a.overlaps(b))
                            fail("caption", captions[i].text, a, "over the caption \"" + captions[j].text + "\" at",
                                 b);
        // Whatever the screen draws (the screen below a dialog included) stays on it.
        const auto all = textsDrawnBy([&] { screen->render(); });
        expectInside({all.begin(), all.end()}, screenBox(), 0, "text", "(drawn by the screen)", "the screen",
                     bScrolls);
    }

    // Builds the screen over the main menu, checks it (at each of the moments of its
    // own clock, for a screen whose texts come and go) and takes it off again.
    void check(const std::string& name, const std::function<Context*()>& make, bool scrolls = false,
               std::vector<double> moments = {0}) {
        std::vector<std::function<void(Context&)>> phases;
        for (double moment : moments)
            phases.push_back([this, moment](Context& shown) {
                while (shown.clock < moment && game->contextManager->lastChild == &shown)
                    frame();
            });
        checkPhases(name, make, phases, scrolls);
    }
    // The same, checked after each phase has brought the screen on (a phase may end
    // it, as a wizard's step ends when it opens the next).
    void checkPhases(const std::string& name, const std::function<Context*()>& make,
                     const std::vector<std::function<void(Context&)>>& phases, bool scrolls = false) {
        screenName = name;
        bScrolls = scrolls;
        boxesChecked = 0;
        screen = make();
        screen->bDeleteWhenDone = false;
        game->contextManager->pushContext(screen);
        frame();
        frame();
        ASSERT_EQ(game->contextManager->lastChild, screen) << name;
        for (size_t phase = 0; phase < phases.size(); ++phase) {
            phases[phase](*screen);
            ASSERT_EQ(game->contextManager->lastChild, screen) << name << " in phase " << phase;
            checkScreen();
        }
        EXPECT_GT(boxesChecked, 0) << name << " shows no text";
        game->contextManager->remove(screen);
        delete screen;
        screen = nullptr;
    }

    static Box unionOf(const std::multiset<Box>& boxes) {
        Box u{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Box& b : boxes)
            u = {std::min(u.left, b.left), std::min(u.bottom, b.bottom), std::max(u.right, b.right),
                 std::max(u.top, b.top)};
        return u;
    }
    // A shown bubble: its lines inside its frame as drawn, and the frame inside the
    // screen. Drawn past the camera's culling, so a bubble out of view is measured too.
    void checkBubble(SpeechBubble& bubble) {
        std::string text;
        for (const std::string& line : bubble.lines)
            text += (text.empty() ? "" : " / ") + line;
        const bool skipVisibility = bubble.bSkipVisibility;
        bubble.bSkipVisibility = true;
        const auto frames = drawnBy([&] { bubble.render(); }, false);
        const auto lines = textsDrawnBy([&] { bubble.render(); });
        bubble.bSkipVisibility = skipVisibility;
        const Box frame = unionOf(frames);
        // The one exemption: the camera drifts away from the order in the win scene, and its
        // last line appears with the bubble's tail already past the screen's left edge (the
        // bubble grows leftwards from there), so no wording brings it in. Exempt only while
        // wholly out of view.
        if (screenName == "cutscene win" && text == qel->language->text(TEXT_CUTSCENEWIN1X20) &&
            !frame.overlaps(screenBox()))
            return;
        expectInside({lines.begin(), lines.end()}, frame, kFrameInset, "bubble line", text, "its bubble");
        expectInside({frame}, screenBox(), 0, "bubble", text, "the screen");
    }
    // A messenger's text, its letters fully grown, inside the screen.
    void checkMessenger(TextMessage& messenger, const std::string& text) {
        messenger.show(text, 60);
        for (int i = 0; i < 128; ++i)
            messenger.tick(0, 1.0 / 64);
        const auto boxes = textsDrawnBy([&] { messenger.render(); });
        expectInside({boxes.begin(), boxes.end()}, screenBox(), 0, "message", text, "the screen");
        messenger.show("", 0);
    }

    std::vector<FontQuad*> fonts;
    std::vector<std::string> glyphs; // by glyph code from 256
    Context* screen = nullptr;
    std::string screenName;
    bool bScrolls = false;
    int boxesChecked = 0;
    std::vector<Surround> surrounds;
    struct Caption {
        std::vector<Box> boxes;
        std::string text;
    };
    std::vector<Caption> captions;
    std::vector<std::string> failures;
    std::set<std::string> reported;
};

TEST_P(TextsFitTest, EveryTextLiesInsideWhatItBelongsTo) {
    const Language& language = *qel->language;
    auto box = [&](const std::string& title, const std::string& text, bool yesNo) {
        return [=] {
            if (yesNo)
                return static_cast<Context*>(ContextMessageBox::makeYesNo(title, text, nullptr));
            auto* b = new ContextMessageBox;
            b->title = title;
            b->text = text;
            b->setup();
            return static_cast<Context*>(b);
        };
    };
    check("main menu", [] { return new ContextMainGame; });
    check("players", [] { return new ContextPlayers; });
    check("enter name", [] { return new ContextEnterName; });
    check("confirmation", box("", language.text(TEXT_CONFIRM), true));
    check("change language", box(language.text(TEXT_CHANGELANGUAGE), language.text(TEXT_CHANGELANGUAGETEXT), false));
    check("options", [] { return new ContextOptions; });
    check("gameplay", [] { return new ContextGameplayOptions; });
    check("controls", [] { return new ContextControls; });
    check("controls 2", [] { return new ContextControls2; });
    check("graphics", [] { return new ContextGraphicsOptions; });
    check("sound", [] { return new ContextSoundOptions; });
    // The network test's outcome, failed and succeeded, under its opening lines.
    auto runNetworkTest = [&](uint16_t port) {
        return [this, port](Context& shown) {
            auto& test = static_cast<ContextNetworkTest&>(shown);
            qel->config->setString("HttpFormUpload", "host", "127.0.0.1");
            qel->config->setInt("HttpFormUpload", "port", port);
            // In full screen the first click only puts the game into a window.
            for (int i = 0; i < 3 && !test.upload; ++i) {
                test.nextButton->bClicked = true;
                frame();
            }
            ASSERT_NE(test.upload, nullptr);
            for (int i = 0; i < 5000 && test.upload->status.load() != HttpFormUpload::NOT_STARTED; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                frame();
            }
            ASSERT_EQ(test.upload->status.load(), HttpFormUpload::NOT_STARTED) << "no outcome";
        };
    };
    check("network test", [] { return new ContextNetworkTest; });
    checkPhases("network test failed", [] { return new ContextNetworkTest; },
                {runNetworkTest(test::LoopbackWebServer::closedPort())});
    {
        test::LoopbackWebServer server({{200, "1.2.3.4:5678"}});
        checkPhases("network test passed", [] { return new ContextNetworkTest; }, {runNetworkTest(server.port())});
    }
    check("help", [] { return new ContextHelp; });
    // The speed test's result at a rate that passes and at one that fails.
    auto measureAt = [&](double fps) {
        return [this, fps](Context& shown) {
            while (shown.stateBase.state == ContextSpeedTest::PHASE_MEASURING) {
                qel->fps = fps;
                frame();
            }
        };
    };
    check("speed test", [] { return new ContextSpeedTest; });
    checkPhases("speed test passed", [] { return new ContextSpeedTest; }, {measureAt(60)});
    checkPhases("speed test failed", [] { return new ContextSpeedTest; }, {measureAt(10)});
    check("network settings", [] { return new ContextNetworkConfig; });
    check("country", [] { return new ContextSelectCountry; });
    check("about", [] { return new ContextAbout; }, true);
    check("high scores", [] { return new ContextHighScores; });
    check("high score options", [] { return new ContextHighScoreOptions; });
    check("career", [] { return new ContextCareer; });
    check("medals", [] { return new ContextCareerPage(ContextCareerPage::PAGE_MEDALS); });
    check("statistics", [] { return new ContextCareerPage(ContextCareerPage::PAGE_STATISTICS); });
    check("unlockables", [] { return new ContextCareerPage(ContextCareerPage::PAGE_UNLOCKABLES); });
    check("language choice", [] { return new ContextLanguageSelect; });
    check("intro", [] { return new ContextIntro; }, true,
          {ContextIntro::kPresentsTime + 0.5, ContextIntro::kLogoTime + 1, ContextIntro::kCrawlTime + 1});
    // The game's set-up screen (not starting a game of its own): each of its status
    // lines under Cancel, then the stopped game's lines with Try again, and with
    // Start anyway in its place.
    std::vector<std::function<void(Context&)>> setUpPhases;
    auto showSetUp = [&](std::vector<int32_t> keys, MenuButton* ContextNetManager::*button) {
        setUpPhases.push_back([=, &language](Context& shown) {
            auto& setUp = static_cast<ContextNetManager&>(shown);
            setUp.messageList->clear();
            for (int32_t key : keys)
                setUp.messageList->addMessage(language.text(key));
            for (MenuButton* b : {setUp.tryAgainButton, setUp.startAnywayButton})
                b->bHidden = b->bDisabled = b != (button ? setUp.*button : nullptr);
        });
    };
    for (int32_t key : {TEXT_NETMANAGERWAITLOCALCONNECT, TEXT_NETMANAGERPLAY, TEXT_QUITDISCONNECTED,
                        TEXT_QUITUSERQUIT, TEXT_QUITGAMEOVER, TEXT_QUITPLAYBACKFINISHED, TEXT_QUITEMERGENCY,
                        TEXT_QUITUNKNOWN})
        showSetUp({key}, nullptr);
    showSetUp({TEXT_NETMANAGERWAITLOCALCONNECT, TEXT_STOP}, &ContextNetManager::tryAgainButton);
    showSetUp({TEXT_NETMANAGERWAITLOCALCONNECT, TEXT_STOP}, &ContextNetManager::startAnywayButton);
    checkPhases("game set-up", [] { return new ContextNetManager(NetRole::GAME_PLAYBACK, false, false); },
                setUpPhases);
    check("pause", [] { return new ContextPause; });
    check("chat", [] { return new ContextChat; });

    std::string all;
    for (const std::string& f : failures)
        all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

TEST_P(TextsFitTest, InGameTextsLieInsideTheirPanelsBubblesAndTheScreen) {
    const Language& language = *qel->language;
    auto* hud = new ContextHUD;
    screen = hud;

    // The session's lines on the messengers that show them.
    screenName = "HUD";
    std::vector<std::string> medium1 = {language.text(TEXT_WAVEENCOUNTER), language.text(TEXT_WAVEENROUTE),
                                        language.text(TEXT_WAVEPASSINGTHROUGH), formatLanguageNumber(TEXT_WAVEX, 120)};
    std::vector<std::string> large = {language.text(TEXT_WAVEEXCELLENT),     formatLanguageNumber(TEXT_WAVEX, 120),
                                      formatLanguageNumber(TEXT_WAVEWARP, 9), language.text(TEXT_WAVEINCOMING),
                                      language.text(TEXT_WAVEPLANETMERCURY), language.text(TEXT_WAVEBONUS),
                                      language.text(TEXT_WAVEOUTSTANDING),   language.text(TEXT_WAVESYSTEMCLEAR),
                                      language.text(TEXT_GAMEOVER)};
    for (int32_t key = TEXT_PLANETNAME0; key <= TEXT_PLANETNAME12; ++key)
        large.push_back(language.text(key));
    for (int32_t key = TEXT_WAVEPLANET0; key <= TEXT_WAVEPLANET7; ++key)
        large.push_back(language.text(key));
    std::vector<std::string> medium3 = {language.text(TEXT_WAVEWARPB), language.text(TEXT_WAVEINCOMING2A),
                                        language.text(TEXT_WAVEINCOMING2B), language.text(TEXT_WAVEWOOHOO),
                                        language.text(TEXT_WAVESYSTEMCLEARB)};
    for (const auto& [messenger, texts] :
         {std::pair{&hud->messenger1, medium1}, std::pair{&hud->messenger2, large}, std::pair{&hud->messenger3, medium3},
          std::pair{&hud->messenger8, std::vector<std::string>{language.text(TEXT_TIPZOMBIE1)}},
          std::pair{&hud->messenger9, std::vector<std::string>{language.text(TEXT_TIPZOMBIE2),
                                                               language.text(TEXT_TIPNEWUNLOCKABLES)}}})
        for (const std::string& text : texts)
            checkMessenger(*messenger, text);

    // A bonus panel, slid in: its name inside the panel and clear of its points.
    screenName = "bonus panel";
    std::vector<std::string> bonusNames;
    for (int32_t bonus = 0; bonus < BONUS_COUNT; ++bonus)
        bonusNames.push_back(language.text(TEXT_BONUSNAME0 + bonus));
    for (int32_t weapon = TEXT_WEAPONNAME0; weapon <= TEXT_WEAPONNAME6; ++weapon)
        bonusNames.push_back(language.text(weapon));
    for (const std::string& name : bonusNames) {
        BonusMessage panel(name, Global::formatNumber(100000), 0x80FFFFFF);
        for (int i = 0; i < 64; ++i)
            panel.tick(0, 1.0 / 64);
        const Box frame = unionOf(drawnBy([&] { panel.render(); }, false));
        const auto all = textsDrawnBy([&] { panel.render(); });
        panel.line1.clear();
        const auto points = textsDrawnBy([&] { panel.render(); });
        const std::vector<Box> nameBoxes = minus(all, points);
        expectInside(nameBoxes, frame, 0, "bonus name", name, "its panel");
        for (const Box& b : nameBoxes)
            for (const Box& p : points)
                if (b.overlaps(p))
                    fail("bonus name", name, b, "over its points at", p);
    }

    // The tutorial's tips in the ship's bubble, the ship in the middle of the screen.
    screenName = "tutorial bubble";
    const auto key = [&](int control) {
        return qel->input->keyNames[game->settings->keyBindings[control][0]];
    };
    std::vector<std::string> tips = {formatLanguageTexts(TEXT_TIPFLYAROUND, key(GameSettings::CONTROL_UP),
                                                         key(GameSettings::CONTROL_DOWN),
                                                         key(GameSettings::CONTROL_LEFT),
                                                         key(GameSettings::CONTROL_RIGHT))};
    for (int32_t tip = TEXT_BUBBLEFIREATWILL; tip <= TEXT_BUBBLESTAYOUT; ++tip)
        tips.push_back(language.text(tip));
    for (int32_t tip = TEXT_TIPAUTOFIRE1; tip <= TEXT_TIPYOLKB2; ++tip)
        tips.push_back(language.text(tip));
    for (const std::string& tip : tips) {
        SpeechBubble bubble(0);
        bubble.position = D3DXVECTOR3(10, 10, 0);
        bubble.invalidate();
        bubble.setText(tip, 0);
        checkBubble(bubble);
    }
    delete hud;
    screen = nullptr;

    // Every cutscene played through under its camera: each bubble as it appears (the
    // camera may leave it later), the narration a few times a second.
    const std::vector<std::pair<std::string, std::function<ContextCutscene*()>>> cutscenes = {
        {"intro 1", [] { return new CutsceneIntro1; }},       {"intro 2", [] { return new CutsceneIntro2; }},
        {"intro 3", [] { return new CutsceneIntro3; }},       {"intro 4", [] { return new CutsceneIntro4; }},
        {"intro 5", [] { return new CutsceneIntro5; }},       {"intro 6", [] { return new CutsceneIntro6; }},
        {"food detour", [] { return new CutsceneFoodDetour; }}, {"meanwhile 1", [] { return new CutsceneMeanwhile1; }},
        {"lost", [] { return new CutsceneLost; }},            {"comets", [] { return new CutsceneComets; }},
        {"meanwhile 2", [] { return new CutsceneMeanwhile2; }}, {"billboard", [] { return new CutsceneBillboard; }},
        {"enterprise", [] { return new CutsceneEnterprise; }}, {"meanwhile 3", [] { return new CutsceneMeanwhile3; }},
        {"meteors", [] { return new CutsceneMeteors; }},      {"nap", [] { return new CutsceneNap; }},
        {"arriving at Sol", [] { return new CutsceneArrivingAtSol; }},
        {"meanwhile 4", [] { return new CutsceneMeanwhile4; }}, {"win", [] { return new CutsceneWin1; }},
        {"end titles", [] { return new CutsceneEndTitles; }},
        {"galaxy map", [] { return new CutsceneGalaxyMap(1, ContextCutscene::findMusic("musicTheme")); }},
    };
    for (const auto& [name, make] : cutscenes) {
        screenName = "cutscene " + name;
        ContextCutscene* cutscene = make();
        screen = cutscene;
        cutscene->onEnter(true);
        // Each bubble is checked once, when it appears. `seen` holds only the bubbles shown
        // now: a new bubble may be allocated at a freed one's address.
        std::set<const SpeechBubble*> seen;
        for (int frames = 1; !cutscene->bDone && cutscene->clock < 400; ++frames) {
            advance();
            cutscene->tickFrame(0, 0);
            std::set<const SpeechBubble*> live;
            for (QelBase* node : {cutscene->sceneNode, static_cast<QelBase*>(cutscene)})
                for (BasicLink* l = node->firstChild; l; l = l->next)
                    if (auto* bubble = dynamic_cast<SpeechBubble*>(static_cast<QelBase*>(l));
                        bubble && bubble->timeLeft > 0) {
                        if (!seen.count(bubble))
                            checkBubble(*bubble);
                        live.insert(bubble);
                    }
            seen = std::move(live);
            if (frames % 8)
                continue;
            const auto narration = textsDrawnBy([&] { cutscene->textLayer->render(); });
            expectInside({narration.begin(), narration.end()}, screenBox(), 0, "narration", "", "the screen");
        }
        EXPECT_TRUE(cutscene->bDone) << name;
        cutscene->onExit(true);
        delete cutscene;
        screen = nullptr;
    }

    std::string all;
    for (const std::string& f : failures)
        all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, ::testing::Range(0, Language::LANGUAGE_MAX),
                         [](const ::testing::TestParamInfo<int>& info) { return kLanguageNames[info.param]; });

} // namespace
