// The frame statistics lines that the frame loop draws with the debug font, read
// back from the null device's back buffer: which lines each debugLevel bit shows,
// their texts, and nothing at all in release mode.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "engine/core/Qel.h"
#include "engine/media/QelGraphics.h"
#include "qelplat/input_backend.h"
#include "qelplat/media_backend.h"
#include "support/GlyphReader.h"
#include "support/QelRootFixture.h"

namespace {

// Starts a whole engine on the null platform, runs single frames and compares the text found at
// fixed rows of the back buffer. A test calls startWith() first, since the engine and the reader
// do not exist before it; row() then reads what the last frame drew.
class FrameStatisticsTest : public test::QelRootFixture {
protected:
    void startWith(const std::string& qelKeys) {
        writeConfig("[Qel]\r\n" + qelKeys);
        // Time passes only by sleeping, so a frame's wait is its whole length: the tests expect
        // 15ms under timerwait and a delta of 0.015.
        plat::null::setSleepAdvancesClocks(true);
        plat::null::resetInput();
        qel = start();
        // Needs the device and the font of the started engine, so it can only be made after
        // start().
        reader = std::make_unique<test::GlyphReader>(qel->graphics->dxDevice, *qel->fontGDI);
    }
    void TearDown() override {
        // The reader was built on the engine's device and font, so it goes before the engine does.
        reader.reset();
        delete qel;
        theQel = nullptr;
        plat::null::resetInput();
    }
    std::string withAccess(int debugLevel) const {
        return format("debugCode=%d\r\ndebugLevel=%d\r\n", Qel::debugAccessCode(), debugLevel);
    }
    std::string row(int y) const { return reader->read(0, y); }

    Qel* qel = nullptr;
    std::unique_ptr<test::GlyphReader> reader;
};

TEST_F(FrameStatisticsTest, EachDebugLevelBitShowsItsLines) {
    const std::regex frameLine(R"(frame: fps=[0-9]+\.[0-9]\(forced=[0-9]+\.[0-9]\), avg=[0-9]+\.[0-9]ms, )"
                               R"(accuracy=-?[0-9]+\.[0-9]ms, audio=[0-9]+\.[0-9]{2}%)");
    startWith(withAccess(0));
    for (int level : {1, 2, 3, 0}) {
        SCOPED_TRACE(level);
        // The level is set on the running engine, not through the configuration. Level 3 shows
        // both groups, and the closing 0 checks that lines shown before disappear again.
        qel->debugLevel = level;
        qel->frame(nullptr);
        const bool frameBit = (level & 1) != 0, timingBit = (level & 2) != 0;
        EXPECT_EQ(std::regex_match(row(0), frameLine), frameBit) << row(0);
        for (int y = 10; y <= 50; y += 10)
            EXPECT_EQ(row(y).empty(), !timingBit) << y << ": " << row(y);
    }
}

TEST_F(FrameStatisticsTest, TimingLinesReadAsTheFrameCountedThem) {
    startWith(withAccess(2));
    qel->frame(nullptr);
    qel->renderablesDrawn = 3; // counters are reset at the start of a frame: shown as 0
    qel->frame(nullptr);
    EXPECT_TRUE(std::regex_match(row(10), std::regex(R"(global clock: [0-9]+\.[0-9]{3} , delta 0\.015)")))
        << row(10);
    EXPECT_TRUE(std::regex_match(row(20), std::regex(R"(tick\( 0ms\), console\( 0ms\), render\( 0ms\), )"
                                                     R"(hud\( 0ms\), present\( 0ms\), timerwait\(15ms\), )"
                                                     R"(misc\( 0ms\))")))
        << row(20);
    EXPECT_EQ(row(30), "0/0 renderables, 0 vertices, 0 vbuffer writes, 0 update visuals, 0 invXforms, "
                       "0 collisions");
    EXPECT_EQ(row(40), "0 textures used (0Kpixels)"); // its trailing blank reads as nothing
    EXPECT_EQ(row(50), "mouse: 400.000000,300.000000,0.000000");
}

TEST_F(FrameStatisticsTest, ReleaseModeShowsNoStatistics) {
    startWith("debugCode=1\r\ndebugLevel=3\r\n");
    ASSERT_TRUE(qel->releaseMode);
    // Drops what start-up recorded, so that the list holds the draws of this one frame.
    plat::null::clearDrawRecords();
    qel->frame(nullptr);
    EXPECT_TRUE(plat::null::drawRecords().empty());
}

} // namespace
