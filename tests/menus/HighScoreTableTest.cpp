// The high-score screens: the ten rows drawn straight from the table ("..." for an
// empty name, the won text for wave 121, scores with the thousands separator), the
// latest place in the blinking colour, and the options page that clears the table
// only after YES.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine/media/QelGraphics.h"
#include "engine/media/Sound.h"
#include "game/menus/ContextHighScores.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/MenuButton.h"
#include "language/Language.h"
#include "menus/FrontEndFixture.h"

namespace {

// The glyphs a text draws: every character but the space.
size_t glyphCount(const std::string& text) { return text.size() - size_t(std::count(text.begin(), text.end(), ' ')); }

// Reads the table back from the draw records of the null device instead of from widgets. Tests
// fill gameSettings through setEntry, open the screen, and compare what drawnRows collects with
// the glyph counts worked out from the expected texts.
class HighScoreTableTest : public test::FrontEndFixture {
protected:
    struct Row {
        size_t glyphs = 0;
        std::map<DWORD, size_t> colours; // glyphs per colour
    };
    // The glyphs the screen's table draws, by the row they stand on.
    std::map<int, Row> drawnRows(Context& screen) {
        // The font needs its glyphs before rendering, and the records are cleared so that only
        // this one rendering is counted. Each record left after the filter counts as one glyph.
        giveGlyphs(medium.get());
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        screen.renderContents();
        qel->graphics->dxDevice->EndScene();
        std::map<int, Row> rows;
        for (const plat::null::DrawRecord& record : plat::null::drawRecords()) {
            const int y = int(std::lround(record.world._42));
            // Row n stands at 150 - 30 * n, so y 150 is row 0, y 90 is (150 - 90) / 30 = row 2 and
            // y -120 is row 9. A height between those steps belongs to no row.
            if (y > 150 || y < -120 || (150 - y) % 30 != 0 || record.vertices.empty())
                continue; // the buttons' captions
            Row& row = rows[(150 - y) / 30];
            ++row.glyphs;
            ++row.colours[record.vertices[0].diffuse];
        }
        return rows;
    }
    void setEntry(int place, const char* name, int32_t score, int32_t wave) {
        HighScoreEntry& entry = gameSettings->highScores[place];
        // Clearing the whole array first and copying at most one byte less than its size keeps the
        // name terminated, however long the argument is.
        std::memset(entry.name, 0, sizeof entry.name);
        std::strncpy(entry.name, name, sizeof entry.name - 1);
        entry.score = score;
        entry.waveReached = wave;
    }
};

TEST_F(HighScoreTableTest, RowsShowNamesWavesAndScoresWithTheLatestPlaceBlinking) {
    gameSettings->resetHighScores();
    setEntry(0, "Ace", 1234567, 121);
    setEntry(1, "", 100000, 7);
    profiles->latestHighScorePlace = 1;
    auto* screen = open(new ContextHighScores);
    for (int i = 0; i < 3; ++i)
        tickStack();
    // Nothing ticks between this read and the rendering below, so the colour read here is the one
    // the blinking row is drawn with.
    const UColor blink = screen->blinkColour;
    EXPECT_EQ(blink, ContextHighScores::blinkColourAt(screen->clock));

    const auto rows = drawnRows(*screen);
    ASSERT_EQ(rows.size(), 10u);
    const std::string won = qel->language->text(TEXT_HIGHSCOREWON);
    EXPECT_EQ(rows.at(0).glyphs, 3 + glyphCount(won) + glyphCount("1,234,567"));
    // The three dots, the single digit of wave 7 and the seven characters of "100,000" make 11
    // glyphs.
    EXPECT_EQ(rows.at(1).glyphs, glyphCount("...") + 1 + glyphCount("100,000"));
    // Row 9 after a reset: "...", wave 1, 10,000.
    EXPECT_EQ(rows.at(9).glyphs, 3 + 1 + glyphCount("10,000"));
    for (const auto& [place, row] : rows) {
        // A single colour per row means that name, wave and score blink together, not just one
        // column.
        ASSERT_EQ(row.colours.size(), 1u) << place;
        EXPECT_EQ(row.colours.begin()->first, DWORD(place == 1 ? blink : UColor(0xFFFFFFFF))) << place;
    }
}

TEST_F(HighScoreTableTest, WithoutALatestPlaceEveryRowIsWhite) {
    // A place of -1 matches no row, so nothing takes the blinking colour.
    profiles->latestHighScorePlace = -1;
    auto* screen = open(new ContextHighScores);
    tickStack();
    for (const auto& [place, row] : drawnRows(*screen))
        EXPECT_EQ(row.colours, (std::map<DWORD, size_t>{{0xFFFFFFFF, row.glyphs}})) << place;
}

// Wave 121 is the first value shown as the won text, while 120 is still printed as a number.
TEST_F(HighScoreTableTest, ColumnTextsOfARow) {
    EXPECT_EQ(ContextHighScores::nameText(""), "...");
    EXPECT_EQ(ContextHighScores::nameText("Zed"), "Zed");
    EXPECT_EQ(ContextHighScores::waveText(121), qel->language->text(TEXT_HIGHSCOREWON));
    EXPECT_EQ(ContextHighScores::waveText(120), "120");
    EXPECT_EQ(Global::formatNumber(100000), "100,000");
}

// The three samples fit a sine of 16 times the clock: it is 0 at 0, 1 at pi/32 and -1 at 3*pi/32.
// Red then runs 160, 192, 128 and blue 64, 128, 0, while green stays at 255.
TEST_F(HighScoreTableTest, BlinkSwingsBetweenItsTwoGreens) {
    constexpr double kPi = 3.14159265358979323846;
    EXPECT_EQ(ContextHighScores::blinkColourAt(0), 0xFFA0FF40u);
    EXPECT_EQ(ContextHighScores::blinkColourAt(kPi / 32), 0xFFC0FF80u);
    EXPECT_EQ(ContextHighScores::blinkColourAt(3 * kPi / 32), 0xFF80FF00u);
}

class HighScoreResetTest : public HighScoreTableTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HighScoreResetTest, ResetClearsTheTableOnlyAfterYes) {
    const bool yes = GetParam();
    // The score differs from the 100,000 that a reset puts in first place, so a cleared table and
    // an untouched one can be told apart.
    setEntry(0, "Ace", 5000000, 121);
    profiles->latestHighScorePlace = 0;
    auto* table = open(new ContextHighScores);
    tickStack();
    clickAt(table->optionsButton->position.x, table->optionsButton->position.y);
    tickStack();
    auto* options = dynamic_cast<ContextHighScoreOptions*>(top());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->front, settings.backdrop);

    clickAt(options->resetButton->position.x, options->resetButton->position.y);
    tickStack();
    auto* box = dynamic_cast<ContextMessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, qel->language->text(TEXT_CONFIRM));
    // The position is copied out before the click, so nothing is read from the box once it has
    // been answered.
    const D3DXVECTOR3 answer = (yes ? box->button1 : box->button2)->position;
    clickAt(answer.x, answer.y);
    for (int i = 0; i < 3; ++i)
        tickStack();
    // The box has to be gone and the options page on top again before the table is checked, in
    // both cases.
    ASSERT_EQ(top(), options);

    // After YES the first name is empty, the score is the default and the latest place is
    // forgotten; after NO all three keep the values set above. The beep is tied to YES as well.
    EXPECT_EQ(std::string(gameSettings->highScores[0].name).empty(), yes);
    EXPECT_EQ(gameSettings->highScores[0].score, yes ? 100000 : 5000000);
    EXPECT_EQ(profiles->latestHighScorePlace, yes ? -1 : 0);
    EXPECT_EQ(sound("messageBeep")->lastPlayTime > 0, yes);
}

INSTANTIATE_TEST_SUITE_P(Answers, HighScoreResetTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

} // namespace
