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
#include "game/session/ContextNetManager.h"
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
    // The boxes of the texts that `draw` draws, on the plane of the screen.
    std::multiset<Box> textsDrawnBy(const std::function<void()>& draw) {
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        qel->currentContext = screen;
        draw();
        qel->currentContext = nullptr;
        qel->graphics->dxDevice->EndScene();
        const auto textures = textTextures();
        std::multiset<Box> out;
        for (const plat::null::DrawRecord& record : plat::null::drawRecords()) {
            if (!textures.count(record.texture) || record.vertices.empty())
                continue;
            const D3DMATRIX& m = record.world;
            Box b{1e9f, 1e9f, -1e9f, -1e9f};
            for (const plat::null::DrawnVertex& v : record.vertices) {
                const float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
                const float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
                b = {std::min(b.left, x), std::min(b.bottom, y), std::max(b.right, x), std::max(b.top, y)};
            }
            out.insert(b);
        }
        return out;
    }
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
        return [=, &language] {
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

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, ::testing::Range(0, Language::LANGUAGE_MAX),
                         [](const ::testing::TestParamInfo<int>& info) { return kLanguageNames[info.param]; });

} // namespace
