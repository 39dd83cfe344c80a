// Text lines: colour runs cut at the inline markup, word wrapping at blanks and "|"
// (markup taking no width, words wider than the line standing alone), the fatal
// markup error; and the message viewer that keeps, fades and draws the lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/media/QelGraphics.h"
#include "game/menus/MessageViewer.h"
#include "game/menus/TextLine.h"
#include "menus/ScreenFixture.h"

namespace {

// Opens an inline colour change and is followed by six hex digits in braces. The tests put it into
// a text with marked(), build a TextLine from that and read the result back as plain values
// through runsOf() and linesOf().
constexpr char kMark = 0x1E;

// Checks nothing, so the failure tests can also pass it broken or cut-off markup.
std::string marked(const char* colour) {
    return std::string(1, kMark) + colour;
}

// A colour of 1 stands for text without a colour of its own. Markup colours come back with full
// alpha, so {00FF00} reads as 0xFF00FF00, while {000001} leads back to 1.
struct ColourRun {
    std::string text;
    uint32_t colour;
    bool operator==(const ColourRun&) const = default;
};

std::vector<ColourRun> runsOf(const TextLine& line) {
    std::vector<ColourRun> runs;
    // The runs form a linked list that ends in null. A line without text has no first run and
    // gives an empty vector.
    for (const TextLineElement* run = line.firstRun(); run; run = TextLine::nextRun(run))
        runs.push_back({run->text, uint32_t(run->color)});
    return runs;
}

// The lines of a wrapped text, each as its runs joined by "/".
std::vector<std::string> linesOf(const TextLine& block) {
    std::vector<std::string> lines;
    // A wrapped block is itself a TextLine that holds one TextLine per line. An empty line still
    // adds an entry, an empty string, which keeps "a||b" apart from "a|b".
    for (const TextLine* line = block.firstLine(); line; line = TextLine::nextLine(line)) {
        std::string joined;
        for (const ColourRun& run : runsOf(*line))
            joined += (joined.empty() ? "" : "/") + run.text;
        lines.push_back(joined);
    }
    return lines;
}

class TextLineTest : public test::ScreenFixture {};

struct MarkupCase {
    const char* name;
    std::string text;
    std::vector<ColourRun> runs;
};

class TextLineMarkup : public TextLineTest, public ::testing::WithParamInterface<MarkupCase> {};

// The width counts only the characters left in the runs, so three single letters with two colour
// changes between them measure three characters. Markup with no text behind it makes no run, and
// of two markers in a row the last one counts.
TEST_P(TextLineMarkup, MarkupCutsTheLineIntoColourRuns) {
    const MarkupCase& c = GetParam();
    EXPECT_TRUE(TextLine::markupReads(c.text));
    const TextLine line(c.text, medium.get());
    EXPECT_EQ(runsOf(line), c.runs);
    int32_t width = 0;
    for (const ColourRun& run : c.runs)
        width += int32_t(run.text.size()) * kMediumWidth;
    EXPECT_EQ(line.width, width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineMarkup,
    ::testing::Values(MarkupCase{"Plain", "Hello", {{"Hello", 1}}}, MarkupCase{"Empty", "", {}},
                      MarkupCase{"Coloured", marked("{FF0000}") + "Red", {{"Red", 0xFFFF0000}}},
                      MarkupCase{"BackToNoColour",
                                 "A" + marked("{00FF00}") + "B" + marked("{000001}") + "C",
                                 {{"A", 1}, {"B", 0xFF00FF00}, {"C", 1}}},
                      MarkupCase{"OnlyMarkup", marked("{0000FF}"), {}},
                      MarkupCase{"TwoMarkersInARow",
                                 marked("{102030}") + marked("{405060}") + "x y",
                                 {{"x y", 0xFF405060}}}),
    [](const auto& info) { return std::string(info.param.name); });

using TextLineDeathTest = TextLineTest;

// GoogleTest runs suites whose names end in DeathTest before the others. The threadsafe style
// starts the test program afresh for each expected exit. markupReads() reports the same errors
// without ending the program, so a caller can check a text first. The braces are escaped because
// the expected message is a regular expression.
TEST_F(TextLineDeathTest, MarkupThatDoesNotReadIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FALSE(TextLine::markupReads(marked("{GGGGGG}") + "Hi"));
    EXPECT_FALSE(TextLine::markupReads("Hi" + marked("{FF")));
    EXPECT_EXIT(TextLine(marked("{GGGGGG}") + "Hi", medium.get()), ::testing::ExitedWithCode(255),
                "Couldn't extract markup from line '\\{GGGGGG\\}'");
    // Cut off by the end of the text: nothing past it is read.
    EXPECT_EXIT(TextLine("Hi" + marked("{FF"), medium.get()), ::testing::ExitedWithCode(255),
                "Couldn't extract markup from line '\\{FF'");
}

struct WrapCase {
    const char* name;
    std::string text;
    int32_t maxWidth;
    std::vector<std::string> lines;
    // The width of the widest line, which exceeds maxWidth when a single word does.
    int32_t width;
};

class TextLineWrap : public TextLineTest, public ::testing::WithParamInterface<WrapCase> {};

// A line may fill maxWidth exactly: "aaa bbb" is 70 wide and fits in 70. The blank at which a line
// breaks belongs to neither line, so it adds nothing to the width. An empty text gives no line at
// all, but a bar at the end opens an empty one.
TEST_P(TextLineWrap, LinesBreakAtBlanksAndBars) {
    const WrapCase& c = GetParam();
    const TextLine block(c.text, medium.get(), c.maxWidth);
    EXPECT_EQ(linesOf(block), c.lines);
    EXPECT_EQ(block.width, c.width);
}

// Every character is 10 units wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineWrap,
    ::testing::Values(WrapCase{"Empty", "", 100, {}, 0}, WrapCase{"Fits", "aaa bbb", 70, {"aaa bbb"}, 70},
                      WrapCase{"BarBreaksEvenWhenItFits", "aaa bbb|ccc", 70, {"aaa bbb", "ccc"}, 70},
                      WrapCase{"TwoBarsGiveAnEmptyLine", "a||b", 100, {"a", "", "b"}, 10},
                      WrapCase{"TrailingBar", "a|", 100, {"a", ""}, 10},
                      WrapCase{"BlankWhenTooWide", "aaa bbb ccc", 70, {"aaa bbb", "ccc"}, 70},
                      WrapCase{"EveryWordAlone", "aaa bbb ccc", 30, {"aaa", "bbb", "ccc"}, 30},
                      WrapCase{"LongWordStandsAlone", "a bbbbbbbb c", 30, {"a", "bbbbbbbb", "c"}, 80},
                      WrapCase{"LongFirstWord", "aaaaaaaa bb", 30, {"aaaaaaaa", "bb"}, 80},
                      WrapCase{"LongWordBeforeABar", "aaaaaaaa|b", 30, {"aaaaaaaa", "b"}, 80},
                      WrapCase{"MarkupTakesNoWidth",
                               marked("{FF0000}") + "red " + marked("{00FF00}") + "ok",
                               60,
                               {"red /ok"},
                               60},
                      WrapCase{
                          "ColourRunsWrap", "aa " + marked("{FF0000}") + "bb cc", 50, {"aa /bb", "cc"}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is 90 wide and breaks at its blank for a limit of 50. The second line then starts
// without a colour, although no markup ended the red.
TEST_F(TextLineTest, AColourDoesNotCarryIntoTheNextLine) {
    const TextLine block(marked("{FF0000}") + "red green", medium.get(), 50);
    ASSERT_EQ(block.count(), 2u);
    EXPECT_EQ(runsOf(*block.firstLine()), (std::vector<ColourRun>{{"red", 0xFFFF0000}}));
    EXPECT_EQ(runsOf(*TextLine::nextLine(block.firstLine())), (std::vector<ColourRun>{{"green", 1}}));
}

class MessageViewerTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Built after the base set-up because the viewer takes its font from there when it is
        // constructed.
        viewer = std::make_unique<MessageViewer>();
    }
    void TearDown() override {
        // Released before the base fixture takes down the font it points to.
        viewer.reset();
        ScreenFixture::TearDown();
    }
    // The viewer measures its fade on this clock and not by the step passed to tick(), which is
    // why the tests tick it with 0.
    void at(double clock) { qel->timer.clock = clock; }
    // Returns the records by value, so a test can keep one drawing and compare it with the next.
    std::vector<plat::null::DrawRecord> draw() {
        plat::null::clearDrawRecords();
        qel->graphics->dxDevice->BeginScene();
        viewer->render();
        qel->graphics->dxDevice->EndScene();
        return plat::null::drawRecords();
    }

    std::unique_ptr<MessageViewer> viewer;
};

TEST_F(MessageViewerTest, TakesItsDefaultsFromTheFieldAndTheMediumFont) {
    EXPECT_EQ(viewer->wrapWidth, 790);
    EXPECT_EQ(viewer->maxLines, 10u);
    EXPECT_EQ(viewer->font, medium.get());
    EXPECT_FLOAT_EQ(viewer->lineStep, -float(kMediumLine));
    EXPECT_EQ(viewer->alignFlags, 4u);
    // Changing the font must also renew the line step. It is negative because y grows upwards and
    // the lines run down.
    viewer->setFont(large.get());
    EXPECT_FLOAT_EQ(viewer->lineStep, -float(kLargeLine));
}

// Each short message is 20 wide and stays one line. With the three wrapped lines there are twelve,
// so the two oldest, m0 and m1, drop out. The limit counts lines, not messages.
TEST_F(MessageViewerTest, KeepsTheNewestLinesOfWrappedMessages) {
    viewer->wrapWidth = 30;
    for (int i = 0; i < 9; ++i)
        viewer->addMessage("m" + std::to_string(i));
    viewer->addMessage("aaa bbb ccc"); // three lines
    EXPECT_EQ(viewer->entries,
              (std::deque<std::string>{"m2", "m3", "m4", "m5", "m6", "m7", "m8", "aaa", "bbb", "ccc"}));
    viewer->addMessage("");
    EXPECT_EQ(viewer->entries.size(), 10u); // an empty message adds no line
    viewer->clear();
    EXPECT_TRUE(viewer->entries.empty());
}

TEST_F(MessageViewerTest, EveryMessageIsLogged) {
    // The percent sign has to reach the log unchanged, so the message must not be used as a format
    // string.
    viewer->addMessage("Player 50% joined");
    EXPECT_NE(logText().find("MessageViewer::addMessage(): > Player 50% joined"), std::string::npos);
}

struct FadeCase {
    double since; // seconds after the last message
    float factor;
};

// Reuses the viewer fixture, so each case starts with a new viewer and no earlier message.
class MessageViewerFade : public MessageViewerTest, public ::testing::WithParamInterface<FadeCase> {};

// The factor is the time left until fadeTime, held between 0 and 1: after 4.5 of 5 seconds it is
// 0.5, and after 3.9 the 1.1 left counts as 1. It changes only in tick(). A new message restarts
// the time and brings the older lines back with it.
TEST_P(MessageViewerFade, LinesFadeOverTheLastSecondBeforeTheFadeTime) {
    viewer->fadeTime = 5;
    at(100);
    viewer->addMessage("hello");
    at(100 + GetParam().since);
    viewer->tick(0, 0);
    EXPECT_NEAR(viewer->fadeFactor, GetParam().factor, 1e-4);
    viewer->addMessage("again");
    viewer->tick(0, 0);
    EXPECT_EQ(viewer->fadeFactor, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Times, MessageViewerFade,
                         ::testing::Values(FadeCase{0, 1}, FadeCase{3.9, 1}, FadeCase{4.5, 0.5f},
                                           FadeCase{5, 0}, FadeCase{60, 0}),
                         [](const auto& info) {
                             // Tenths of a second keep the dot out of the test name: 3.9 becomes
                             // After39Tenths.
                             return "After" + std::to_string(std::lround(info.param.since * 10)) + "Tenths";
                         });

TEST_F(MessageViewerTest, WithoutAFadeTimeLinesStay) {
    at(10);
    viewer->addMessage("x");
    at(10000);
    viewer->tick(0, 0);
    EXPECT_EQ(viewer->fadeFactor, 1.0f);
}

// _42 is the vertical translation of a drawn quad. Each line has one glyph, so the records match
// the lines from oldest to newest. Anchored at the bottom, the newest line stands at the position
// and the oldest two steps of 20 above it. Without the anchor the oldest takes the position
// itself, 40 lower than before.
TEST_F(MessageViewerTest, BottomAnchoredLinesStackUpwardsFromThePosition) {
    giveGlyphs(medium.get());
    viewer->alignFlags = 0;
    viewer->position = D3DXVECTOR3(0, -100, 0);
    viewer->bBottomAnchored = true;
    for (const char* line : {"a", "b", "c"})
        viewer->addMessage(line);
    viewer->tick(0, 0);
    const auto records = draw();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[0].world._42 - records[2].world._42, 40.0f); // oldest 40 above newest
    EXPECT_FLOAT_EQ(records[1].world._42 - records[2].world._42, 20.0f);

    viewer->bBottomAnchored = false;
    const auto topDown = draw();
    ASSERT_EQ(topDown.size(), 3u);
    EXPECT_FLOAT_EQ(topDown[0].world._42 - records[0].world._42, -40.0f); // the first line at the position
}

// Half a second before the fade time both alphas drop from 0xFF to 0x7F. Dimming works on the
// colour channels alone: the older line's FF, 80, FF become 7F, 40, 7F, while the newest keeps its
// colour.
TEST_F(MessageViewerTest, OlderLinesAreDimmedAndAllFadeTogether) {
    giveGlyphs(medium.get());
    viewer->color = 0xFFFF80FF;
    viewer->bDimOlder = true;
    viewer->fadeTime = 5;
    at(0);
    viewer->addMessage("a");
    viewer->addMessage("b");
    at(4.5);
    viewer->tick(0, 0);
    const auto records = draw();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].vertices[0].diffuse, 0x7F7F407Fu);
    EXPECT_EQ(records[1].vertices[0].diffuse, 0x7FFF80FFu);
}

TEST_F(MessageViewerTest, HiddenOrFadedViewersDrawNothing) {
    giveGlyphs(medium.get());
    viewer->addMessage("a");
    EXPECT_TRUE(draw().empty()); // not ticked yet: the fade factor starts at 0
    viewer->tick(0, 0);
    EXPECT_EQ(draw().size(), 1u);
    // Hidden only after a draw has succeeded, so the flag is the one thing that can stop this
    // render.
    viewer->bHidden = true;
    EXPECT_TRUE(draw().empty());
}

} // namespace
