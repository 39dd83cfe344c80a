/*
 * Finds out how the graphics device really draws by rendering patterns and reading the back
 * buffer. renderContents lets two frames pass, gives up one more if it has to zero the texel
 * alignment, then runs the alignment, texture-factor and alpha tests within one frame. A failed
 * grab or a too dark alignment result ends the screen early. The two flags go straight into the
 * graphics object, while the alignment waits in bestOffset until onExit stores it with its sign
 * flipped.
 */
#include "game/menus/ContextAutoConfigure.h"

#include "engine/core/Camera.h"
#include "engine/core/MemoryIniFile.h"
#include "engine/core/Qel.h"
#include "engine/core/ResourceManager.h"
#include "engine/media/MemoryImageFile.h"
#include "engine/media/QelGraphics.h"
#include "engine/media/Quad.h"
#include "engine/media/UColor.h"
#include "game/menus/WidgetResources.h"
#include "qelplat/process.h"

QEL_IMPLEMENT_CLASS(ContextAutoConfigure)

namespace {

constexpr UColor kBlack = 0xFF000000;

// The offset a measurement falls back to; applied negated it is the configured default.
const D3DXVECTOR3 kDefaultOffset(-0.5f, 0.5f, -0.0f);

// The tests run in helpers, but their lines belong to the frame that runs them.
constexpr const char* kRenderFunction = "ContextAutoConfigure::renderContents";
void logTest(const char* message) { qelLogLine(kRenderFunction, message); }

QelGraphics& graphics() { return *theQel->graphics; }

void clearTarget() {
    if (IDirect3DDevice8* device = graphics().dxDevice)
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
}

void setStage0(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    if (IDirect3DDevice8* device = graphics().dxDevice)
        device->SetTextureStageState(0, state, value);
}

Skin* testSkin(int index) { return textureFrame(findTexture("autoConfigure"), index); }

// The pixel, or black outside the image.
UColor pixelAt(const MemoryImageFile& image, int x, int y) {
    // The grid is read up to 99 pixels from the centre, so a small image would otherwise be read
    // out of bounds; black can never win as the brightest probe.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return kBlack;
    return image.pixel(x, y);
}

// The back buffer, or null (with the warning) when it could not be read.
MemoryImageFile* grab() {
    bool ok = false;
    MemoryImageFile* image = graphics().grabBackBuffer(&ok);
    if (!ok) {
        // An image may come back even when the read failed, so it is freed here; on success the
        // caller owns it and must delete it.
        delete image;
        logTest("WARNING: could not get backbuffer. Aborting...");
        return nullptr;
    }
    return image;
}

const char* yesNo(bool value) { return value ? "true" : "false"; }

// Where probe (i, j) of the grid stands, without its sub-pixel shift.
int probeCorner(int index) { return -96 + ContextAutoConfigure::kProbeSpacing * (index + ContextAutoConfigure::kGridHalf); }

} // namespace

ContextAutoConfigure::ContextAutoConfigure() {
    MemoryIniFile& config = *theQel->config;
    const char* section = staticClass()->name.c_str();
    bAutoConfigure = config.readBool(section, "bAutoConfigure", true);
    bPauseAutoConfigure = config.readBool(section, "bPauseAutoConfigure", false);

    bDeleteWhenDone = true;
    if (!bPauseAutoConfigure) {
        bPointerVisible = false;
        bEscapeCloses = false;
    }
    // One unit of the plane z = 0 is one back-buffer pixel.
    const int32_t screenWidth = theQel->graphics ? theQel->graphics->screenWidth : 800;
    camera->position = D3DXVECTOR3(0, 0, -0.5f * float(screenWidth));
}

ContextAutoConfigure::~ContextAutoConfigure() = default;

void ContextAutoConfigure::onExit(bool removed) {
    if (!theQel->graphics)
        return;
    QelGraphics& g = graphics();
    // Switched off, nothing was measured: the configured values stay.
    if (removed && bAutoConfigure) {
        g.texelAlignment = D3DXVECTOR3(-bestOffset.x, -bestOffset.y, -bestOffset.z);
        QEL_LOG("Best intensity is %f, found at texel adjustment (%f,%f).", double(bestIntensity),
                double(g.texelAlignment.x), double(g.texelAlignment.y));
        QEL_LOG("bBrokenAlphaOp: %s", yesNo(g.bBrokenAlphaOp));
        QEL_LOG("bTFACTORSupport: %s", yesNo(g.bTFACTORSupport));
    }
    // Done whether or not results were stored, because the tests change the filters and colour
    // arguments of stage 0, which would otherwise carry over into later drawing.
    g.setGlobalRenderState();
    // The last step of starting up: what loading and the measuring freed goes back.
    plat::returnFreeHeap();
}

void ContextAutoConfigure::renderContents() {
    if (!bAutoConfigure || !theQel->graphics) {
        bDone = true;
        return;
    }
    if (++renderCount < 3)
        return;

    clearTarget();
    QelGraphics& g = graphics();
    // A non-zero alignment would add to the probes' own shifts and falsify the result. The frame
    // is given up after zeroing it, so the probes are drawn in a frame that began at zero.
    if (g.texelAlignment.x != 0 || g.texelAlignment.y != 0 || g.texelAlignment.z != 0) {
        QEL_LOG("Zeroing texel alignment.");
        g.texelAlignment = D3DXVECTOR3(0, 0, 0);
        return;
    }

    // The order matters: the first two tests change stage 0, and testAlphaOp starts by restoring
    // the global state. The first false ends the chain, since abort has already set bDone.
    if (!testAlignment() || !testTextureFactor() || !testAlphaOp())
        return;

    // With the pause set, bDone stays false, so the tests run again every frame and their patterns
    // stay on screen.
    if (!bPauseAutoConfigure) {
        g.clear(kBlack);
        bDone = true;
    }
}

void ContextAutoConfigure::abort() { bDone = true; }

void ContextAutoConfigure::measureAlignment(const MemoryImageFile& image) {
    const int cx = image.width / 2;
    const int cy = image.height / 2;
    for (int a = -kGridHalf; a <= kGridHalf; ++a) {
        for (int b = -kGridHalf; b <= kGridHalf; ++b) {
            // Image rows grow downward while the drawing's y grows upward, so testAlignment
            // negates the second corner and this line does not. The 3 is half the probe spacing.
            // Cell (-8, 8) is drawn at (-48.5, -47.5) and read at (cx - 45, cy + 51).
            const UColor p = pixelAt(image, cx + probeCorner(a) + 3, cy + probeCorner(b) + 3);
            const float intensity = float(p.red() + p.green() + p.blue()) / 3.0f;
            if (intensity > bestIntensity) {
                bestIntensity = intensity;
                // Shifts are sixteenths of a pixel, so the grid covers -1 to 1. Cell (-8, 8)
                // yields (-0.5, 0.5), which onExit turns into an alignment of (0.5, -0.5).
                bestOffset = D3DXVECTOR3(float(a) / 16.0f, float(b) / 16.0f, 0);
                bestCell[0] = a;
                bestCell[1] = b;
            }
        }
    }
}

bool ContextAutoConfigure::testAlignment() {
    QelGraphics& g = graphics();
    g.bTFACTORSupport = false;
    logTest("Testing texel alignment...");
    setStage0(D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    setStage0(D3DTSS_MINFILTER, D3DTEXF_LINEAR);

    Skin* probe = testSkin(0);
    for (int i = -kGridHalf; i <= kGridHalf; ++i) {
        for (int j = -kGridHalf; j <= kGridHalf; ++j) {
            const float x = float(probeCorner(i)) + float(i) / 16.0f;
            const float y = float(-probeCorner(j)) + float(j) / 16.0f;
            probe->drawAt(x, y, 0, 0xFFFFFFFF);
        }
    }

    bestIntensity = 0;
    MemoryImageFile* image = grab();
    if (!image) {
        bestOffset = kDefaultOffset;
        abort();
        return false;
    }
    measureAlignment(*image);
    delete image;

    // An all-black image never beats 0 and leaves bestOffset as it was, so below this minimum the
    // default replaces whatever is there.
    if (bestIntensity < kMinIntensity) {
        logTest("WARNING: could not autodetect intensity. Aborting...");
        bestOffset = kDefaultOffset;
        abort();
        return false;
    }
    return true;
}

// Both pixels must come out dark. On black, a white cover is dimmed to about 16 of 255 in one draw
// by the factor's alpha of 0x10 and in the other by its colour of 0x10; a red of 128 or more means
// that part of the factor was ignored.
bool ContextAutoConfigure::tfactorWorks(uint32_t p1, uint32_t p2) {
    return UColor(p1).red() < 128 && UColor(p2).red() < 128;
}

// The comparison is strict, so a grey pixel with equal red and blue counts as correct, while red
// 200 with blue 255 counts as broken.
bool ContextAutoConfigure::alphaOpBroken(uint32_t p) { return UColor(p).red() < UColor(p).blue(); }

bool ContextAutoConfigure::testTextureFactor() {
    QelGraphics& g = graphics();
    logTest("Testing TFACTOR...");
    clearTarget();
    // Switched on for the two draws below, then replaced by the measured answer once the pixels
    // have been read.
    g.bTFACTORSupport = true;
    setStage0(D3DTSS_COLORARG2, D3DTA_TFACTOR);
    setStage0(D3DTSS_ALPHAARG2, D3DTA_TFACTOR);

    Skin* cover = testSkin(1);
    cover->drawAt(0, -10, 0, 0x10FFFFFF);
    cover->drawAt(0, -20, 0, 0xFF101010);

    MemoryImageFile* image = grab();
    if (!image) {
        abort();
        return false;
    }
    const int cx = image->width / 2;
    const int cy = image->height / 2;
    const UColor p1 = pixelAt(*image, cx, cy + 10);
    const UColor p2 = pixelAt(*image, cx, cy + 20);
    delete image;
    g.bTFACTORSupport = tfactorWorks(p1, p2);
    return true;
}

bool ContextAutoConfigure::testAlphaOp() {
    QelGraphics& g = graphics();
    logTest("Testing broken alpha...");
    g.setGlobalRenderState();

    testSkin(1)->drawAt(0, 0, 0, 0xFFFFFFFF);
    testSkin(3)->drawAt(0, 0, 0, 0x10FFFFFF);

    MemoryImageFile* image = grab();
    if (!image) {
        abort();
        return false;
    }
    const UColor p = pixelAt(*image, image->width / 2, image->height / 2);
    delete image;
    g.bBrokenAlphaOp = alphaOpBroken(p);
    return true;
}
