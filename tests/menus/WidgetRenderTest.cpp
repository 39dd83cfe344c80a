// What the widgets draw: the frame's shadow, the frame and the highlight frame faded
// in by the hover, nothing for a hidden item; where each caption location puts the
// caption, the selector arrows and values, the country text and the volume bars.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/media/QelGraphics.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuKeyBinding.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/MenuTextField.h"
#include "game/menus/MenuToggle.h"
#include "menus/WidgetFixture.h"
#include "support/DrawnTexts.h"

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

// Where the texts of the widgets stand, read back glyph by glyph: 10 units a
// character, 20 a line; y runs up, and a text's top is that of its first glyph.
class WidgetTextTest : public WidgetRenderTest {
protected:
    void SetUp() override {
        WidgetRenderTest::SetUp();
        qel->graphics->bTextShadows = true;
        atlas = std::make_unique<test::GlyphAtlas>(*medium);
    }
    void TearDown() override {
        atlas.reset();
        WidgetRenderTest::TearDown();
    }
    std::vector<test::DrawnText> textsOf(QelBase& object) {
        drawnColours(object);
        return atlas->texts();
    }

    static constexpr DWORD kText = 0xFFFFFFFF;
    static constexpr DWORD kShadow = MenuItem::kShadowColour;
    std::unique_ptr<test::GlyphAtlas> atlas;
};

struct CaptionCase {
    int32_t location;
    // Where "Caption" (70 wide) must stand, from the frame's width w and height h.
    float (*left)(float w, float h);
    float (*top)(float w, float h);
};

class CaptionLocationTest : public WidgetTextTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionLocationTest, TheCaptionStandsWhereItsLocationSays) {
    MenuItem item(30, -40, 0, "Caption", "Hint");
    item.captionLocation = GetParam().location;
    const float w = item.normalFrame()->width, h = item.normalFrame()->height;
    ASSERT_EQ(w, 256.0f);
    const float left = 30 + GetParam().left(w, h), top = -40 + GetParam().top(w, h);

    const std::vector<test::DrawnText> texts = textsOf(item);
    ASSERT_EQ(texts.size(), 2u); // not hovered: no hint
    EXPECT_EQ(texts[0].text, "Caption");
    EXPECT_EQ(texts[0].colour, kShadow);
    EXPECT_EQ(texts[0].left, left);
    EXPECT_EQ(texts[0].top, top - 4);
    EXPECT_EQ(texts[1].text, "Caption");
    EXPECT_EQ(texts[1].colour, kText);
    EXPECT_EQ(texts[1].left, left);
    EXPECT_EQ(texts[1].top, top);

    // Disabled: no shadow.
    item.bDisabled = true;
    item.textColor = item.disabledColor;
    const std::vector<test::DrawnText> plain = textsOf(item);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].colour, DWORD(0xFF406080));
    EXPECT_EQ(plain[0].left, left);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, CaptionLocationTest,
    ::testing::Values(
        // Ending 5 before the frame, centred on the line.
        CaptionCase{MenuItem::CAPTION_LEFT, [](float w, float) { return -w / 2 - 5 - 70; },
                    [](float, float) { return 10.0f; }},
        CaptionCase{MenuItem::CAPTION_CENTRE, [](float, float) { return -35.0f; }, [](float, float) { return 10.0f; }},
        // Starting 5 after the frame.
        CaptionCase{MenuItem::CAPTION_RIGHT, [](float w, float) { return w / 2 + 5; },
                    [](float, float) { return 10.0f; }},
        // Centred, standing 5 over the top edge.
        CaptionCase{MenuItem::CAPTION_ABOVE, [](float, float) { return -35.0f; },
                    [](float, float h) { return h / 2 + 5 + 20; }}));

struct ArrowCase {
    int32_t value;
    bool left, right;
};

class SelectorArrowTest : public WidgetTextTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(SelectorArrowTest, ArrowsShowOnlyWhileHoveredAndTowardsWhereTheValueCanGo) {
    int32_t value = GetParam().value;
    MenuSelector selector(0, 0, 0, "", "", &value, 0, 10, 1);
    EXPECT_TRUE(textsOf(selector).size() == 2u) << "not hovered: the value and its shadow only";

    pointAt(0, 0);
    tickOnly(selector, 0.125); // half faded in
    const DWORD arrow = 0x7FFFFFFF; // the highlight colour at alpha trunc(127.5)
    const std::string number = std::to_string(value);
    const std::vector<test::DrawnText> texts = textsOf(selector);
    const test::DrawnText shown = atlas->find(number, DWORD(selector.textColor));
    bool left = false, right = false;
    for (const test::DrawnText& t : texts) {
        if (t.text == "\x07") {
            left = true;
            EXPECT_EQ(t.colour, arrow);
            EXPECT_EQ(t.left, -(256.0f / 2 - 15)); // from its left end
            EXPECT_EQ(t.top, 10.0f);
        } else if (t.text == "\x08") {
            right = true;
            EXPECT_EQ(t.colour, arrow);
            EXPECT_EQ(t.right(), 256.0f / 2 - 15); // ending there
            EXPECT_EQ(t.top, 10.0f);
        }
    }
    EXPECT_EQ(left, GetParam().left);
    EXPECT_EQ(right, GetParam().right);
    // The number, centred both ways.
    EXPECT_EQ(shown.text, number);
    EXPECT_EQ(shown.left, -float(number.size()) * 5);
    EXPECT_EQ(shown.top, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, SelectorArrowTest,
                         ::testing::Values(ArrowCase{0, false, true}, ArrowCase{5, true, true},
                                           ArrowCase{10, true, false}, ArrowCase{-3, false, true},
                                           ArrowCase{12, true, false}));

TEST_F(WidgetTextTest, TheCountryShowsItsCodeAndName) {
    int32_t position = 3; // AD, AE, AF in code order
    MenuCountrySelector selector(0, 0, 0, "", "", &position);
    const std::vector<test::DrawnText> texts = textsOf(selector);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "AF (Afghanistan)");
    EXPECT_EQ(texts[1].left, -80.0f);
    EXPECT_EQ(texts[1].top, 10.0f);
    EXPECT_EQ(texts[0].text, "AF (Afghanistan)");
    EXPECT_EQ(texts[0].colour, kShadow);
}

TEST_F(WidgetTextTest, AVolumeShowsOneBarPerUnit) {
    for (int32_t volume : {1, 4, 24}) {
        MenuVolumeSelector selector(20, 0, 0, "", "", &volume, 0, 24);
        std::vector<float> bars, shadows;
        for (const test::DrawnText& t : textsOf(selector)) {
            ASSERT_EQ(t.text, "|");
            (t.colour == kShadow ? shadows : bars).push_back(t.left + 5); // the bar's centre
        }
        ASSERT_EQ(bars.size(), size_t(volume));
        EXPECT_EQ(shadows.size(), size_t(volume));
        for (int i = 0; i < volume; ++i)
            EXPECT_EQ(bars[size_t(i)], 20 - 84 + 7.0f * float(i)) << i;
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
