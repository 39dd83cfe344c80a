// The data tool's own pieces: its image writers read back by the engine's decoders
// (straight alpha from cairo's premultiplied pixels, rows bottom-up), the skin file
// read back by the engine's texture loader, the checks that refuse a broken
// manifest, and the same files from any number of threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas.h"
#include "Manifest.h"
#include "Pipeline.h"
#include "SkinFile.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/Quad.h"
#include "media/TextureFixture.h"

namespace {

using datagen::Canvas;
using datagen::Frame;
using datagen::ImageFormat;
using datagen::Manifest;
using datagen::TextureSpec;

// A 4 x 2 canvas: opaque red at the top-left, half-transparent green at the
// bottom-right, transparent elsewhere.
void paintCorners(Canvas& c) {
    cairo_t* cr = c.cr();
    // SOURCE writes colour and alpha as given instead of blending them with what the canvas
    // already holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    // Cairo stores this pixel premultiplied, with green near 128 at alpha 0.5, so a writer has to
    // divide by alpha to get back to 255.
    cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
    cairo_rectangle(cr, 3, 1, 1, 1);
    cairo_fill(cr);
}

UColor pixel(const imagecodec::DecodedImage& image, int x, int y) {
    // Row 0 is the top row. In a 4-wide image, pixel (3, 1) is element 1 * 4 + 3 = 7. Nothing
    // checks the range, so x and y must lie inside the image.
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

TEST(DatagenCanvasTest, TgaHasStraightAlphaAndTheEngineReadsItRightWayUp) {
    Canvas c(4, 2);
    paintCorners(c);
    const std::vector<uint8_t> tga = c.toTga();
    // An 18-byte header and four bytes for each of the 8 pixels make 50 bytes, which leaves no
    // room for an ID field or a footer.
    ASSERT_EQ(tga.size(), 18u + 4 * 2 * 4);
    // Image type 2 is uncompressed true colour, and byte 16 holds the bits per pixel.
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(tga[17] & 0x20, 0); // first row at the bottom

    imagecodec::DecodedImage image;
    imagecodec::DecodeFailure why;
    ASSERT_TRUE(imagecodec::decodeTGA(tga.data(), tga.size(), image, why)) << why.message;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(pixel(image, 0, 0).argb, 0xFFFF0000u);
    const UColor green = pixel(image, 3, 1);
    // 0.5 * 255 is 127.5, so rounding either way has to pass.
    EXPECT_NEAR(green.alpha(), 128, 1);
    EXPECT_EQ(green.green(), 255); // not the premultiplied 128
    EXPECT_EQ(green.red(), 0);
    // An unpainted pixel has alpha 0, which cannot be divided by. It must come out as zero in
    // every channel.
    EXPECT_EQ(pixel(image, 1, 0).argb, 0u);

    const std::vector<uint8_t> rgba = c.toRgba();
    ASSERT_EQ(rgba.size(), 4u * 2 * 4);
    // Unlike the TGA, this buffer starts with the top row: pixel (3, 1) begins at byte 28, with
    // green at 29 and alpha at 31.
    const size_t at = (1 * 4 + 3) * 4;
    EXPECT_EQ(rgba[at + 1], 255);
    EXPECT_NEAR(rgba[at + 3], 128, 1);
}

TEST(DatagenCanvasTest, JpegIsThreeComponentColourOverBlack) {
    Canvas c(16, 16);
    cairo_set_source_rgba(c.cr(), 0, 0, 1, 1);
    cairo_paint(c.cr());
    cairo_set_source_rgba(c.cr(), 1, 1, 1, 0.5);
    cairo_rectangle(c.cr(), 8, 0, 8, 16);
    // The operator changes after the blue paint and before the fill, so the right half replaces
    // the blue. With the default operator the blue would show through, and the grey's blue channel
    // would be near 255 instead of 128.
    cairo_set_operator(c.cr(), CAIRO_OPERATOR_SOURCE);
    cairo_fill(c.cr());
    const std::vector<uint8_t> jpeg = c.toJpeg(95);

    imagecodec::DecodedImage image;
    imagecodec::DecodeFailure why;
    ASSERT_TRUE(imagecodec::decodeJPG(jpeg.data(), jpeg.size(), image, why)) << why.message;
    EXPECT_FALSE(image.hasAlpha);
    // Both samples lie some pixels away from the edge at x = 8, where JPEG loss mixes the two
    // colours. The wide tolerances take up the remaining loss.
    const UColor blue = pixel(image, 2, 8), grey = pixel(image, 13, 8);
    EXPECT_GT(blue.blue(), 230);
    EXPECT_LT(blue.red(), 25);
    EXPECT_NEAR(grey.red(), 128, 12); // half-transparent white over black
    EXPECT_NEAR(grey.blue(), 128, 12);
}

TEST(DatagenSkinFileTest, WritesAdjustmentsOnlyWhenNotZero) {
    // A blank line separates sections but does not precede the first. The first frame leaves its
    // adjustments at zero and so gets neither origin line.
    EXPECT_EQ(datagen::skinFileText({{0, 0, 8, 6}, {8, 0, 5, 4, 2, -3}}),
              "[Skin 0]\nleft=0\ntop=0\nwidth=8\nheight=6\n"
              "\n[Skin 1]\nleft=8\ntop=0\nwidth=5\nheight=4\norigin_adjust_x=2\norigin_adjust_y=-3\n");
    EXPECT_EQ(datagen::skinFileText({}), "");
}

TEST(DatagenSkinFileTest, GridFramesRunRowByRowFromTheTopLeft) {
    // With two columns, frame i sits at column i % 2 and row i / 2: frame 3 is at left 16, top 8.
    // Five frames leave the last row half full.
    const std::vector<Frame> frames = datagen::gridFrames(5, 16, 8, 2, 3, -1);
    // The loop below indexes the table by the number of frames, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(frames.size(), 5u);
    const int expected[5][2] = {{0, 0}, {16, 0}, {0, 8}, {16, 8}, {0, 16}};
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].left, expected[i][0]) << i;
        EXPECT_EQ(frames[i].top, expected[i][1]) << i;
        EXPECT_EQ(frames[i].width, 16);
        EXPECT_EQ(frames[i].height, 8);
        EXPECT_EQ(frames[i].adjustX, 3);
        EXPECT_EQ(frames[i].adjustY, -1);
    }
    EXPECT_TRUE(datagen::gridFrames(0, 16, 8, 2).empty());
}

// The skin file as the engine's texture loader reads it: rectangles, and origins
// moved by the adjustments and by half a pixel for odd sizes.
class DatagenSkinLoadTest : public test::TextureFixture {};

TEST_F(DatagenSkinLoadTest, TheEngineReadsTheFramesAndOrigins) {
    const std::vector<Frame> frames = {{0, 0, 8, 6}, {8, 0, 5, 4, 2, 0}, {0, 6, 4, 3, 0, -2}};
    // The loader finds the skin file under the image's full path with .ini appended, extension
    // included.
    mount({{"gfx/t.tga", test::tgaFile(16, 16)}, {"gfx/t.tga.ini", test::textFile(datagen::skinFileText(frames))}});
    Texture* t = load("gfx/t.tga");
    ASSERT_EQ(t->skins.size(), frames.size());
    // In x the adjustment is subtracted, and so is half a pixel for an odd width: -2 - 0.5 = -2.5.
    // In y both are added: -2 + 0.5 = -1.5. Even sizes without an adjustment stay at 0.
    const float origins[3][2] = {{0, 0}, {-2.5f, 0}, {0, -1.5f}};
    for (size_t i = 0; i < frames.size(); ++i) {
        // The rectangle belongs to Quad, so each skin is cast, and a failed cast ends the test
        // before the pointer is used.
        const Quad* q = dynamic_cast<const Quad*>(t->skins[i]);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->pixelRect.left, frames[i].left) << i;
        EXPECT_EQ(q->pixelRect.top, frames[i].top) << i;
        EXPECT_EQ(q->pixelRect.width(), frames[i].width) << i;
        EXPECT_EQ(q->pixelRect.height(), frames[i].height) << i;
        EXPECT_FLOAT_EQ(q->origin.x, origins[i][0]) << i;
        EXPECT_FLOAT_EQ(q->origin.y, origins[i][1]) << i;
    }
}

TextureSpec texture(const std::string& name, const std::string& path, std::vector<Frame> frames = {}) {
    // A texture that passes the manifest check as long as its name, path and frames do. The cases
    // below spoil one property at a time, so frames must fit 32 x 16 unless the misfit is the
    // point.
    TextureSpec t;
    t.names = {name};
    t.path = path;
    t.width = 32;
    t.height = 16;
    t.frames = std::move(frames);
    t.draw = [](Canvas& c, const TextureSpec&) {
        cairo_set_source_rgba(c.cr(), 0.5, 0.25, 1, 0.75);
        datagen::draw::ellipse(c.cr(), 16, 8, 10, 6);
        cairo_fill(c.cr());
    };
    return t;
}

datagen::AudioSpec tone(const std::string& name, const std::string& path) {
    datagen::AudioSpec a;
    a.names = {name};
    a.path = path;
    // Makes rate / 10 samples of a ramp that repeats every 50 samples and runs from -0.5 to 0.48.
    // It depends on nothing but the rate, so repeated builds can be compared byte for byte.
    a.synth = [](int rate) {
        std::vector<float> s(size_t(rate / 10));
        for (size_t i = 0; i < s.size(); ++i) s[i] = float(i % 50) / 50.0f - 0.5f;
        return s;
    };
    return a;
}

struct BadManifest {
    // Printed only when the case fails.
    const char* what;
    std::function<void(Manifest&)> spoil;
    const char* problem; // part of the report
};

TEST(DatagenCheckTest, RefusesManifestsTheGameCouldNotLoad) {
    // One case captures this string by reference and reads it in the loop below, so it has to
    // outlive the table.
    const std::string longPath = "gfx/" + std::string(76, 'a') + ".tga"; // 84 bytes
    const BadManifest cases[] = {
        {"two files on one path", [](Manifest& m) { m.add(texture("b", "gfx/a.tga")); }, "archive path 'gfx/a.tga'"},
        {"one name twice", [](Manifest& m) { m.add(texture("a", "gfx/b.tga")); }, "resource name 'a'"},
        {"a sound named like a texture", [](Manifest& m) { m.add(tone("a", "sfx/a.ogg")); }, "resource name 'a'"},
        {"a frame past the edge", [](Manifest& m) { m.add(texture("b", "gfx/b.tga", {{0, 0, 32, 16}, {24, 0, 16, 16}})); },
         "frame 1"},
        {"a negative frame", [](Manifest& m) { m.add(texture("b", "gfx/b.tga", {{-1, 0, 8, 8}})); }, "frame 0"},
        {"a JPEG under a TGA name",
         [](Manifest& m) {
             // Only the format changes. The path keeps its .tga ending, and that mismatch is what
             // the check must report.
             TextureSpec t = texture("b", "gfx/b.tga");
             t.format = ImageFormat::Jpeg;
             m.add(std::move(t));
         },
         "would not be read as .jpg"},
        {"a name the archive cannot hold", [&](Manifest& m) { m.add(texture("b", longPath)); }, "cannot be stored"},
        {"nothing draws it",
         [](Manifest& m) {
             TextureSpec t = texture("b", "gfx/b.tga");
             t.draw = nullptr;
             m.add(std::move(t));
         },
         "nothing draws it"},
        {"a loose file outside the folder",
         [](Manifest& m) { m.add(datagen::RawFileSpec{"../x.cfg", false, [] { return std::vector<uint8_t>{}; }}); },
         "not a plain file name"},
        {"a skin file over another file",
         [](Manifest& m) {
             // The frames matter here: a texture without them writes no skin file, and the path
             // would then be free for the raw file.
             m.add(texture("b", "gfx/b.tga", {{0, 0, 8, 8}}));
             m.add(datagen::RawFileSpec{"gfx/b.tga.ini", true, [] { return std::vector<uint8_t>{}; }});
         },
         "archive path 'gfx/b.tga.ini'"},
    };
    for (const BadManifest& c : cases) {
        // Each case starts from a new manifest, so the faults do not add up. The check must pass
        // before the fault is added, which ties the report to the fault.
        Manifest m;
        m.add(texture("a", "gfx/a.tga"));
        EXPECT_TRUE(datagen::checkManifest(m).empty());
        c.spoil(m);
        const std::vector<std::string> problems = datagen::checkManifest(m);
        // The reports are joined and searched for the expected part, so a case may raise further
        // problems without failing.
        std::string all;
        for (const std::string& p : problems) all += p + "\n";
        EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << ":\n" << all;
    }
}

TEST(DatagenBuildTest, SameFilesInPathOrderWhateverTheThreads) {
    Manifest m;
    // Added before "a" so that the order of adding differs from the path order. The two 16 x 16
    // frames fill the 32 x 16 image exactly.
    m.add(texture("z", "gfx/z.tga", datagen::gridFrames(2, 16, 16, 2)));
    m.add(texture("a", "gfx/a.tga"));
    m.add(tone("s", "sfx/s.ogg"));
    m.add(datagen::RawFileSpec{"beside.cfg", false, [] { return std::vector<uint8_t>{'x'}; }});
    ASSERT_TRUE(datagen::checkManifest(m).empty());

    const datagen::BuildResult one = datagen::buildFiles(m, 1, false);
    // The last argument asks for the drawn canvases to be kept, and the checks on canvases below
    // compare both settings.
    const datagen::BuildResult many = datagen::buildFiles(m, 4, true);
    ASSERT_TRUE(one.problems.empty());
    std::vector<std::string> paths;
    for (const datagen::OutputFile& f : one.files) paths.push_back(f.path);
    // Archive files come first, sorted by path, and loose files follow: beside.cfg is last
    // although it would sort before gfx/.
    EXPECT_EQ(paths, (std::vector<std::string>{"gfx/a.tga", "gfx/z.tga", "gfx/z.tga.ini", "sfx/s.ogg", "beside.cfg"}));
    EXPECT_FALSE(one.files.back().inArchive);
    ASSERT_EQ(one.files.size(), many.files.size());
    // Comparing inside EXPECT_TRUE makes a mismatch print the path instead of two whole files.
    for (size_t i = 0; i < one.files.size(); ++i) EXPECT_TRUE(one.files[i].bytes == many.files[i].bytes) << paths[i];
    // When canvases are not asked for, an empty list and a list of null entries are both accepted.
    EXPECT_TRUE(one.canvases.empty() || !one.canvases[0]);
    // One canvas for each texture; the sound and the raw file have none.
    ASSERT_EQ(many.canvases.size(), 2u);
    EXPECT_TRUE(many.canvases[0] && many.canvases[1]);
}

TEST(DatagenBuildTest, ReportsSoundsThatComeOutEmpty) {
    Manifest m;
    datagen::AudioSpec a = tone("s", "sfx/s.ogg");
    // The spec does have a synth. That it gives no samples shows only once it runs during the
    // build.
    a.synth = [](int) { return std::vector<float>{}; };
    m.add(std::move(a));
    const datagen::BuildResult built = datagen::buildFiles(m, 2, false);
    ASSERT_EQ(built.problems.size(), 1u);
    EXPECT_NE(built.problems[0].find("sfx/s.ogg"), std::string::npos);
}

} // namespace
