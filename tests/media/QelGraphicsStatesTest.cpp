// The graphics' global render state (its order and its variants for the alpha
// pass, texture-factor colouring and filtering), the projection it sets, and the
// capability report written at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "media/GraphicsFixture.h"
#include "qelplat/d3dx8.h"

namespace {

// Checks the graphics through what reaches the null device and the log. Configuration, adapter
// modes and device capabilities are set before start(), which reads them, sets the projection and
// writes the capability report. The render state tests then call setGlobalRenderState once more on
// a cleared call record and compare what was recorded. The report tests read the log through
// capsLines, which keeps only the field lines. Two tables of cases feed the parameterised tests,
// with one fresh start for each row.
class QelGraphicsStatesTest : public test::GraphicsFixture {};

// --- Render state -------------------------------------------------------------------

struct StateCase {
    // Only names the row in a failure message.
    const char* what;
    // The last two go through the configuration before start, while alphaCapture is set on the
    // running graphics object.
    bool alphaCapture, textureFactor, bilinear;
};

class RenderStateTest : public QelGraphicsStatesTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(RenderStateTest, EveryStateInItsOrder) {
    const StateCase& c = GetParam();
    config().setBool("QelGraphics", "bTFACTORSupport", c.textureFactor);
    config().setBool("QelGraphics", "bBilinearFilter", c.bilinear);
    start();
    graphics->bAlphaCapture = c.alphaCapture;
    // Start has already made device calls of its own. Dropping them leaves those of the single
    // call below, so the whole list can be compared exactly.
    plat::null::clearDeviceCalls();
    graphics->setGlobalRenderState();

    // These ten calls open the list in every case. The vectors are compared whole, so a call that
    // is added, lost or moved fails the test.
    std::vector<std::string> expected = {
        "SetTransform(3)",      "SetRenderState(137,0)", "SetRenderState(26,0)", "SetRenderState(27,1)",
        "SetRenderState(19,5)", "SetRenderState(20,6)",  "SetRenderState(24,0)", "SetRenderState(15,1)",
        "SetRenderState(25,5)", "SetRenderState(22,1)",
    };
    // The alpha pass makes two calls here and the normal pass one, so the full list has 24 entries
    // in the first case and 23 in the second.
    if (c.alphaCapture) {
        expected.push_back("SetTextureStageState(0,1,3)"); // select argument 2
        expected.push_back("SetRenderState(60,4294967295)");
    } else {
        expected.push_back("SetTextureStageState(0,1,4)"); // modulate
    }
    // The source is used for two stage states and the filter for three. In the second row of the
    // table they are "3" and "1", so both arguments read the texture factor and all three filters
    // are point.
    const std::string source = c.textureFactor ? "3" : "0"; // texture factor or diffuse
    const std::string filter = c.bilinear ? "2" : "1";      // linear or point
    // A braced list in a range-based for needs elements of one type, hence the std::string around
    // the plain literals; the concatenated entries are strings already. The device is validated
    // only after the stage states are set, and the vertex shader comes last.
    for (const std::string& call :
         {std::string("SetTextureStageState(0,2,2)"), "SetTextureStageState(0,3," + source + ")",
          std::string("SetTextureStageState(0,4,4)"), std::string("SetTextureStageState(0,5,2)"),
          "SetTextureStageState(0,6," + source + ")", std::string("SetTextureStageState(0,13,1)"),
          std::string("SetTextureStageState(0,14,1)"), "SetTextureStageState(0,16," + filter + ")",
          "SetTextureStageState(0,17," + filter + ")", "SetTextureStageState(0,18," + filter + ")",
          std::string("ValidateDevice"), std::string("SetVertexShader(0x142)")})
        expected.push_back(call);
    EXPECT_EQ(plat::null::deviceCalls(), expected) << c.what;
}

// In each row textureFactor and bilinear are opposite, so code that mixed up the two settings
// would fail. Each pairing runs with and without the alpha pass.
INSTANTIATE_TEST_SUITE_P(Table, RenderStateTest,
                         ::testing::Values(StateCase{"defaults", false, false, true},
                                           StateCase{"texture factor, point filters", false, true, false},
                                           StateCase{"alpha pass", true, false, true},
                                           StateCase{"alpha pass with texture factor", true, true, false}));

TEST_F(QelGraphicsStatesTest, ProjectionShowsTheFieldOfViewAtDepthZero) {
    // Set before start, which builds the projection from them.
    config().setInt("QelGraphics", "fovWidth", 1024);
    config().setInt("QelGraphics", "fovHeight", 600);
    start();
    D3DXMATRIX projection;
    ASSERT_EQ(graphics->dxDevice->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);

    // The camera stands fovWidth / 2 in front of the plane z = 0: the corners of the
    // field of view land on the corners of the view, the near and far planes on 0 and 1.
    const float half = 1024 / 2.0f;
    // The upper corner, traced: the x scale is 512 / 512 = 1 and the y scale 512 / 300, so (512,
    // 300, 512) becomes (512, 512) before the division by the depth 512, and (1, 1) after it. The
    // probes on the axis check the near plane at 1 and the far plane at 1048576.
    struct Probe {
        D3DXVECTOR3 point; // in view space
        D3DXVECTOR3 expected;
        // False for the corners, whose expected z of 0 is only a filler: at a view depth of 512
        // the projected depth is already about 0.998, since nearly all of the depth range is used
        // up close to the near plane.
        bool depth; // the depth is checked too
    } probes[] = {
        {{half, 300.0f, half}, {1.0f, 1.0f, 0.0f}, false},
        {{-half, -300.0f, half}, {-1.0f, -1.0f, 0.0f}, false},
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, true},
        {{0.0f, 0.0f, 1048576.0f}, {0.0f, 0.0f, 1.0f}, true},
    };
    for (const Probe& p : probes) {
        D3DXVECTOR3 out;
        // This function also divides by w, which a plain matrix product would leave undone; the
        // expected values are those after the division.
        D3DXVec3TransformCoord(&out, &p.point, &projection);
        EXPECT_NEAR(out.x, p.expected.x, 1e-5);
        EXPECT_NEAR(out.y, p.expected.y, 1e-5);
        if (p.depth) {
            EXPECT_NEAR(out.z, p.expected.z, 1e-5);
        }
    }
}

TEST_F(QelGraphicsStatesTest, FailedValidationIsLoggedAndChangesNothing) {
    start();
    spyOnDevice();
    // Set after start, so only the call below meets the failure.
    spy->validateResult = D3DERR_TOOMANYOPERATIONS;
    plat::null::clearDeviceCalls();
    graphics->setGlobalRenderState();
    const std::vector<std::string> messages = logMessages("QelGraphics::setGlobalRenderState");
    // back() on an empty vector is undefined, so the test has to stop here if nothing was logged.
    ASSERT_FALSE(messages.empty());
    // The last message is taken because start can have logged under the same name. The result
    // appears both as a name and as a hexadecimal code.
    EXPECT_EQ(messages.back(),
              "Device validation: FAILED (D3DERR_TOOMANYOPERATIONS (0x8876081d), 0 passes required).");
    const std::vector<std::string> calls = plat::null::deviceCalls();
    ASSERT_FALSE(calls.empty());
    // The vertex shader is still set after the failed validation, so the function does not return
    // early.
    EXPECT_EQ(calls.back(), "SetVertexShader(0x142)");
}

// --- Capability report ------------------------------------------------------------

// The report's messages after the mode list.
std::vector<std::string> capsLines(const std::vector<std::string>& messages) {
    // Everything logged before this heading is passed over. Without the heading the result is
    // empty, and the tests that look for lines in it fail.
    auto it = std::find(messages.begin(), messages.end(), "Supported adapter modes:");
    std::vector<std::string> out;
    if (it == messages.end())
        return out;
    // The first step skips the heading itself. Mode lines begin with a space and field lines with
    // a tab, so " 640x480 ..." is dropped and "\tCaps2: ..." is kept. The check for an empty
    // message comes before its first character is read.
    for (++it; it != messages.end(); ++it)
        if (!it->empty() && (*it)[0] == '\t')
            out.push_back(*it);
    return out;
}

TEST_F(QelGraphicsStatesTest, ReportListsTheModesThenEveryFieldButCaps3InStructureOrder) {
    // The two modes differ in size, rate and format, so a value taken from the wrong mode would
    // show. They must be in place before start, which writes the report.
    plat::null::setAdapterModes({{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_R5G6B5}});
    start();
    const std::vector<std::string> messages = logMessages("QelGraphics::dumpCaps");
    // Stops the test before the fixed indices below could run past the end.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Supported adapter modes:");
    EXPECT_EQ(messages[1], " 640x480 D3DFMT_X8R8G8B8 @ 60 Hz.");
    EXPECT_EQ(messages[2], " 1024x768 D3DFMT_R5G6B5 @ 75 Hz.");

    std::vector<std::string> names;
    for (const std::string& line : capsLines(messages)) {
        // An "(unsupported)" line continues the field above it and has no name of its own.
        // Searching backwards from position 0 makes this a test for a prefix.
        if (line.rfind("\t(unsupported)", 0) == 0)
            continue;
        // Takes the text between the tab and the colon: in "\tCaps2: ..." the colon is at index 6,
        // so five characters from index 1 give "Caps2".
        names.push_back(line.substr(1, line.find(':') - 1));
    }
    // Caps3 would stand between Caps2 and PresentationIntervals. FVFCaps gives two entries, first
    // its flags and then the coordinate count under the mask.
    const std::vector<std::string> expected = {"DeviceType",
                                               "AdapterOrdinal",
                                               "Caps",
                                               "Caps2",
                                               "PresentationIntervals",
                                               "CursorCaps",
                                               "DevCaps",
                                               "PrimitiveMiscCaps",
                                               "RasterCaps",
                                               "ZCmpCaps",
                                               "SrcBlendCaps",
                                               "DestBlendCaps",
                                               "AlphaCmpCaps",
                                               "ShadeCaps",
                                               "TextureCaps",
                                               "TextureFilterCaps",
                                               "CubeTextureFilterCaps",
                                               "VolumeTextureFilterCaps",
                                               "TextureAddressCaps",
                                               "VolumeTextureAddressCaps",
                                               "LineCaps",
                                               "MaxTextureWidth",
                                               "MaxTextureHeight",
                                               "MaxVolumeExtent",
                                               "MaxTextureRepeat",
                                               "MaxTextureAspectRatio",
                                               "MaxAnisotropy",
                                               "MaxVertexW",
                                               "GuardBandLeft",
                                               "GuardBandTop",
                                               "GuardBandRight",
                                               "GuardBandBottom",
                                               "ExtentsAdjust",
                                               "StencilCaps",
                                               "FVFCaps",
                                               "FVFCaps&D3DFVFCAPS_TEXCOORDCOUNTMASK",
                                               "TextureOpCaps",
                                               "MaxTextureBlendStages",
                                               "MaxSimultaneousTextures",
                                               "VertexProcessingCaps",
                                               "MaxActiveLights",
                                               "MaxUserClipPlanes",
                                               "MaxVertexBlendMatrices",
                                               "MaxVertexBlendMatrixIndex",
                                               "MaxPointSize",
                                               "MaxPrimitiveCount",
                                               "MaxVertexIndex",
                                               "MaxStreams",
                                               "MaxStreamStride",
                                               "VertexShaderVersion",
                                               "MaxVertexShaderConst",
                                               "PixelShaderVersion",
                                               "MaxPixelShaderValue"};
    EXPECT_EQ(names, expected);
}

struct CapsCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing. It
    // changes the default capabilities in place.
    void (*arrange)(D3DCAPS8& caps);
    // Goes into the configuration, not into the capabilities.
    bool reference;
    // Lines that follow each other in the report.
    std::vector<std::string> lines;
};

class CapsReportTest : public QelGraphicsStatesTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(CapsReportTest, FieldIsWrittenByItsKind) {
    const CapsCase& c = GetParam();
    // Starting from the defaults, a row has to set only the fields its expected lines depend on.
    D3DCAPS8 caps = plat::null::defaultDeviceCaps();
    c.arrange(caps);
    plat::null::setDeviceCaps(caps);
    config().setBool("QelGraphics", "bUseReferenceDevice", c.reference);
    start();
    const std::vector<std::string> lines = capsLines(logMessages("QelGraphics::dumpCaps"));
    // Finds the expected lines as one unbroken run, so a row also proves that nothing stands
    // between them. A plain search for each line would miss an extra "(unsupported)" line.
    auto at = std::search(lines.begin(), lines.end(), c.lines.begin(), c.lines.end());
    EXPECT_NE(at, lines.end()) << c.what << ": expected after each other:\n"
                               << ::testing::PrintToString(c.lines) << "\nin\n"
                               << ::testing::PrintToString(lines);
}

// Two rows rest on how bits are split or ordered. The comparison row sets NEVER, ALWAYS and LESS,
// but a mask keeps no order, so the report lists them in its own: ALWAYS, LESS, NEVER. In the
// vertex format row the 8 falls under the coordinate count mask, so it is printed as a number on a
// line of its own and not among the flags.
INSTANTIATE_TEST_SUITE_P(
    Table, CapsReportTest,
    ::testing::Values(
        CapsCase{"set and clear flags",
                 [](D3DCAPS8& k) {
                     // Two of the four reported flags are set, so the other two must follow on the
                     // "(unsupported)" line.
                     k.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA;
                     // With its one reported flag set, this field comes straight after the
                     // unsupported flags of Caps2.
                     k.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
                 },
                 false,
                 {"\tCaps2: D3DCAPS2_CANRENDERWINDOWED D3DCAPS2_FULLSCREENGAMMA",
                  "\t(unsupported)  D3DCAPS2_CANCALIBRATEGAMMA D3DCAPS2_NO2DDURING3DSCENE",
                  "\tPresentationIntervals: D3DPRESENT_INTERVAL_IMMEDIATE"}},
        CapsCase{"every flag set: no unsupported line",
                 [](D3DCAPS8& k) {
                     // The only flag reported for Caps is set, so the Caps2 line must follow at
                     // once, with no "(unsupported)" line between.
                     k.Caps = D3DCAPS_READ_SCANLINE;
                     // With no flag set the line ends at the colon, with no space after it.
                     k.Caps2 = 0;
                 },
                 false,
                 {"\tAdapterOrdinal: 0", "\tCaps: D3DCAPS_READ_SCANLINE", "\tCaps2:"}},
        CapsCase{"no flag set",
                 [](D3DCAPS8& k) { k.CursorCaps = 0; },
                 false,
                 {"\tCursorCaps:", "\t(unsupported)  D3DCURSORCAPS_COLOR D3DCURSORCAPS_LOWRES"}},
        CapsCase{"comparison flags in the listed order",
                 [](D3DCAPS8& k) { k.ZCmpCaps = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_ALWAYS | D3DPCMPCAPS_LESS; },
                 false,
                 {"\tZCmpCaps: D3DPCMPCAPS_ALWAYS D3DPCMPCAPS_LESS D3DPCMPCAPS_NEVER",
                  "\t(unsupported)  D3DPCMPCAPS_EQUAL D3DPCMPCAPS_GREATER D3DPCMPCAPS_GREATEREQUAL "
                  "D3DPCMPCAPS_LESSEQUAL D3DPCMPCAPS_NOTEQUAL"}},
        CapsCase{"reference device", [](D3DCAPS8&) {}, true, {"\tDeviceType: D3DDEVTYPE_REF"}},
        CapsCase{"hardware device", [](D3DCAPS8&) {}, false, {"\tDeviceType: D3DDEVTYPE_HAL"}},
        CapsCase{"vertex format flags and coordinate count",
                 [](D3DCAPS8& k) { k.FVFCaps = D3DFVFCAPS_PSIZE | 8; },
                 false,
                 {"\tFVFCaps: D3DFVFCAPS_PSIZE", "\t(unsupported)  D3DFVFCAPS_DONOTSTRIPELEMENTS",
                  "\tFVFCaps&D3DFVFCAPS_TEXCOORDCOUNTMASK: 8"}},
        CapsCase{"integers",
                 [](D3DCAPS8& k) {
                     k.MaxTextureWidth = 2048;
                     // The largest 32-bit value shows that the field is printed unsigned; as a
                     // signed number it would read -1.
                     k.MaxTextureHeight = 4294967295u;
                 },
                 false,
                 {"\tMaxTextureWidth: 2048", "\tMaxTextureHeight: 4294967295"}},
        CapsCase{"floats",
                 [](D3DCAPS8& k) {
                     // 1e10 is exact in a float (9765625 times 1024), so all its printed digits
                     // can be compared.
                     k.MaxVertexW = 1e10f;
                     // A negative value with a fraction that binary holds exactly, so the six
                     // decimals are certain.
                     k.GuardBandLeft = -2048.5f;
                 },
                 false,
                 {"\tMaxVertexW: 10000000000.000000", "\tGuardBandLeft: -2048.500000"}},
        CapsCase{"shader versions in hexadecimal",
                 [](D3DCAPS8& k) {
                     // Printed with lower-case digits after 0x.
                     k.VertexShaderVersion = 0xFFFE0101;
                     // Stands between the two versions in the report but is printed in decimal, so
                     // the hexadecimal form belongs to the versions alone.
                     k.MaxVertexShaderConst = 96;
                     // Zero shows that the digits are not padded: 0x0, not 0x00000000.
                     k.PixelShaderVersion = 0;
                     k.MaxPixelShaderValue = 1.0f;
                 },
                 false,
                 {"\tVertexShaderVersion: 0xfffe0101", "\tMaxVertexShaderConst: 96",
                  "\tPixelShaderVersion: 0x0", "\tMaxPixelShaderValue: 1.000000"}}));

} // namespace
