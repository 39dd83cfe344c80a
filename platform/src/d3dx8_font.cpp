// The D3DX font: one fixed 6 x 12 pixel face of our own (printable ASCII, a box for
// every other printable byte), kept in a texture atlas and drawn as textured quads
// through the public device interface, so it works on every backend. The font
// description's face and size are not looked at: the engine asks for one small
// system font only.
#include <algorithm>
#include <cstring>
#include <vector>

#include "d3d8_internal.h"
#include "qelplat/d3dx8.h"

namespace {

// The glyphs use five columns, so the sixth is the gap between neighbouring characters.
constexpr int kCellWidth = 6;   // advance per character, pixels
constexpr int kCellHeight = 12; // line height, pixels
// Two rows above and nine rows of ink use 11 of the 12, which leaves one blank row before the next
// line of text.
constexpr int kInkTop = 2;      // first row of ink inside a cell
constexpr int kGlyphRows = 9;   // 7 above the baseline, 2 below
constexpr int kFirstChar = 0x20;
constexpr int kLastChar = 0x7E;
// Works out as 95, straight after the printable characters, so the glyph table has 96 entries and
// its last is the box.
constexpr int kBoxSlot = kLastChar - kFirstChar + 1; // the glyph of bytes the face lacks

// Glyph rows, top first; bit 4 is the leftmost of the five columns.
constexpr unsigned char kGlyphs[kBoxSlot + 1][kGlyphRows] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // space
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04, 0x00, 0x00}, // !
    {0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // "
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A, 0x00, 0x00}, // #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04, 0x00, 0x00}, // $
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0x00, 0x00}, // %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D, 0x00, 0x00}, // &
    {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02, 0x00, 0x00}, // (
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08, 0x00, 0x00}, // )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00, 0x00, 0x00}, // *
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00, 0x00, 0x00}, // +
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08, 0x00}, // ,
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00}, // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00}, // .
    {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10, 0x00, 0x00}, // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E, 0x00, 0x00}, // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00, 0x00}, // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F, 0x00, 0x00}, // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E, 0x00, 0x00}, // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02, 0x00, 0x00}, // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E, 0x00, 0x00}, // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E, 0x00, 0x00}, // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00, 0x00}, // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E, 0x00, 0x00}, // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C, 0x00, 0x00}, // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00, 0x00, 0x00}, // :
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08, 0x00, 0x00}, // ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02, 0x00, 0x00}, // <
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00}, // =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08, 0x00, 0x00}, // >
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04, 0x00, 0x00}, // ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E, 0x00, 0x00}, // @
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00, 0x00}, // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E, 0x00, 0x00}, // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E, 0x00, 0x00}, // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C, 0x00, 0x00}, // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F, 0x00, 0x00}, // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10, 0x00, 0x00}, // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F, 0x00, 0x00}, // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00, 0x00}, // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00, 0x00}, // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C, 0x00, 0x00}, // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11, 0x00, 0x00}, // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F, 0x00, 0x00}, // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11, 0x00, 0x00}, // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x00, 0x00}, // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0x00, 0x00}, // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10, 0x00, 0x00}, // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D, 0x00, 0x00}, // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11, 0x00, 0x00}, // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E, 0x00, 0x00}, // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x00}, // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0x00, 0x00}, // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04, 0x00, 0x00}, // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A, 0x00, 0x00}, // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11, 0x00, 0x00}, // X
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x00, 0x00}, // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F, 0x00, 0x00}, // Z
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E, 0x00, 0x00}, // [
    {0x10, 0x10, 0x08, 0x04, 0x02, 0x01, 0x01, 0x00, 0x00}, // backslash
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E, 0x00, 0x00}, // ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // ^
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x00}, // _
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // `
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F, 0x00, 0x00}, // a
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E, 0x00, 0x00}, // b
    {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E, 0x00, 0x00}, // c
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F, 0x00, 0x00}, // d
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E, 0x00, 0x00}, // e
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08, 0x00, 0x00}, // f
    {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}, // g
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00, 0x00}, // h
    {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E, 0x00, 0x00}, // i
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, // j
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12, 0x00, 0x00}, // k
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00, 0x00}, // l
    {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11, 0x00, 0x00}, // m
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11, 0x00, 0x00}, // n
    {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E, 0x00, 0x00}, // o
    {0x00, 0x00, 0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}, // p
    {0x00, 0x00, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x01}, // q
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10, 0x00, 0x00}, // r
    {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E, 0x00, 0x00}, // s
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06, 0x00, 0x00}, // t
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D, 0x00, 0x00}, // u
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04, 0x00, 0x00}, // v
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A, 0x00, 0x00}, // w
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00, 0x00}, // x
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}, // y
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F, 0x00, 0x00}, // z
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02, 0x00, 0x00}, // {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x00}, // |
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08, 0x00, 0x00}, // }
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00}, // ~
    {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F, 0x00, 0x00}, // a byte the face lacks
};

// The atlas: 16 slots across, each 8 x 16 texels with the cell at its top-left.
constexpr UINT kAtlasSize = 128;
// Slots are larger than the 6 x 12 cells, which leaves unused texels between neighbouring glyphs.
constexpr int kSlotWidth = 8;
constexpr int kSlotHeight = 16;
constexpr int kSlotsPerRow = int(kAtlasSize) / kSlotWidth;
// The row count is rounded up: 96 glyphs at 16 per row need 6 rows, or 96 texels of the 128.
// Adding glyphs beyond the atlas fails at compile time.
static_assert((kBoxSlot + 1 + kSlotsPerRow - 1) / kSlotsPerRow * kSlotHeight <= int(kAtlasSize));

// Ink and paper differ only in alpha. The text colour comes from the vertices, which the texture
// stage multiplies with this white.
constexpr DWORD kInk = 0xFFFFFFFF;
constexpr DWORD kPaper = 0x00FFFFFF; // white, so that filtering never darkens the edges

// The engine's vertex format, so that the font leaves the device's format as it was.
struct FontVertex {
    // The order of the fields is fixed by the flexible vertex format below: position, then diffuse
    // colour, then one pair of texture coordinates.
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// 12 bytes of position, 4 of colour and 8 of texture coordinates. Padding would break the stride
// given to SetStreamSource.
static_assert(sizeof(FontVertex) == 24);
constexpr UINT kBatchGlyphs = 256;
// Six vertices per glyph, as two separate triangles: 256 * 6 * 24 = 36864 bytes. draw must flush
// at this many glyphs, since flush copies without checking the size.
constexpr UINT kBatchBytes = kBatchGlyphs * 6 * sizeof(FontVertex);

// The slot of a byte; -1 for the control bytes, which draw nothing and take no room.
int slotOf(unsigned char c) {
    // Takes an unsigned char because bytes from 0x80 up would be negative in a signed char and be
    // mistaken for control bytes. 'A', 0x41, gives slot 33 and 0x80 gives the box, 95.
    if (c < kFirstChar || c == 0x7F)
        return -1;
    if (c <= kLastChar)
        return c - kFirstChar;
    return kBoxSlot;
}

// One glyph placed on the screen: its cell in pixels and its slot in the atlas.
struct PlacedGlyph {
    // The top-left corner of the whole cell, before any clipping; the ink starts kInkTop rows
    // lower.
    LONG x, y;
    int slot;
};

// The states a draw changes, saved before and put back after.
constexpr D3DRENDERSTATETYPE kSavedRenderStates[] = {
    D3DRS_ZENABLE,  D3DRS_FILLMODE,  D3DRS_ALPHATESTENABLE,  D3DRS_SRCBLEND,  D3DRS_DESTBLEND, D3DRS_CULLMODE,
    D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_LIGHTING,
};
// These belong to stage 0, the only stage the font changes. A state newly set in setStates must be
// added to one of these lists, or it stays changed after End.
constexpr D3DTEXTURESTAGESTATETYPE kSavedStageStates[] = {
    D3DTSS_COLOROP,
    D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,
    D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,
    D3DTSS_ALPHAARG2,
    D3DTSS_ADDRESSU,
    D3DTSS_ADDRESSV,
    D3DTSS_MAGFILTER,
    D3DTSS_MINFILTER,
    D3DTSS_MIPFILTER,
    D3DTSS_TEXCOORDINDEX,
    D3DTSS_TEXTURETRANSFORMFLAGS,
};
constexpr D3DTRANSFORMSTATETYPE kSavedTransforms[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};

// A reference-counted font that owns its atlas and one vertex buffer. DrawTextA splits the text
// into lines and places glyphs, draw turns them into quads, and flush sends each batch to the
// device. Drawing happens between Begin and End, which save and restore the device's states, so
// the caller's rendering goes on as before. create must succeed before the font is used.
class Font final : public plat::d3d::RefCounted<ID3DXFont> {
public:
    // Holds a reference so that the device lives at least as long as the font and its resources.
    explicit Font(IDirect3DDevice8* device) : device_(device) { device_->AddRef(); }

    // Also serves a font whose create failed halfway, hence the null tests. The device goes last,
    // after the objects made from it.
    ~Font() override {
        if (savedTexture_) // a Begin without its End
            savedTexture_->Release();
        if (savedStream_)
            savedStream_->Release();
        if (texture_)
            texture_->Release();
        if (vertices_)
            vertices_->Release();
        device_->Release();
    }

    // Kept apart from the constructor so that a failure can be returned. Whatever was made before
    // the failure stays in the members for the destructor to release.
    HRESULT create() {
        HRESULT hr =
            device_->CreateTexture(kAtlasSize, kAtlasSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_);
        if (FAILED(hr))
            return hr;
        if (FAILED(hr = fillAtlas()))
            return hr;
        return device_->CreateVertexBuffer(kBatchBytes, D3DUSAGE_WRITEONLY, kVertexFormat, D3DPOOL_MANAGED,
                                           &vertices_);
    }

    // Begin and End bracket several draws with one state save; nested pairs count.
    HRESULT Begin() override {
        // Only the outermost Begin saves. Saving again in a nested one would record the font's own
        // states and overwrite the caller's.
        if (depth_++ > 0)
            return D3D_OK;
        saveStates();
        // The engine draws its debug text after its scene has ended: the font then
        // opens a scene of its own.
        ownScene_ = SUCCEEDED(device_->BeginScene());
        return D3D_OK;
    }

    HRESULT End() override {
        // Refuses an End without a Begin, which also keeps the depth from going negative.
        if (depth_ == 0)
            return D3DERR_INVALIDCALL;
        if (--depth_ > 0)
            return D3D_OK;
        // Closes only a scene that Begin opened. If the caller already had one open, BeginScene
        // failed and that scene is left for the caller to end.
        if (ownScene_)
            device_->EndScene();
        ownScene_ = false;
        restoreStates();
        return D3D_OK;
    }

    // Returns the height of the text in pixels, 12 for each line, or 0 for null text or a failed
    // draw. Alignment is worked out line by line, and there is no word wrapping.
    INT DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override {
        if (!text)
            return 0;
        // A negative count means the text ends at its null. With a given count, splitLines still
        // stops early if it meets a null.
        const size_t length = count < 0 ? std::strlen(text) : size_t(count);
        // Without a rectangle the area is empty, so clipping removes every glyph unless DT_NOCLIP
        // is set.
        const RECT area = rect ? *rect : RECT{0, 0, 0, 0};

        std::vector<Line> lines = splitLines(text, length, (format & DT_SINGLELINE) != 0);
        LONG widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        const INT height = INT(lines.size()) * kCellHeight;
        // Only measures: left and top stay, right and bottom are moved to fit, and nothing is
        // drawn. "ab" and "c" on two lines give 12 x 24 pixels.
        if (format & DT_CALCRECT) {
            if (rect) {
                rect->right = rect->left + widest;
                rect->bottom = rect->top + height;
            }
            return height;
        }

        std::vector<PlacedGlyph> glyphs;
        LONG y = area.top;
        for (const Line& line : lines) {
            LONG x = area.left;
            if (format & DT_CENTER)
                x = area.left + (area.right - area.left - line.width) / 2;
            else if (format & DT_RIGHT)
                x = area.right - line.width;
            for (size_t i = line.begin; i < line.end; ++i) {
                const int slot = slotOf(static_cast<unsigned char>(text[i]));
                // Control bytes must not advance x, because splitLines leaves them out of the
                // width used for alignment.
                if (slot < 0)
                    continue;
                if (slot != 0) // a space has no ink
                    glyphs.push_back({x, y, slot});
                x += kCellWidth;
            }
            y += kCellHeight;
        }
        // Text made only of spaces or control bytes never reaches the device but still returns its
        // height.
        if (!glyphs.empty() && FAILED(draw(glyphs, (format & DT_NOCLIP) ? nullptr : &area, color)))
            return 0;
        return height;
    }

    // The atlas and the vertex buffer live in the managed pool: a reset keeps them.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // One line of the text, given as offsets into the caller's string, so nothing is copied. The
    // width is in pixels and counts only bytes that have a slot.
    struct Line {
        size_t begin, end; // byte range without the line break
        LONG width;
    };

    // Cuts at each newline, or nowhere when singleLine is set; the newline is then a control byte
    // without width. A carriage return is also such a byte, so it stays in the line unseen.
    static std::vector<Line> splitLines(LPCSTR text, size_t length, bool singleLine) {
        std::vector<Line> lines;
        Line line{0, 0, 0};
        for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
            if (text[i] == '\n' && !singleLine) {
                line.end = i;
                lines.push_back(line);
                line = {i + 1, i + 1, 0};
                continue;
            }
            line.end = i + 1;
            if (slotOf(static_cast<unsigned char>(text[i])) >= 0)
                line.width += kCellWidth;
        }
        // Empty text gives no line at all, but a final newline adds an empty one: "a" and a
        // newline give two lines and a height of 24.
        if (line.end > line.begin || !lines.empty())
            lines.push_back(line);
        return lines;
    }

    // Paints the glyph table into the texture's only level. It runs once, from create.
    HRESULT fillAtlas() {
        D3DLOCKED_RECT locked{};
        HRESULT hr = texture_->LockRect(0, &locked, nullptr, 0);
        if (FAILED(hr))
            return hr;
        auto* base = static_cast<BYTE*>(locked.pBits);
        // Every texel is set first, since the loop below writes only ink. Rows are reached through
        // the pitch, which may be larger than 128 * 4 bytes.
        for (UINT row = 0; row < kAtlasSize; ++row) {
            auto* pixels = reinterpret_cast<DWORD*>(base + size_t(row) * size_t(locked.Pitch));
            std::fill(pixels, pixels + kAtlasSize, kPaper);
        }
        // Slot 33 lies in column 1 and row 2 of the atlas, so its left is 8 and its top is 2 * 16
        // + 2 = 34. addQuad finds slots by the same division, without kInkTop, because it draws
        // the whole cell.
        for (int slot = 0; slot <= kBoxSlot; ++slot) {
            const int left = slot % kSlotsPerRow * kSlotWidth;
            const int top = slot / kSlotsPerRow * kSlotHeight + kInkTop;
            for (int row = 0; row < kGlyphRows; ++row) {
                auto* pixels = reinterpret_cast<DWORD*>(base + size_t(top + row) * size_t(locked.Pitch));
                // The mask moves from 0x10 at column 0 to 0x01 at column 4.
                for (int column = 0; column < 5; ++column)
                    if (kGlyphs[slot][row] & (0x10 >> column))
                        pixels[left + column] = kInk;
            }
        }
        return texture_->UnlockRect(0);
    }

    // The cells of `glyphs`, cut to `clip` when there is one, as triangles in
    // batches of the vertex buffer's size.
    HRESULT draw(const std::vector<PlacedGlyph>& glyphs, const RECT* clip, D3DCOLOR color) {
        D3DSURFACE_DESC screen{};
        // Asked before Begin, so a failure here returns with no state changed and no End owed.
        if (!backBufferSize(&screen))
            return D3DERR_INVALIDCALL;
        // Saves the states when the caller has no Begin open, and otherwise just counts. It must
        // come before setStates, or the font's own states would be saved.
        Begin();
        setStates(screen);
        HRESULT result = D3D_OK;
        std::vector<FontVertex> batch;
        batch.reserve(kBatchGlyphs * 6);
        for (const PlacedGlyph& glyph : glyphs) {
            addQuad(batch, glyph, clip, color);
            // Each quad adds six vertices or none, so the size meets the limit exactly and never
            // passes it. 300 visible glyphs go out as 256 and then 44.
            if (batch.size() >= size_t(kBatchGlyphs) * 6 && FAILED(result = flush(batch)))
                break;
        }
        // Sends the rest. After a failed flush this is skipped and the first error is kept.
        if (SUCCEEDED(result))
            result = flush(batch);
        // Runs after a failed flush as well, so the Begin above is matched on both paths.
        End();
        return result;
    }

    // Adds two triangles for one glyph, or nothing when the clip rectangle leaves none of its
    // cell.
    static void addQuad(std::vector<FontVertex>& batch, const PlacedGlyph& glyph, const RECT* clip,
                        D3DCOLOR color) {
        LONG x0 = glyph.x, y0 = glyph.y, x1 = glyph.x + kCellWidth, y1 = glyph.y + kCellHeight;
        // Texels map one to one onto pixels, so a cut moves both by the same amount.
        LONG u0 = glyph.slot % kSlotsPerRow * kSlotWidth, v0 = glyph.slot / kSlotsPerRow * kSlotHeight;
        // With the clip's right edge at 100, a cell at x = 98 keeps two columns, so u1 ends two
        // texels after u0. A cell at -2 with the left edge at 0 starts two texels further into its
        // slot.
        if (clip) {
            const LONG cx0 = std::max(x0, clip->left), cy0 = std::max(y0, clip->top);
            const LONG cx1 = std::min(x1, clip->right), cy1 = std::min(y1, clip->bottom);
            if (cx0 >= cx1 || cy0 >= cy1)
                return;
            // Must come before the next line, which overwrites the old corner these offsets are
            // measured from.
            u0 += cx0 - x0, v0 += cy0 - y0;
            x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
        }
        const LONG u1 = u0 + (x1 - x0), v1 = v0 + (y1 - y0);
        // Pixel centres sit on whole coordinates: a cell's edges lie half a pixel off them.
        const float left = float(x0) - 0.5f, top = float(y0) - 0.5f;
        const float right = float(x1) - 0.5f, bottom = float(y1) - 0.5f;
        const float size = float(kAtlasSize);
        const FontVertex tl{left, top, 0, color, float(u0) / size, float(v0) / size};
        const FontVertex tr{right, top, 0, color, float(u1) / size, float(v0) / size};
        const FontVertex bl{left, bottom, 0, color, float(u0) / size, float(v1) / size};
        const FontVertex br{right, bottom, 0, color, float(u1) / size, float(v1) / size};
        // The triangles share the edge from top right to bottom left and wind the same way.
        batch.insert(batch.end(), {tl, tr, bl, bl, tr, br});
    }

    // Fills the vertex buffer from its start and draws it at once. The batch is emptied only after
    // the draw call, but keeps its memory for the next glyphs.
    HRESULT flush(std::vector<FontVertex>& batch) {
        if (batch.empty())
            return D3D_OK;
        BYTE* data = nullptr;
        // An offset and size of 0 lock the whole buffer.
        HRESULT hr = vertices_->Lock(0, 0, &data, 0);
        if (FAILED(hr))
            return hr;
        std::memcpy(data, batch.data(), batch.size() * sizeof(FontVertex));
        if (FAILED(hr = vertices_->Unlock()))
            return hr;
        if (FAILED(hr = device_->SetStreamSource(0, vertices_, sizeof(FontVertex))))
            return hr;
        // Three vertices make a triangle, so a full batch of 1536 draws 512.
        hr = device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(batch.size() / 3));
        batch.clear();
        return hr;
    }

    // Reads the size at each draw, so a changed back buffer is picked up. GetBackBuffer adds a
    // reference, which is released here. A zero side is refused because setStates divides by it.
    bool backBufferSize(D3DSURFACE_DESC* desc) {
        IDirect3DSurface8* backBuffer = nullptr;
        if (FAILED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || !backBuffer)
            return false;
        const bool ok = SUCCEEDED(backBuffer->GetDesc(desc)) && desc->Width > 0 && desc->Height > 0;
        backBuffer->Release();
        return ok;
    }

    // Screen pixels straight through: world and view identity, and a projection
    // that takes x right and y down from the back buffer's top-left corner.
    void setStates(const D3DSURFACE_DESC& screen) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        const float w = float(screen.Width), h = float(screen.Height);
        // At 640 x 480, x = 0 maps to -1 and x = 640 to 1, while y = 0 maps to 1 and y = 480 to
        // -1. The negative y scale turns the axis downwards.
        const D3DXMATRIX pixels(2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetTransform(D3DTS_PROJECTION, &pixels);
        // With the depth test off, text lands on top of whatever has been drawn.
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetRenderState(D3DRS_FILLMODE, 3); // solid
        // Together with the reference of 0 and the greater test below, this drops paper texels
        // completely, and all of the text when the colour's alpha is 0.
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ALPHAREF, 0);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Multiplies the texel by the vertex colour. White ink gives the text colour with its own
        // alpha, and paper gives an alpha of 0.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        // Point sampling fits the one-to-one mapping of texels to pixels and keeps the glyph edges
        // sharp.
        device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
        device_->SetTexture(0, texture_);
        // Direct3D 8 takes a flexible vertex format in place of a shader handle, so this also
        // replaces a vertex shader the caller had set.
        device_->SetVertexShader(kVertexFormat);
    }

    // Fills the arrays in the order of the state lists; restoreStates reads them back by the same
    // index.
    void saveStates() {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i)
            device_->GetRenderState(kSavedRenderStates[i], &renderStates_[i]);
        for (size_t i = 0; i < std::size(kSavedStageStates); ++i)
            device_->GetTextureStageState(0, kSavedStageStates[i], &stageStates_[i]);
        for (size_t i = 0; i < std::size(kSavedTransforms); ++i)
            device_->GetTransform(kSavedTransforms[i], &transforms_[i]);
        // The getters for the texture and the stream add a reference, which keeps both objects
        // alive until restoreStates, even if the caller releases them meanwhile.
        device_->GetTexture(0, &savedTexture_);
        device_->GetStreamSource(0, &savedStream_, &savedStride_);
        device_->GetVertexShader(&savedShader_);
    }

    // Only the states that differ are set back: the engine sets its states once.
    void restoreStates() {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i) {
            DWORD now = 0;
            if (SUCCEEDED(device_->GetRenderState(kSavedRenderStates[i], &now)) && now != renderStates_[i])
                device_->SetRenderState(kSavedRenderStates[i], renderStates_[i]);
        }
        for (size_t i = 0; i < std::size(kSavedStageStates); ++i) {
            DWORD now = 0;
            if (SUCCEEDED(device_->GetTextureStageState(0, kSavedStageStates[i], &now)) &&
                now != stageStates_[i])
                device_->SetTextureStageState(0, kSavedStageStates[i], stageStates_[i]);
        }
        // The transforms, texture and stream are set back without a comparison.
        for (size_t i = 0; i < std::size(kSavedTransforms); ++i)
            device_->SetTransform(kSavedTransforms[i], &transforms_[i]);
        // Set before the saved reference is released below, so the object cannot vanish before the
        // device holds it again.
        device_->SetTexture(0, savedTexture_);
        device_->SetStreamSource(0, savedStream_, savedStride_);
        if (savedShader_ != kVertexFormat)
            device_->SetVertexShader(savedShader_);
        if (savedTexture_)
            savedTexture_->Release();
        if (savedStream_)
            savedStream_->Release();
        // Cleared so that the destructor does not release the same references a second time.
        savedTexture_ = nullptr;
        savedStream_ = nullptr;
    }

    IDirect3DDevice8* device_;
    IDirect3DTexture8* texture_ = nullptr;
    IDirect3DVertexBuffer8* vertices_ = nullptr;
    // The number of Begin calls still open; the saved values below matter only while it is above
    // 0.
    int depth_ = 0;
    // True only while a scene opened by the outermost Begin is waiting for its End.
    bool ownScene_ = false;
    DWORD renderStates_[std::size(kSavedRenderStates)] = {};
    DWORD stageStates_[std::size(kSavedStageStates)] = {};
    D3DMATRIX transforms_[std::size(kSavedTransforms)] = {};
    IDirect3DBaseTexture8* savedTexture_ = nullptr; // with a reference while saved
    IDirect3DVertexBuffer8* savedStream_ = nullptr;
    UINT savedStride_ = 0;
    DWORD savedShader_ = 0;
};

} // namespace

// Makes a font and hands its reference to the caller, who must release it. The output is set to
// null before the other checks, so it stays null on every later failure.
HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* logFont, ID3DXFont** font) {
    if (!font)
        return D3DERR_INVALIDCALL;
    *font = nullptr;
    if (!device || !logFont)
        return D3DERR_INVALIDCALL;
    auto* created = new Font(device);
    const HRESULT hr = created->create();
    if (FAILED(hr)) {
        // Goes through Release so that the destructor frees whatever create had already made,
        // along with the device reference.
        created->Release();
        return hr;
    }
    *font = created;
    return D3D_OK;
}
