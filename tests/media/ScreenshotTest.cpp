// Screenshots of the back buffer on the null device: the format chosen by the
// name, the TGA's alpha pass (the scene's drawing in that pass is stood in for by
// the device spy, which paints coverage into the back buffer before the pass's
// scene ends), an unreadable back buffer, the crash screenshot of the fatal path
// and the F9 shot of the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/MemoryImageFile.h"
#include "media/GraphicsFixture.h"
#include "qelplat/dinput.h"
#include "qelplat/input_backend.h"
#include "support/FileText.h"
#include "support/QelRootFixture.h"

namespace {

enum class Format { None, TGA, BMP, JPG };

// The format of the file's bytes; None when it is missing or unknown.
Format formatOf(const std::string& bytes) {
    // The casts matter where char is signed: a raw byte 0xFF would read as -1 and never equal
    // 0xFF.
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8 &&
        uint8_t(bytes[2]) == 0xFF)
        return Format::JPG;
    // Byte 28 is the low byte of the bits-per-pixel field, 14 bytes of file header plus 14 into
    // the info header. Only 24-bit bitmaps count, so a 32-bit one comes out as None.
    if (bytes.size() >= 30 && bytes[0] == 'B' && bytes[1] == 'M' && bytes[28] == 24)
        return Format::BMP;
    // TGA has no signature at its start, so it is tried last and recognised by two header fields:
    // image type 2 (uncompressed true colour) and 32 bits per pixel. The 18 bytes are the length
    // of its header.
    if (bytes.size() >= 18 && bytes[2] == 2 && bytes[16] == 32)
        return Format::TGA;
    return Format::None;
}

// Picks the decoder from the bytes and not from the file name. A failure, unknown bytes included,
// is recorded with EXPECT and the image is still returned, so check its size before reading
// pixels.
imagecodec::DecodedImage decode(const std::string& bytes) {
    imagecodec::DecodedImage image;
    imagecodec::DecodeFailure failure;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    bool ok = false;
    switch (formatOf(bytes)) {
    case Format::TGA:
        ok = imagecodec::decodeTGA(data, bytes.size(), image, failure);
        break;
    case Format::BMP:
        ok = imagecodec::decodeBMP(data, bytes.size(), image, failure);
        break;
    case Format::JPG:
        ok = imagecodec::decodeJPG(data, bytes.size(), image, failure);
        break;
    case Format::None:
        break;
    }
    EXPECT_TRUE(ok) << failure.message;
    return image;
}

// Rows are stored one after another from the top, so (5, 5) in an 800-wide image is index 5 * 800
// + 5 = 4005. There is no range check; x and y must lie inside the image.
uint32_t at(const imagecodec::DecodedImage& image, int x, int y) {
    return uint32_t(image.pixels[size_t(y) * size_t(image.width) + size_t(x)]);
}

class ScreenshotTest : public test::GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        start();
        spyOnDevice();
    }

    // Fills the back buffer as a frame would have drawn it: `colour` everywhere but
    // the rectangle, which gets `inside`.
    void drawFrame(uint32_t colour, const D3DRECT& rect, uint32_t inside) {
        // The order matters: the full clear would wipe the rectangle if it came second. The right
        // and bottom edges of a D3DRECT are exclusive, so {10, 20, 11, 21} is a single pixel.
        graphics->clear(colour);
        graphics->dxDevice->Clear(1, &rect, D3DCLEAR_TARGET, inside, 1.0f, 0);
    }
    // The scene as the alpha pass draws it: these coverages in these rectangles.
    struct Coverage {
        D3DRECT rect;
        uint32_t colour;
    };
    // Only installs the hook; the painting happens later, inside screenshot(). The areas are
    // captured by value because the caller's list is gone by then.
    void sceneCovers(std::vector<Coverage> areas) {
        spy->beforeEndScene = [this, areas](IDirect3DDevice8* device) {
            // The hook sits on the device's EndScene, so scenes outside the alpha pass must go
            // through unpainted.
            if (!graphics->bAlphaCapture)
                return;
            // Lets a test tell a pass that ran from one that was skipped, which the pixels alone
            // might not show.
            sawAlphaPass = true;
            for (const Coverage& area : areas)
                device->Clear(1, &area.rect, D3DCLEAR_TARGET, area.colour, 1.0f, 0);
        };
    }
    // Takes the device as an argument so that a test can read through spy->inner, past the spy. A
    // failed read records a test failure and returns 0.
    static DWORD backBufferPixel(IDirect3DDevice8* device, int x, int y) {
        DWORD argb = 0;
        EXPECT_TRUE(plat::readBackBufferPixel(device, x, y, &argb));
        return argb;
    }

    bool sawAlphaPass = false;
};

// --- Format by name -------------------------------------------------------------

struct NameCase {
    const char* name;
    Format expected;
};

class FormatByNameTest : public ScreenshotTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FormatByNameTest, FirstKnownExtensionAnywhereInTheName) {
    const NameCase& c = GetParam();
    // Three different channel values, so that swapped red and blue would show in the comparison
    // below.
    graphics->clear(0xFF204060);
    const std::string path = root.dir.file(c.name);
    graphics->screenshot(path, nullptr);
    const std::string bytes = test::slurp(path);
    EXPECT_EQ(formatOf(bytes), c.expected) << c.name;
    // Missing files and unknown bytes both give None, so the separate check on the path proves
    // that no file was created at all.
    if (c.expected == Format::None) {
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        return;
    }
    const imagecodec::DecodedImage image = decode(bytes);
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    // JPEG is lossy, so its colour is not compared exactly. The alpha byte is masked off because a
    // 24-bit BMP stores none and the TGA's holds coverage.
    if (c.expected != Format::JPG) {
        EXPECT_EQ(at(image, 5, 5) & 0xFFFFFF, 0x204060u) << c.name;
    }
}

// The double extensions show that the last one does not decide: shot.tga.bmp becomes a TGA and
// shot.bmp.jpg a BMP. shot.jpeg does not contain ".jpg", so it writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatByNameTest,
    ::testing::Values(NameCase{"shot.tga", Format::TGA}, NameCase{"shot.bmp", Format::BMP},
                      NameCase{"shot.jpg", Format::JPG}, NameCase{"shot.tga.bmp", Format::TGA},
                      NameCase{"shot.bmp.jpg", Format::BMP}, NameCase{"shot.jpeg", Format::None},
                      NameCase{"shot.png", Format::None}));

TEST_F(ScreenshotTest, NothingIsWrittenWithoutADevice) {
    IDirect3DDevice8* device = graphics->dxDevice;
    graphics->dxDevice = nullptr;
    const std::string path = root.dir.file("shot.bmp");
    graphics->screenshot(path, nullptr);
    // Put back before the check, so that the fixture is torn down with the device pointer it was
    // set up with.
    graphics->dxDevice = device;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ScreenshotTest, UnreadableBackBufferIsWrittenBlack) {
    // White, so that the black found later cannot have been read from the buffer.
    graphics->clear(0xFFFFFFFF);
    spy->backBufferResult = D3DERR_INVALIDCALL;
    // Starts as the opposite of the expected result; false can then only come from
    // grabBackBuffer().
    bool ok = true;
    MemoryImageFile* image = graphics->grabBackBuffer(&ok);
    EXPECT_FALSE(ok);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(uint32_t(image->pixel(0, 0)), 0u);
    EXPECT_EQ(uint32_t(image->pixel(799, 599)), 0u);
    // The caller owns the grabbed image, and gets one even when the read failed.
    delete image;

    const std::string path = root.dir.file("shot.bmp");
    graphics->screenshot(path, nullptr);
    const imagecodec::DecodedImage written = decode(test::slurp(path));
    ASSERT_EQ(written.width, 800);
    EXPECT_EQ(at(written, 400, 300) & 0xFFFFFF, 0u);
}

TEST_F(ScreenshotTest, GrabCopiesTheBackBufferRowsFromTheTop) {
    // One blue pixel at row 20, with its neighbours below and to the right checked too. If the
    // rows were copied from the bottom, it would turn up at row 599 - 20 = 579.
    drawFrame(0xFF000000, D3DRECT{10, 20, 11, 21}, 0xFF0000FF);
    bool ok = false;
    MemoryImageFile* image = graphics->grabBackBuffer(&ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(image->width, 800);
    ASSERT_EQ(image->height, 600);
    EXPECT_EQ(uint32_t(image->pixel(10, 20)) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(uint32_t(image->pixel(10, 21)) & 0xFFFFFF, 0u);
    EXPECT_EQ(uint32_t(image->pixel(11, 20)) & 0xFFFFFF, 0u);
    delete image;
}

// --- The TGA alpha pass ----------------------------------------------------------

TEST_F(ScreenshotTest, AlphaComesFromTheCoverageOfTheSceneDrawnAgain) {
    // Red 100, green 75, blue 50 everywhere; red, green, blue 200 in a strip.
    drawFrame(0xFF644B32, D3DRECT{20, 0, 30, 10}, 0xFFC8C8C8);
    // Coverage is given as a grey level, 0x80 being 128 of 255. The alpha of these colours is 0xFF
    // throughout and plays no part in the result. The third area lies exactly over the bright
    // strip of the frame.
    sceneCovers({{D3DRECT{0, 0, 10, 10}, 0xFF808080},    // coverage 128
                 {D3DRECT{10, 0, 20, 10}, 0xFFFFFFFF},   // opaque
                 {D3DRECT{20, 0, 30, 10}, 0xFF0A0A0A}}); // coverage 10
    const std::string path = root.dir.file("shot.tga");
    graphics->screenshot(path, nullptr);
    EXPECT_TRUE(sawAlphaPass);

    const imagecodec::DecodedImage image = decode(test::slurp(path));
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    // Colours are scaled by 255 / coverage and cut down to whole numbers, not rounded: blue 50 *
    // 255 / 128 = 99.6 gives 99 (0x63). Coverage 0 cannot be divided by, so there the colour stays
    // as it was.
    struct Expect {
        int x, y;
        uint32_t argb;
    } expected[] = {
        {5, 5, 0x80C79563},     // 100, 75, 50 x 255 / 128: 199, 149, 99
        {15, 5, 0xFF644B32},    // fully covered: unchanged
        {25, 5, 0x0AFFFFFF},    // 200 x 25.5 is limited to 255
        {400, 300, 0x00644B32}, // not covered: colour kept, alpha 0
    };
    for (const Expect& e : expected)
        EXPECT_EQ(at(image, e.x, e.y), e.argb) << e.x << "," << e.y;
}

TEST_F(ScreenshotTest, AlphaPassRunsBetweenTwoRenderStatesAndStaysInTheBackBuffer) {
    graphics->clear(0xFF644B32);
    sceneCovers({{D3DRECT{0, 0, 10, 10}, 0xFF808080}});
    // Drops the calls made by the clear above, so the search below sees only what screenshot()
    // did.
    plat::null::clearDeviceCalls();
    graphics->screenshot(root.dir.file("shot.tga"), nullptr);
    EXPECT_FALSE(graphics->bAlphaCapture);

    // Select argument 2 and a white texture factor, the black clear, the scene, then
    // the normal stage-0 colour operation again.
    const std::vector<std::string> calls = plat::null::deviceCalls();
    const std::vector<std::string> marks = {"SetTextureStageState(0,1,3)",
                                            "SetRenderState(60,4294967295)",
                                            "Clear(0,0x1,0xff000000)",
                                            "BeginScene",
                                            "EndScene",
                                            "SetTextureStageState(0,1,4)",
                                            "SetVertexShader(0x142)"};
    auto it = calls.begin();
    // Each search starts at the previous match, so other calls may lie between the marks but their
    // order is fixed. The iterator does not step past a match: two equal marks in a row would be
    // satisfied by one call.
    for (const std::string& mark : marks) {
        it = std::find(it, calls.end(), mark);
        ASSERT_NE(it, calls.end()) << "missing, or out of order: " << mark;
    }
    DWORD stageOp = 0;
    ASSERT_EQ(graphics->dxDevice->GetTextureStageState(0, D3DTSS_COLOROP, &stageOp), D3D_OK);
    EXPECT_EQ(stageOp, DWORD(D3DTOP_MODULATE));

    // What the frame then presents is the alpha pass.
    EXPECT_EQ(backBufferPixel(spy->inner, 5, 5), 0xFF808080u);
    // Outside the painted area the pass's black clear remains, not the frame's 0xFF644B32.
    EXPECT_EQ(backBufferPixel(spy->inner, 400, 300), 0xFF000000u);
}

TEST_F(ScreenshotTest, WithoutASceneEveryPixelKeepsItsColourWithAlphaZero) {
    // No hook is installed here, so the pass ends with its black clear and the coverage is 0
    // everywhere. The white corner pixel shows that even full brightness does not give alpha.
    drawFrame(0xFF102030, D3DRECT{0, 0, 1, 1}, 0xFFFFFFFF);
    const std::string path = root.dir.file("shot.tga");
    graphics->screenshot(path, nullptr);
    const imagecodec::DecodedImage image = decode(test::slurp(path));
    ASSERT_EQ(image.width, 800);
    EXPECT_EQ(at(image, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(at(image, 1, 0), 0x00102030u);
    EXPECT_EQ(at(image, 799, 599), 0x00102030u);
}

TEST_F(ScreenshotTest, BmpAndJpegNeedNoSecondPass) {
    for (const char* name : {"shot.bmp", "shot.jpg"}) {
        // Cleared for each name, so that a failure is reported against the right format.
        plat::null::clearDeviceCalls();
        graphics->screenshot(root.dir.file(name), nullptr);
        // rfind with position 0 can match only at the start of the string, so this rejects every
        // call that begins with "Clear".
        for (const std::string& call : plat::null::deviceCalls())
            EXPECT_TRUE(call != "BeginScene" && call.rfind("Clear", 0) != 0) << name << ": " << call;
    }
}

// --- Crash screenshot ------------------------------------------------------------

// The fatal path runs in a child process; "fast" death tests fork without running
// the test again, so the child shares the parent's folder.
class CrashScreenshotTest : public ScreenshotTest, public ::testing::WithParamInterface<bool> {
protected:
    // The setting has to be in place before start(). ScreenshotTest::SetUp() leaves no gap between
    // the base set-up and start(), so its steps are repeated here instead of being called.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        test::GraphicsFixture::SetUp();
        config().setBool("QelGraphics", "bFullScreen", GetParam());
        start();
        spyOnDevice();
    }
    void TearDown() override {
        ScreenshotTest::TearDown();
        // The flag belongs to the whole process, so leaving it at "fast" would change how later
        // death tests run.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_P(CrashScreenshotTest, FatalErrorLeavesTheFrameAsJpegBeforeTheDisplayChanges) {
    const std::string path = root.dataFolder() + "crash.TQZ.jpg";
    std::filesystem::create_directories(root.dataFolder());
    // A file left from an earlier run would let the checks below succeed without a new screenshot.
    std::filesystem::remove(path);
    graphics->clear(0xFF3060C0);
    // The error is raised in the forked child, which inherits the cleared back buffer. The parent
    // goes on with its own device and reads the file the child wrote.
    EXPECT_EXIT(QEL_ERROR("%s", "Something broke."), ::testing::ExitedWithCode(255), "Something broke\\.");

    const std::string bytes = test::slurp(path);
    ASSERT_EQ(formatOf(bytes), Format::JPG);
    const imagecodec::DecodedImage image = decode(bytes);
    ASSERT_GT(image.width, 0);
    // Taken before the reset to a window, which would have blanked the back buffer.
    const uint32_t pixel = at(image, image.width / 2, image.height / 2);
    // JPEG may shift a channel slightly, hence the tolerance of 4. A blanked, black picture would
    // still fail, as even red would be off by 0x30 = 48.
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0x30, 4);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x60, 4);
    EXPECT_NEAR(int(pixel & 0xFF), 0xC0, 4);
}

// Bool() supplies false and then true, which SetUp() stores as bFullScreen.
INSTANTIATE_TEST_SUITE_P(WindowedAndFullScreen, CrashScreenshotTest, ::testing::Bool());

} // namespace

// --- F9 in the frame loop ----------------------------------------------------------

class F9ScreenshotTest : public test::QelRootFixture {
protected:
    void SetUp() override {
        plat::null::resetInput();
        plat::null::setSleepAdvancesClocks(true);
        qel = start();
    }
    void TearDown() override {
        delete qel;
        theQel = nullptr;
        plat::null::resetInput();
    }

    // The screenshots in the data folder, by extension.
    std::vector<std::string> shots() const {
        // The whole file name must match: date, time with dots, a number with exactly three
        // decimals, then the extension, which is the only captured group. Other files in the
        // folder are ignored.
        static const std::regex name(R"(TQZ \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d \d+\.\d{3}\.(bmp|tga))");
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder())) {
            const std::string file = entry.path().filename().string();
            std::smatch match;
            if (std::regex_match(file, match, name))
                out.push_back(match[1]);
        }
        // Directory order is unspecified, so the list is sorted to make comparisons stable.
        // Duplicates stay in, so two BMP shots would show as two entries.
        std::sort(out.begin(), out.end());
        return out;
    }

    Qel* qel = nullptr;
};

TEST_F(F9ScreenshotTest, PressTakesOneShotNamedAfterGameDateAndTime) {
    // A frame with the key up comes first, to show that the loop takes no shot by itself.
    qel->frame(nullptr);
    EXPECT_TRUE(shots().empty());

    plat::null::setKey(DIK_F9, true);
    qel->frame(nullptr);
    EXPECT_EQ(shots(), (std::vector<std::string>{"bmp"}));
    qel->frame(nullptr); // held: no second shot
    EXPECT_EQ(shots(), (std::vector<std::string>{"bmp"}));

    // A frame has to run with the key released, or the next press would still count as the same
    // held key.
    plat::null::setKey(DIK_F9, false);
    qel->frame(nullptr);
    // With right Shift held, F9 writes a TGA instead of a BMP. The first shot must still be there,
    // so both are expected.
    plat::null::setKey(DIK_RSHIFT, true);
    plat::null::setKey(DIK_F9, true);
    qel->frame(nullptr);
    EXPECT_EQ(shots(), (std::vector<std::string>{"bmp", "tga"}));
}
