// The dialogs over the menus hide what lies beneath their panel: the panel's frame
// is drawn first in opaque black at its own place and size, then in its own colour,
// before anything else of the dialog. A plain panel (the pause screen's, over the
// frozen game) is drawn once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/QelGraphics.h"
#include "engine/media/Texture.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/WidgetResources.h"
#include "menus/FrontEndFixture.h"
#include "qelplat/media_backend.h"

namespace {

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kWhite = 0xFFFFFFFF;

// One draw of a frame of "gui-game-button": its colour, where it stands and the
// corners of its strip.
struct FrameDraw {
    DWORD colour;
    float x, y;
    std::vector<std::pair<float, float>> corners;
};

class DialogPanelTest : public test::FrontEndFixture {
protected:
    template <class Render> std::vector<FrameDraw> frameDraws(Render render) {
        const IDirect3DBaseTexture8* frames = findResourceAs<Texture>("gui-game-button")->dxTexture;
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        render();
        qel->graphics->dxDevice->EndScene();
        std::vector<FrameDraw> out;
        for (const plat::null::DrawRecord& r : plat::null::drawRecords()) {
            if (r.texture != frames || r.vertices.empty())
                continue;
            FrameDraw d{r.vertices[0].diffuse, r.world._41, r.world._42, {}};
            for (const plat::null::DrawnVertex& v : r.vertices)
                d.corners.emplace_back(v.x, v.y);
            out.push_back(d);
        }
        return out;
    }
    // The panel's three strips first in black (each copy), then the same strips in
    // white.
    static constexpr size_t kBacked = 3 * (MenuPanel::kBackingCopies + 1);
    static void expectBackedPanel(const std::vector<FrameDraw>& draws, float x, float y) {
        ASSERT_GE(draws.size(), kBacked);
        for (size_t i = 0; i < kBacked; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(draws[i].colour, i < kBacked - 3 ? kBlack : kWhite);
            EXPECT_EQ(draws[i].x, x);
            EXPECT_EQ(draws[i].y, y);
            EXPECT_EQ(draws[i].corners, draws[kBacked - 3 + i % 3].corners);
        }
    }
};

TEST_F(DialogPanelTest, ADialogPanelStandsOnABlackCopyOfItsFrameAPlainPanelDoesNot) {
    std::unique_ptr<MenuPanel> dialog(newDialogPanel(D3DXVECTOR3(30, -20, 0), "Title", 300, 200));
    expectBackedPanel(frameDraws([&] { dialog->render(); }), 30, -20);
    EXPECT_EQ(frameDraws([&] { dialog->render(); }).size(), kBacked);

    MenuPanel plain(30, -20, 0, "Title", 300, 200, true);
    const std::vector<FrameDraw> once = frameDraws([&] { plain.render(); });
    ASSERT_EQ(once.size(), 3u);
    for (const FrameDraw& d : once)
        EXPECT_EQ(d.colour, kWhite);

    dialog->bHidden = true;
    EXPECT_TRUE(frameDraws([&] { dialog->render(); }).empty());
}

struct DialogCase {
    const char* name;
    Context* (*open)(int32_t* answer);
};

class DialogScreenPanelTest : public DialogPanelTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogScreenPanelTest, TheScreenBeneathThenTheBackedPanelFirst) {
    profiles->addProfile("Ann");
    profiles->addProfile("Bob");
    int32_t answer = -1;
    Context* dialog = open(GetParam().open(&answer));
    ASSERT_EQ(top(), dialog);
    const std::vector<FrameDraw> draws = frameDraws([&] { stack->renderFrame(); });
    // The screen beneath draws no frames; the panel is centred.
    expectBackedPanel(draws, 0, 0);
    for (size_t i = kBacked; i < draws.size(); ++i)
        EXPECT_NE(draws[i].colour, kBlack) << i << ": only the panel is backed";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogScreenPanelTest,
    ::testing::Values(
        DialogCase{"Question",
                   [](int32_t* answer) -> Context* {
                       return ContextMessageBox::makeYesNo("", "Are you sure?", answer);
                   }},
        DialogCase{"Notice",
                   [](int32_t*) -> Context* {
                       auto* box = new ContextMessageBox;
                       box->title = "Notice";
                       box->text = "Restart to see it";
                       box->setup();
                       return box;
                   }},
        DialogCase{"Players", [](int32_t*) -> Context* { return new ContextPlayers; }},
        DialogCase{"Name", [](int32_t*) -> Context* { return new ContextEnterName; }}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

} // namespace
