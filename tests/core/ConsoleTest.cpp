// The console in a full engine root on the null backends: the Left Shift + grave
// toggle, line editing from the keyboard, the commands and who may run the
// dangerous ones, the history bound, scrolling, the lines drawn and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Qel.h"
#include "engine/core/TimeKeeper.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "support/GlyphReader.h"
#include "support/QelRootFixture.h"

namespace {

// Where a draw of the debug font put its text: the top-left pixel of its first
// glyph cell, and how many glyphs it drew.
struct DrawnText {
    int x, y;
    int glyphs;
};

DrawnText drawnText(const plat::null::DrawRecord& draw, int width, int height) {
    // D3DX multiplies row vectors from the left, so world comes first and projection last.
    const D3DXMATRIX transform = D3DXMATRIX(draw.world) * D3DXMATRIX(draw.view) * D3DXMATRIX(draw.projection);
    // Starts far beyond the screen so that the first vertex replaces it.
    float left = 1e9f, top = 1e9f;
    for (const plat::null::DrawnVertex& vertex : draw.vertices) {
        D3DXVECTOR3 clip;
        const D3DXVECTOR3 position(vertex.x, vertex.y, vertex.z);
        D3DXVec3TransformCoord(&clip, &position, &transform);
        // Pixel centres lie on whole screen coordinates: a cell's edge is half a pixel
        // before its first pixel.
        left = std::min(left, (clip.x + 1.0f) / 2.0f * float(width) + 0.5f);
        // Clip y points up and pixel rows count down, hence the flip. The top row's edge lies at
        // -0.5, and adding 0.5 gives row 0.
        top = std::min(top, (1.0f - clip.y) / 2.0f * float(height) + 0.5f);
    }
    // Rounding absorbs the float error of the matrices. A glyph is two triangles, so four
    // primitives are two glyphs; blanks draw none.
    return {int(std::lround(left)), int(std::lround(top)), int(draw.primitiveCount / 2)};
}

class ConsoleTest : public test::QelRootFixture {
protected:
    // The root with or without the debug access code in its configuration; two
    // frames so that the keyboard is acquired.
    void startWith(bool debugAccess) {
        // The configuration has to be written before start() creates the root.
        if (debugAccess)
            writeConfig(format("[Qel]\r\ndebugCode=%d\r\n", Qel::debugAccessCode()));
        plat::null::setSleepAdvancesClocks(true);
        // Keys still held from an earlier test would otherwise count as input here.
        plat::null::resetInput();
        plat::null::setRasterizer(false); // the draw records say where text went
        qel = start();
        console = qel->console;
        ASSERT_NE(console, nullptr);
        qel->frame(nullptr);
        qel->frame(nullptr);
    }
    void TearDown() override {
        delete qel;
        // The global would otherwise still point at the deleted root.
        theQel = nullptr;
        plat::null::resetInput();
    }

    // The null device's records are dropped first: hundreds of frames would pile them up.
    void frame() {
        plat::null::clearDeviceCalls();
        plat::null::clearDrawRecords();
        qel->frame(nullptr);
    }
    // A key goes down for one frame and comes up in the next.
    void press(int dik) {
        // The frame with the key up is what makes the next press a fresh one; without it the
        // second l of "hello" would look like a key still held.
        plat::null::setKey(dik, true);
        frame();
        plat::null::setKey(dik, false);
        frame();
    }
    void toggle() {
        // Left Shift goes down before the frame that sees grave, so both are down together. The
        // last frame lets Shift come up before anything is typed.
        plat::null::setKey(DIK_LSHIFT, true);
        press(DIK_GRAVE);
        plat::null::setKey(DIK_LSHIFT, false);
        frame();
    }
    // Lower-case letters, digits, blank, point and minus, one key per frame pair.
    void type(const std::string& text) {
        // Key codes follow the keyboard's rows and not the alphabet, so letters need a table. The
        // codes for 1 to 9 are consecutive, but 0 comes after 9 and has its own branch.
        static const int kLetters[26] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                         DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                         DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
        for (char c : text) {
            if (c >= 'a' && c <= 'z')
                press(kLetters[c - 'a']);
            else if (c == '0')
                press(DIK_0);
            else if (c >= '1' && c <= '9')
                press(DIK_1 + (c - '1'));
            else if (c == ' ')
                press(DIK_SPACE);
            else if (c == '.')
                press(DIK_PERIOD);
            else if (c == '-')
                press(DIK_MINUS);
            else
                ADD_FAILURE() << "no key for " << c;
        }
    }
    // The texts the console drew when rendered now, in drawing order.
    std::vector<DrawnText> rendered() {
        // Dropping older records leaves just the draws of this one render() call. It runs outside
        // a frame, so nothing else draws and the clock stays as the test set it.
        plat::null::clearDrawRecords();
        console->render();
        std::vector<DrawnText> out;
        for (const plat::null::DrawRecord& draw : plat::null::drawRecords())
            out.push_back(drawnText(draw, qel->graphics->screenWidth, qel->graphics->screenHeight));
        return out;
    }
    void printLines(int count) {
        // Line i reads "ni", so a line's text gives its index until the history bound drops lines
        // from the front.
        for (int i = 0; i < count; ++i)
            console->print("n%d", i);
    }

    Qel* qel = nullptr;
    // Taken from the root; TearDown deletes only the root.
    Console* console = nullptr;
};

TEST_F(ConsoleTest, LeftShiftAndAFreshGravePressToggleIt) {
    startWith(false);
    EXPECT_FALSE(console->visible);
    press(DIK_GRAVE);
    EXPECT_FALSE(console->visible) << "grave alone";

    // Set by hand instead of through press(), because both keys have to stay down over several
    // frames.
    plat::null::setKey(DIK_LSHIFT, true);
    plat::null::setKey(DIK_GRAVE, true);
    frame();
    EXPECT_TRUE(console->visible);
    EXPECT_EQ(console->inputLine, "") << "the toggle frame types nothing";
    frame();
    frame();
    EXPECT_TRUE(console->visible) << "holding both keys flips once";
    plat::null::setKey(DIK_GRAVE, false);
    plat::null::setKey(DIK_LSHIFT, false);
    frame();

    // The same key that did nothing on the hidden console now types a character, since the console
    // is open.
    press(DIK_GRAVE);
    EXPECT_TRUE(console->visible);
    EXPECT_EQ(console->inputLine, "`") << "grave without Left Shift types itself";

    toggle();
    EXPECT_FALSE(console->visible);
}

TEST_F(ConsoleTest, TypedLineIsEditedAndRunOnEnterWithoutEcho) {
    startWith(false);
    toggle();
    press(DIK_BACK);
    EXPECT_EQ(console->inputLine, "") << "backspace on an empty line";
    press(DIK_RETURN);
    EXPECT_TRUE(console->lines.empty()) << "enter on an empty line runs and prints nothing";

    type("debug 3");
    EXPECT_EQ(console->inputLine, "debug 3");
    // Removes only the 3, so the line run below is "debug 2" and the level shows which text was
    // executed.
    press(DIK_BACK);
    type("2");
    EXPECT_EQ(console->inputLine, "debug 2");
    press(DIK_RETURN);
    EXPECT_EQ(qel->debugLevel, 2);
    EXPECT_EQ(console->inputLine, "");
    EXPECT_TRUE(console->lines.empty()) << "the command is not echoed";

    type("hello");
    press(DIK_RETURN);
    ASSERT_EQ(console->lines.size(), 1u);
    EXPECT_EQ(console->lines.back(), "Unknown command: hello");
}

TEST_F(ConsoleTest, CommandsSetTheirValues) {
    startWith(true);
    struct Case {
        const char* line;
        const char* printed; // the line printed, or null
        int32_t debugLevel;
        bool fontCache;
        bool releaseMode;
    };
    // A number may follow the word directly, and text after it is ignored. Without a number, or
    // with one too big for 32 bits, the line is unknown and the value stays. "error now" and
    // "crash!" must not match the fatal commands, or the test process would end here. The line of
    // percent signs must come back unformatted.
    const Case cases[] = {
        {"debug3", nullptr, 3, true, false},
        {"debug 3 please", nullptr, 3, true, false},
        {"debug -1", nullptr, -1, true, false},
        {"debug", "Unknown command: debug", 0, true, false},
        {"debugx", "Unknown command: debugx", 0, true, false},
        {"debug 99999999999", "Unknown command: debug 99999999999", 0, true, false},
        {"fontcache 0", nullptr, 0, false, false},
        {"fontcache 2", nullptr, 0, true, false},
        {"rel 1", nullptr, 0, true, true},
        {"rel 0", nullptr, 0, true, false},
        {"error now", "Unknown command: error now", 0, true, false},
        {"crash!", "Unknown command: crash!", 0, true, false},
        {"%s%n%x", "Unknown command: %s%n%x", 0, true, false},
        {"", nullptr, 0, true, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same values, which are also what its row expects for the
        // settings its command leaves alone.
        qel->debugLevel = 0;
        qel->graphics->bEnableFontCache = true;
        qel->releaseMode = false;
        const size_t before = console->lines.size();
        console->executeCommand(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(qel->debugLevel, c.debugLevel);
        EXPECT_EQ(qel->graphics->bEnableFontCache, c.fontCache);
        EXPECT_EQ(qel->releaseMode, c.releaseMode);
        if (c.printed) {
            // Checked first, so that back() is the line this command printed and not an older one.
            ASSERT_EQ(console->lines.size(), before + 1);
            EXPECT_EQ(console->lines.back(), c.printed);
        } else {
            EXPECT_EQ(console->lines.size(), before);
        }
    }
}

TEST_F(ConsoleTest, WithoutTheAccessCodeNoCommandEndsTheProgramOrLiftsReleaseMode) {
    startWith(false);
    // The rest means nothing unless the root starts in release mode when the access code is
    // absent.
    ASSERT_TRUE(qel->releaseMode);
    // A refused command answers just like a mistyped one. All three run in the test process
    // itself, so an "error" or "crash" that was obeyed would end it.
    for (const char* line : {"error", "crash", "rel 0"}) {
        console->executeCommand(line);
        EXPECT_EQ(console->lines.back(), std::string("Unknown command: ") + line);
    }
    EXPECT_TRUE(qel->releaseMode);
    const size_t before = console->lines.size();
    console->executeCommand("rel 1"); // turning it on is harmless
    console->executeCommand("debug 1");
    // No new line means that both commands were accepted.
    EXPECT_EQ(console->lines.size(), before);
    EXPECT_EQ(qel->debugLevel, 1);
}

TEST_F(ConsoleTest, FatalCommandsEndTheProgramWithTheirMessage) {
    startWith(true);
    // The command runs in a child process, so this console is still usable for the second one. The
    // expected text is a regular expression, hence the escaped dots and brackets.
    EXPECT_EXIT(console->executeCommand("error"), ::testing::ExitedWithCode(255),
                "Error: Error requested\\.\n Function: Console::executeCommand\\(\\)");
    EXPECT_EXIT(console->executeCommand("crash"), ::testing::ExitedWithCode(255),
                "Error: Crash requested\\.\n Function: Console::executeCommand\\(\\)");
}

TEST_F(ConsoleTest, FpsSetsSecondsPerFrameWithinTheConfiguredRange) {
    startWith(false);
    struct Case {
        const char* line;
        double frameDuration;
    };
    // The argument is a duration in seconds, not a rate: 0.02 means 50 frames a second. Values are
    // held between 0.001 and 1.0, so 0 and -1 give 0.001 and 5 gives 1.0. A nan gives 0.015. The
    // 0.03 row must stay last, because the frames timed below use it.
    const Case cases[] = {{"fps 0.02", 0.02}, {"fps 0", 0.001},   {"fps -1", 0.001},
                          {"fps 5", 1.0},     {"fps nan", 0.015}, {"fps 0.03", 0.03}};
    for (const Case& c : cases) {
        // None of the rows expects 0.5, so a command that changed nothing would be noticed.
        qel->timer.frameDuration = 0.5;
        console->executeCommand(c.line);
        EXPECT_EQ(qel->timer.frameDuration, c.frameDuration) << c.line;
        // The command also restarts the timer at the present time with both clocks equal, so no
        // time gathered under the old duration is left over.
        EXPECT_EQ(qel->timer.clock, qel->timeKeeper->getTime()) << c.line;
        EXPECT_EQ(qel->timer.prevClock, qel->timer.clock) << c.line;
    }
    // From the next wait on, every frame lasts 30 ms.
    for (int i = 0; i < 3; ++i) {
        const double clock = qel->getGlobalClock();
        frame();
        EXPECT_NEAR(qel->getGlobalClock() - clock, 0.03, 1e-9);
    }
    console->executeCommand("fps");
    EXPECT_EQ(console->lines.back(), "Unknown command: fps");
}

TEST_F(ConsoleTest, TheNewest41LinesShowAboveTheInputLine) {
    startWith(false);
    // Line i is i + 1 characters long, so its glyph count tells which line was drawn.
    for (int i = 0; i < 100; ++i)
        console->print("%s", std::string(size_t(i) + 1, '#').c_str());
    EXPECT_TRUE(rendered().empty()) << "hidden";
    console->visible = true;
    // At clock 0 the cursor is in its visible phase, which the glyph count of the input line
    // depends on.
    qel->timer.clock = 0;
    const std::vector<DrawnText> texts = rendered();
    // 41 lines of history and the input line, which is drawn first.
    ASSERT_EQ(texts.size(), 42u);
    const int bottom = qel->graphics->screenHeight - 12;
    EXPECT_EQ(texts[0].x, 0);
    EXPECT_EQ(texts[0].y, bottom);
    EXPECT_EQ(texts[0].glyphs, 2) << "\"> _\": the prompt and the cursor";
    for (int k = 1; k <= 41; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(texts[size_t(k)].x, 8);
        EXPECT_EQ(texts[size_t(k)].y, bottom - 10 * k);
        EXPECT_EQ(texts[size_t(k)].glyphs, 101 - k) << "line " << 100 - k;
    }
}

TEST_F(ConsoleTest, TheFrameDrawsItInWhiteAtTheBottomOfTheScreen) {
    startWith(false);
    // startWith() turned the rasterizer off, but this test reads the text back from pixels.
    plat::null::setRasterizer(true);
    test::GlyphReader reader(qel->graphics->dxDevice, *qel->fontGDI);
    console->print("%s", "alpha");
    console->print("%s", "beta 2");
    toggle();
    type("fps");
    const int bottom = qel->graphics->screenHeight - 12;
    qel->timer.clock = 0; // the cursor shows in the next frame
    qel->timer.prevClock = 0;
    reader.clear(); // release mode does not clear the back buffer between frames
    frame();
    EXPECT_EQ(reader.read(0, bottom), "> fps_");
    EXPECT_EQ(reader.read(8, bottom - 10), "beta 2");
    EXPECT_EQ(reader.read(8, bottom - 20), "alpha");
    // Only two lines were printed. The console's start message goes to the log and not to its
    // lines, so the third row is blank.
    EXPECT_EQ(reader.read(8, bottom - 30), "");
}

TEST_F(ConsoleTest, CursorBlinksEveryEighthOfASecond) {
    startWith(false);
    console->visible = true;
    console->inputLine = "ab";
    const struct {
        double clock;
        int glyphs;
    } cases[] = {{0.0, 4}, {0.124, 4}, {0.125, 3}, {0.25, 4}, {1.375, 3}};
    for (const auto& c : cases) {
        qel->timer.clock = c.clock;
        const std::vector<DrawnText> texts = rendered();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].glyphs, c.glyphs) << c.clock;
    }
}

TEST_F(ConsoleTest, PageUpScrollsBackAFrameALineAndStopsAtTheFirst) {
    startWith(false);
    printLines(100);
    toggle();
    // The view stands on the newest line, the last index of 100 lines.
    ASSERT_EQ(console->viewIndex, 99);
    // Held down from here on: unlike the toggle, scrolling repeats in each frame.
    plat::null::setKey(DIK_PRIOR, true);
    frame();
    EXPECT_EQ(console->viewIndex, 98);
    plat::null::setKey(DIK_NEXT, true); // Page Up wins while both are held
    frame();
    EXPECT_EQ(console->viewIndex, 97);
    plat::null::setKey(DIK_NEXT, false);
    for (int i = 0; i < 100; ++i)
        frame(); // 97 lines to go, then three frames at the top
    EXPECT_EQ(console->viewIndex, 0);
    // Lines are drawn from the view index upwards, and above index 0 there are none.
    EXPECT_EQ(rendered().size(), 2u) << "the input line and the first line";

    console->print("%s", "new");
    EXPECT_EQ(console->viewIndex, 0) << "a new line does not move a scrolled view";
    plat::null::setKey(DIK_PRIOR, false);
    plat::null::setKey(DIK_NEXT, true);
    // 100 steps lead from index 0 to the new last line, index 100; the other three frames must not
    // go past it.
    for (int i = 0; i < 103; ++i)
        frame();
    EXPECT_EQ(console->viewIndex, 100);
    plat::null::setKey(DIK_NEXT, false);
    console->print("%s", "newer");
    EXPECT_EQ(console->viewIndex, 101) << "at the end the view follows";
}

TEST_F(ConsoleTest, HistoryKeepsTheNewestLinesOnly) {
    startWith(false);
    // With a limit of 1000 the first 500 lines are dropped, so n500 becomes index 0 and the view
    // ends on 999.
    printLines(1500);
    ASSERT_EQ(console->lines.size(), Console::kHistoryLimit);
    EXPECT_EQ(console->lines.front(), "n500");
    EXPECT_EQ(console->lines.back(), "n1499");
    EXPECT_EQ(console->viewIndex, 999);

    console->viewIndex = 10;
    // A copy, since the next print shifts the lines. Index 10 holds n510, and when n500 is dropped
    // it moves to index 9, so the view index has to go down by one with it.
    const std::string shown = console->lines[10];
    console->print("%s", "more");
    EXPECT_EQ(console->lines.size(), Console::kHistoryLimit);
    EXPECT_EQ(console->lines[size_t(console->viewIndex)], shown) << "a scrolled view keeps its line";
}

TEST_F(ConsoleTest, PrintedLinesAreLoggedInTheirOwnForm) {
    startWith(false);
    console->print("score %d", 5);
    // printText() takes its text as it is, while print() treats the first argument as a format;
    // the percent signs have to survive both on screen and in the log.
    console->printText("100% %s, not a format");
    EXPECT_EQ(console->lines.back(), "100% %s, not a format");
    const std::string log = logText();
    // Printed lines get a tab and "> " in front in the log, which sets them apart from the
    // engine's own messages such as this one.
    EXPECT_NE(log.find("Console::Console(): Starting console...\r\n"), std::string::npos);
    EXPECT_NE(log.find("\t> score 5\r\n"), std::string::npos);
    EXPECT_NE(log.find("\t> 100% %s, not a format\r\n"), std::string::npos);
}

} // namespace
