// The on-screen texts: the letter timeline of a centred message (pop-up, hold,
// fade-out, death), the uncentred label form, the speech bubble's duration, line
// cutting, wrapping and size, and the bonus panel's slide.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ResourceManager.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "game/menus/FramedPanel.h"
#include "game/menus/TextLabel.h"
#include "game/objects/BonusMessage.h"
#include "game/objects/SpeechBubble.h"
#include "game/objects/TextMessage.h"
#include "support/ScreenStackFixture.h"

namespace {

// A font whose letters are 8 x 10 (advance 8), spaces 4, lines 12 high.
class TextsTest : public test::ScreenStackFixture {
protected:
    void SetUp() override {
        ScreenStackFixture::SetUp();
        glyph = new Quad;
        glyph->width = 8;
        glyph->height = 10;
        font = new FontQuad;
        for (uint16_t c = 'A'; c <= 'Z'; ++c) font->symbolData[c].pQuad = glyph;
        for (uint16_t c = 'a'; c <= 'z'; ++c) font->symbolData[c].pQuad = glyph;
        font->lineHeight = 12;
        font->capHeight = 10;
        settings.fontSmall = font;
        bubbleFrames = makeTexture(2);
        qel->resourceManager->addResource("gui-game-speechBubble", bubbleFrames);
        hudFrame = makeTexture(1);
        qel->resourceManager->addResource("hud:4", hudFrame->skins[0]);
    }
    void TearDown() override {
        delete root;
        delete font;
        delete glyph;
        delete bubbleFrames;
        delete hudFrame;
        ScreenStackFixture::TearDown();
    }
    // Frames of the texts held by `root`; a text that marks itself dead stays here to
    // be looked at (a parent's walk would destroy it).
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            time += kFrame;
            for (BasicLink* l = root->firstChild; l; l = l->next) static_cast<QelBase*>(l)->tick(time, kFrame);
        }
    }

    QelBase* root = new QelBase;
    Quad* glyph = nullptr;
    FontQuad* font = nullptr;
    Texture* bubbleFrames = nullptr;
    Texture* hudFrame = nullptr;
    double time = 0;
};

struct LetterCase {
    double t, delay, duration;
    float scale;
    int alpha; // after the growth
};

TEST(TextMessageLetterTest, GrowsWithOvershootThenFadesAtTheEnd) {
    const LetterCase cases[] = {
        {0.1, 0.25, 2, 0, 255},                 // before its delay: nothing
        {0.25, 0.25, 2, 0, 255},                // growth starts
        {0.25 + 0.25 * 2 / 3, 0.25, 2, 1.414f, 255}, // s = 2/3: the overshoot
        {0.5, 0.25, 2, 1, 255},                 // full size a quarter second later
        {2.0, 0.25, 2, 1, 255},                 // the fade starts 0.25 s before its end
        {2.125, 0.25, 2, 1, 191},               // u = 0.5: 255 x 0.75
        {2.25, 0.25, 2, 1, 0},
    };
    for (const LetterCase& c : cases) {
        EXPECT_NEAR(TextMessageLetter::scaleAt(c.t, c.delay), c.scale, 2e-3f) << c.t;
        if (c.t >= c.delay + 0.25) {
            EXPECT_EQ(TextMessageLetter::alphaAt(c.t, c.delay, c.duration), c.alpha) << c.t;
        }
    }
}

TEST_F(TextsTest, CentredMessageWritesOneLetterAQuarterSecondApartAndDiesWithTheLast) {
    auto* message = new TextMessage(font, 0, 100, 0, true);
    root->append(message);
    message->show("ABCD", 2);
    ASSERT_EQ(message->count(), 4u);

    std::vector<double> delays;
    std::vector<float> xs;
    for (BasicLink* l = message->firstChild; l; l = l->next) {
        delays.push_back(static_cast<TextMessageLetter*>(l)->delay);
        xs.push_back(static_cast<TextMessageLetter*>(l)->basePosition.x);
    }
    EXPECT_EQ(delays, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    // Width 32 centred on 0: the letters' centres at -12, -4, 4, 12.
    EXPECT_EQ(xs, (std::vector<float>{-12, -4, 4, 12}));

    tick(32); // 0.5 s: the first two have grown, the third just starts
    auto* first = static_cast<TextMessageLetter*>(message->firstChild);
    auto* third = static_cast<TextMessageLetter*>(first->next->next);
    EXPECT_EQ(first->scale.x, 1);
    EXPECT_EQ(first->position, D3DXVECTOR3(-16, 110, 0));
    EXPECT_EQ(third->scale.x, 0);

    tick(96); // 2.0 s: the first letter's last frame
    EXPECT_EQ(message->count(), 4u);
    tick(1);
    EXPECT_EQ(message->count(), 3u);
    tick(47); // 2.734 s
    EXPECT_EQ(message->count(), 1u);
    EXPECT_FALSE(message->bDead);
    tick(1);
    EXPECT_EQ(message->count(), 0u);
    EXPECT_TRUE(message->bDead);
}

TEST_F(TextsTest, EmptyTextClearsAndAnUncentredMessageIsOneFadingLabel) {
    auto* message = new TextMessage(font, 10, 20, 0, false);
    root->append(message);
    message->show("Hello", 2);
    ASSERT_EQ(message->count(), 1u);
    auto* label = dynamic_cast<TextLabel*>(message->firstChild);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Hello");
    EXPECT_EQ(label->alignFlags, 0x24u);
    EXPECT_FALSE(label->bDropShadow);
    EXPECT_EQ(label->lifetime, 3);
    EXPECT_EQ(label->fadeInTime, 1);
    EXPECT_EQ(label->fadeOutTime, 1);

    message->bDieWhenEmpty = false;
    message->show("", 2);
    EXPECT_EQ(message->count(), 0u);
    tick();
    EXPECT_FALSE(message->bDead);
    message->bDieWhenEmpty = true;
    tick();
    EXPECT_TRUE(message->bDead);
}

TEST_F(TextsTest, BubbleDurationLinesAndSize) {
    SpeechBubble bubble(0);
    EXPECT_EQ(bubble.timeLeft, 0);
    const struct {
        std::string text;
        double duration;
        double shown;
    } durations[] = {{"abcdefghij", 0, 2.5}, {std::string(40, 'a'), 0, 4.0}, {"abc", 7, 7}};
    for (const auto& d : durations) {
        bubble.setText(d.text, d.duration);
        EXPECT_DOUBLE_EQ(bubble.timeLeft, d.shown) << d.text;
    }

    bubble.setText("one|two", 0);
    EXPECT_EQ(bubble.lines, (std::vector<std::string>{"one", "two "}));

    // A word wider than a third of the view (266) keeps a line of its own.
    const std::string wide(40, 'w'); // 320
    bubble.setText(wide + " ab", 0);
    EXPECT_EQ(bubble.lines, (std::vector<std::string>{wide, "ab"}));

    // Words of 8 letters (64) and spaces (4): four to a line (268 would not fit).
    bubble.setText("aaaaaaaa bbbbbbbb cccccccc dddddddd eeeeeeee", 0);
    EXPECT_EQ(bubble.lines, (std::vector<std::string>{"aaaaaaaa bbbbbbbb cccccccc", "dddddddd eeeeeeee"}));
    EXPECT_EQ(bubble.panel->width, 200 + 20);
    EXPECT_EQ(bubble.panel->height, 2 * 13 + 20);

    bubble.setText("hi", 0);
    EXPECT_EQ(bubble.panel->width, 40);
    EXPECT_EQ(bubble.panel->height, 40);
    EXPECT_EQ(bubble.panel->origin, D3DXVECTOR3(-20, -20, 0)) << "anchored at its bottom-left corner";

    // An empty text hides the bubble and keeps its lines.
    bubble.setText("", 5);
    EXPECT_EQ(bubble.timeLeft, 0);
    EXPECT_EQ(bubble.lines, (std::vector<std::string>{"hi"}));
}

TEST_F(TextsTest, BubbleDiesWhenShownUnlessItsOwnerKeepsIt) {
    auto* kept = new SpeechBubble(1);
    auto* dying = new SpeechBubble(0);
    kept->bDieWhenDone = false;
    root->append(kept);
    root->append(dying);
    kept->setText("kept", 0.5);
    dying->setText("gone", 0.5);
    tick(31);
    EXPECT_FALSE(dying->bDead);
    tick(1);
    EXPECT_TRUE(dying->bDead);
    EXPECT_FALSE(kept->bDead);
    EXPECT_LE(kept->timeLeft, 0);
}

TEST_F(TextsTest, BonusPanelSlidesInFromOneWidthLeftOverHalfASecond) {
    EXPECT_FLOAT_EQ(BonusMessage::slideOffset(0, 100), -100);
    EXPECT_FLOAT_EQ(BonusMessage::slideOffset(0.25, 100), -25);
    EXPECT_FLOAT_EQ(BonusMessage::slideOffset(0.5, 100), 0);
    EXPECT_FLOAT_EQ(BonusMessage::slideOffset(2, 100), 0);

    auto* panel = new BonusMessage("Bonus", "1,000", 0xFF00FF00);
    root->append(panel);
    EXPECT_EQ(panel->color.argb, 0xFF00FF00u);
    panel->basePosition = D3DXVECTOR3(-300, 100, 0);
    tick(16); // 0.25 s of a 32-wide panel
    EXPECT_EQ(panel->position, D3DXVECTOR3(-308, 100, 0));
    tick(16);
    EXPECT_EQ(panel->position, D3DXVECTOR3(-300, 100, 0));
}

} // namespace
