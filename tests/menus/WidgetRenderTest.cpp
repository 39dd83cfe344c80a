// What the widgets draw: the frame's shadow, the frame and the highlight frame faded
// in by the hover, nothing for a hidden item, and every widget drawing its value and
// texts without trouble.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/media/QelGraphics.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuKeyBinding.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MenuTextField.h"
#include "game/menus/MenuToggle.h"
#include "menus/WidgetFixture.h"

namespace {

class WidgetRenderTest : public test::WidgetFixture {
protected:
    // The colour of the first vertex of every draw of one render.
    std::vector<DWORD> drawnColours(QelBase& object) {
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        object.render();
        qel->graphics->dxDevice->EndScene();
        std::vector<DWORD> colours;
        for (const plat::null::DrawRecord& record : plat::null::drawRecords())
            colours.push_back(record.vertices.empty() ? 0 : record.vertices[0].diffuse);
        return colours;
    }
};

TEST_F(WidgetRenderTest, ShadowFrameAndTheHighlightFadedIn) {
    qel->graphics->bTextShadows = true;
    MenuItem item(0, 0, 0, "Caption", "Hint"); // the fonts have no glyphs: frames only
    pointAt(0, 0);
    tickOnly(item, 0.125);
    ASSERT_DOUBLE_EQ(item.hoverFraction, 0.5);
    // One strip each: the editbox frame has no top or bottom border.
    EXPECT_EQ(drawnColours(item), (std::vector<DWORD>{0x40000000, 0xFFFFFFFF, 0x7FFFFFFF}));

    qel->graphics->bTextShadows = false;
    item.bDisabled = true;
    EXPECT_EQ(drawnColours(item), (std::vector<DWORD>{0xFFFFFFFF}));
    item.bHidden = true;
    EXPECT_TRUE(drawnColours(item).empty());
}

TEST_F(WidgetRenderTest, EveryWidgetDrawsItsFrameAndTexts) {
    qel->graphics->bTextShadows = true;
    giveGlyphs(medium.get());
    uint8_t flag = 1;
    int32_t number = 5, country = 3, volume = 4, choice = 0;
    int32_t key = 57;
    char text[8] = "ab";
    std::vector<std::unique_ptr<QelBase>> widgets;
    widgets.emplace_back(new MenuButton(0, 0, 0, "Button", "Hint"));
    widgets.emplace_back(new MenuRadioButton(0, 0, 0, "Radio", "", &number, 5));
    widgets.emplace_back(new MenuToggle(0, 0, 0, "Toggle", "", &flag));
    widgets.emplace_back(new MenuTextField(0, 0, 0, "Field", "", text, 7));
    widgets.emplace_back(new MenuSelector(0, 0, 0, "Number", "", &number, 0, 10, 1));
    widgets.emplace_back(new MenuChoiceSelector(0, 0, 0, "Choice", "", &choice, 0, 1, TEXT_YES));
    widgets.emplace_back(new MenuCountrySelector(0, 0, 0, "Country", "", &country));
    widgets.emplace_back(new MenuVolumeSelector(0, 0, 0, "Volume", "", &volume, 0, 24));
    widgets.emplace_back(new MenuKeyBinding(0, 0, 0, "Fire", "", &key));
    widgets.emplace_back(new MenuPanel(0, 0, 0, "Panel", 384, 384, true));
    widgets.emplace_back(new MenuHoverFrame(0, 0, 0, "Career", 320, 246, false));
    pointAt(0, 0);
    for (auto& widget : widgets) {
        tickOnly(*widget, 0.125);
        // More than the frames alone: the caption, value or title glyphs as well.
        EXPECT_GT(drawnColours(*widget).size(), 3u);
    }
}

TEST_F(WidgetRenderTest, ValuesOutOfTheirTablesDrawNothingExtra) {
    int32_t choice = 100000, key = 9999, volume = 0;
    MenuChoiceSelector selector(0, 0, 0, "", "", &choice, 0, 1, TEXT_YES);
    MenuKeyBinding binding(0, 0, 0, "", "", &key);
    MenuVolumeSelector silent(0, 0, 0, "", "", &volume, 0, 24);
    giveGlyphs(medium.get());
    for (QelBase* widget :
         {static_cast<QelBase*>(&selector), static_cast<QelBase*>(&binding), static_cast<QelBase*>(&silent)})
        EXPECT_EQ(drawnColours(*widget).size(), 1u); // the frame alone
}

} // namespace
