// What the speech bubble and the bonus panel draw, read back glyph by glyph (10
// units a character, lines 20 high, y up): the bubble's frame shadow, its frame and
// its centred lines; the panel and its two lines, the first from its left end, the
// second ending 20 units before its right edge.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelGraphics.h"
#include "game/menus/FramedPanel.h"
#include "game/objects/BonusMessage.h"
#include "game/objects/SpeechBubble.h"
#include "support/DrawnTexts.h"
#include "support/ScreenStackFixture.h"

namespace {

class OnScreenTextDrawTest : public test::ScreenStackFixture {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        font = std::make_unique<FontQuad>();
        font->defaultWidth = 10;
        font->lineHeight = 20;
        font->capHeight = 10;
        font->bUseCache = false; // glyph by glyph, so that the glyphs can be read
        atlas = std::make_unique<test::GlyphAtlas>(*font);
        settings.fontSmall = font.get();
        bubbleFrames.reset(makeTexture(2));
        qel->resourceManager->addResource("gui-game-speechBubble", bubbleFrames.get());
        hudFrame.reset(makeTexture(1)); // 32 wide
        qel->resourceManager->addResource("hud:4", hudFrame->skins[0]);
        qel->graphics->bTextShadows = true;
    }
    void TearDown() override {
        settings.fontSmall = nullptr;
        atlas.reset();
        font.reset();
        bubbleFrames.reset();
        hudFrame.reset();
        ScreenStackFixture::TearDown();
    }
    // The records of one render.
    std::vector<plat::null::DrawRecord> draw(QelBase& object) {
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        object.render();
        qel->graphics->dxDevice->EndScene();
        return plat::null::drawRecords();
    }
    // The world translations of the draws of one colour, outside the glyphs.
    std::vector<std::pair<float, float>> placesOf(const std::vector<plat::null::DrawRecord>& records, DWORD colour) {
        std::vector<std::pair<float, float>> out;
        for (const plat::null::DrawRecord& r : records)
            if (r.texture != atlas->texture() && r.vertices.at(0).diffuse == colour)
                out.emplace_back(r.world._41, r.world._42);
        return out;
    }

    std::unique_ptr<FontQuad> font;
    std::unique_ptr<test::GlyphAtlas> atlas;
    std::unique_ptr<Texture> bubbleFrames, hudFrame;
};

TEST_F(OnScreenTextDrawTest, TheBubbleDrawsItsShadowFrameAndCentredLines) {
    SpeechBubble bubble(0);
    bubble.setPosition(100, 50, 0);
    bubble.setText("one|two", 0);
    // 60 x 62 ("two " is 40 wide; two lines of 21), anchored at its bottom-left corner:
    // its centre is (130, 81).
    ASSERT_EQ(bubble.panel->width, 60);
    ASSERT_EQ(bubble.panel->height, 62);

    const std::vector<plat::null::DrawRecord> records = draw(bubble);
    const auto frame = placesOf(records, 0xFFFFFFFF);
    const auto shadow = placesOf(records, 0x40000000);
    ASSERT_FALSE(frame.empty());
    ASSERT_EQ(shadow.size(), frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        EXPECT_EQ(shadow[i].first, frame[i].first) << i;
        EXPECT_EQ(shadow[i].second, frame[i].second - 4) << i;
    }
    EXPECT_EQ(records.front().vertices.at(0).diffuse, 0x40000000u) << "the shadow first";

    // The first line centred on y = 81 + 20 / 2 + 5, the next a line lower.
    const std::vector<test::DrawnText> lines = atlas->texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[0].colour, 0xFF80C0FFu);
    EXPECT_EQ(lines[0].left, 130 - 15.0f);
    EXPECT_EQ(lines[0].top, 96 + 10.0f);
    EXPECT_EQ(lines[1].text, "two");
    EXPECT_EQ(lines[1].colour, 0xFF80C0FFu);
    EXPECT_EQ(lines[1].left, 130 - 20.0f); // its appended space counts in the centring
    EXPECT_EQ(lines[1].top, 76 + 10.0f);

    // Without text shadows the frame alone; once its time is up, nothing.
    qel->graphics->bTextShadows = false;
    EXPECT_TRUE(placesOf(draw(bubble), 0x40000000).empty());
    bubble.timeLeft = 0;
    EXPECT_TRUE(draw(bubble).empty());
}

// The cutscenes mirror the bubble of a speaker on the right: the frame opens to the
// left of its corner, and the lines, never mirrored, stay centred in it.
TEST_F(OnScreenTextDrawTest, AMirroredBubbleKeepsItsLinesCentredInItsFrame) {
    SpeechBubble bubble(0);
    bubble.position = D3DXVECTOR3(100, 50, 0);
    bubble.scale = D3DXVECTOR3(-1, 1, 1);
    bubble.invalidate();
    bubble.setText("hello", 0); // 70 x 41, centre (65, 70.5)
    const std::vector<plat::null::DrawRecord> records = draw(bubble);
    for (const plat::null::DrawRecord& r : records) {
        if (r.texture != atlas->texture()) {
            EXPECT_EQ(r.world._11, -1.0f) << "the frame and its shadow are mirrored";
        }
    }
    const std::vector<test::DrawnText> lines = atlas->texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "hello");
    EXPECT_EQ(lines[0].left, 65 - 25.0f);
    EXPECT_EQ(lines[0].top, 70 + 5 + 10.0f);
}

TEST_F(OnScreenTextDrawTest, TheBonusPanelDrawsItsTwoLinesInsideIt) {
    BonusMessage panel("Bonus", "1,000", 0xFF00FF00);
    panel.basePosition = D3DXVECTOR3(-300, 100, 0);
    for (int i = 1; i <= 32; ++i)
        panel.tick(i / 64.0, 1 / 64.0); // in place after 0.5 s
    ASSERT_EQ(panel.position, D3DXVECTOR3(-300, 100, 0));

    const std::vector<plat::null::DrawRecord> records = draw(panel);
    ASSERT_EQ(placesOf(records, 0xFF00FF00).size(), 1u);
    EXPECT_EQ(records.front().vertices.at(0).diffuse, 0xFF00FF00u) << "the panel first";
    const std::vector<test::DrawnText> lines = atlas->texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Bonus");
    EXPECT_EQ(lines[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(lines[0].left, -298.0f);
    EXPECT_EQ(lines[0].top, 110.0f); // centred on the panel's y
    EXPECT_EQ(lines[1].text, "1,000");
    EXPECT_EQ(lines[1].colour, 0x80FFFFFFu);
    EXPECT_EQ(lines[1].right(), -300 + 32 - 20.0f);
    EXPECT_EQ(lines[1].top, 110.0f);
}

} // namespace
