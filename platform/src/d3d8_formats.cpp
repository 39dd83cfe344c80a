// Pixel formats, flexible vertex formats and texture stage 0 as both Direct3D
// backends understand them.
#include <cstring>

#include "d3d8_internal.h"

namespace plat::d3d {
namespace {

// Pixels of each supported format are converted to and from 32-bit ARGB, and vertex format codes
// and stage 0 states are turned into the structures that drawing works from. Row functions call
// the pixel functions one pixel at a time, except for ARGB data, which is copied whole. A byte
// size of 0 from formatBytes marks an unsupported format. No function here keeps any state;
// results go back through return values and output pointers. vertexLayoutOf writes its output only
// on success, while stageSetupOf fills it even when it reports an error.
inline DWORD expand5(DWORD v) {
    return (v << 3) | (v >> 2);
}
// Repeating the top bits in the low ones stretches the range fully: 63 becomes 252 | 3 = 255,
// where a plain shift would stop at 252.
inline DWORD expand6(DWORD v) {
    return (v << 2) | (v >> 4);
}
// 8 bits to n bits, rounded to the nearest step.
inline DWORD reduce(DWORD v, DWORD maxValue) {
    // Adding 127 before dividing rounds to nearest: 128 in five bits is (128 * 31 + 127) / 255 =
    // 16, and 255 gives 31.
    return (v * maxValue + 127) / 255;
}

// Put together from single bytes, low byte first, so neither alignment nor the host's byte order
// matters.
inline WORD load16(const BYTE* p) {
    return WORD(p[0] | (p[1] << 8));
}
inline void store16(BYTE* p, WORD v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
inline DWORD load32(const BYTE* p) {
    DWORD v;
    // memcpy allows an unaligned pointer. The value is taken in host byte order, which matches the
    // pixel layout on little-endian machines.
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(BYTE* p, DWORD v) {
    std::memcpy(p, &v, 4);
}

} // namespace

UINT formatBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 0;
    }
}

bool formatHasAlpha(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_A8;
}

bool textureFormat(D3DFORMAT format) {
    // 24-bit pixels can be decoded and encoded but are not accepted for textures.
    return formatBytes(format) != 0 && format != D3DFMT_R8G8B8;
}

DWORD decodePixel(D3DFORMAT format, const BYTE* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return load32(p);
    case D3DFMT_X8R8G8B8:
        return load32(p) | 0xFF000000u;
    case D3DFMT_R8G8B8:
        // The bytes lie in memory as blue, green, red.
        return 0xFF000000u | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
    case D3DFMT_R5G6B5: {
        const DWORD v = load16(p);
        return 0xFF000000u | (expand5(v >> 11) << 16) | (expand6((v >> 5) & 0x3F) << 8) | expand5(v & 0x1F);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        const DWORD v = load16(p);
        // X1R5G5B5 is opaque whatever its top bit holds; in A1R5G5B5 that bit selects alpha 255 or
        // 0.
        const DWORD a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF : 0;
        return (a << 24) | (expand5((v >> 10) & 0x1F) << 16) | (expand5((v >> 5) & 0x1F) << 8) |
               expand5(v & 0x1F);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const DWORD v = load16(p);
        // Multiplying by 17 repeats the four bits: 8 becomes 0x88 and 15 becomes 255.
        const DWORD a = format == D3DFMT_X4R4G4B4 ? 0xFF : ((v >> 12) & 0xF) * 17;
        return (a << 24) | ((((v >> 8) & 0xF) * 17) << 16) | ((((v >> 4) & 0xF) * 17) << 8) | ((v & 0xF) * 17);
    }
    case D3DFMT_A8:
        // Alpha-only pixels decode with black colour.
        return DWORD(p[0]) << 24;
    case D3DFMT_L8:
        return 0xFF000000u | (DWORD(p[0]) * 0x010101u);
    default:
        return 0;
    }
}

void encodePixel(D3DFORMAT format, DWORD argb, BYTE* p) {
    const DWORD a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        store32(p, argb);
        break;
    case D3DFMT_X8R8G8B8:
        store32(p, argb | 0xFF000000u);
        break;
    case D3DFMT_R8G8B8:
        p[0] = BYTE(b), p[1] = BYTE(g), p[2] = BYTE(r);
        break;
    case D3DFMT_R5G6B5:
        store16(p, WORD((reduce(r, 31) << 11) | (reduce(g, 63) << 5) | reduce(b, 31)));
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        // A single alpha bit is set from 128 upwards; the X format has it set at all times.
        const DWORD top = format == D3DFMT_X1R5G5B5 || a >= 128 ? 0x8000 : 0;
        store16(p, WORD(top | (reduce(r, 31) << 10) | (reduce(g, 31) << 5) | reduce(b, 31)));
        break;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const DWORD alpha = format == D3DFMT_X4R4G4B4 ? 0xF : reduce(a, 15);
        store16(p, WORD((alpha << 12) | (reduce(r, 15) << 8) | (reduce(g, 15) << 4) | reduce(b, 15)));
        break;
    }
    case D3DFMT_A8:
        p[0] = BYTE(a);
        break;
    // The weights add up to 256, so white stays 255: (255 * 256 + 128) >> 8.
    case D3DFMT_L8:
        // Luminance with the usual weights of the colour channels.
        p[0] = BYTE((r * 77 + g * 150 + b * 29 + 128) >> 8);
        break;
    default:
        break;
    }
}

void decodeRow(D3DFORMAT format, const BYTE* source, DWORD* argb, UINT count) {
    if (format == D3DFMT_A8R8G8B8) {
        std::memcpy(argb, source, size_t(count) * 4);
        return;
    }
    // An unsupported format gives a step of 0, and decodePixel then fills the row with zeros
    // without reading the source.
    const UINT bytes = formatBytes(format);
    for (UINT i = 0; i < count; ++i)
        argb[i] = decodePixel(format, source + size_t(i) * bytes);
}

void encodeRow(D3DFORMAT format, const DWORD* argb, BYTE* dest, UINT count) {
    if (format == D3DFMT_A8R8G8B8) {
        std::memcpy(dest, argb, size_t(count) * 4);
        return;
    }
    // For an unsupported format encodePixel writes nothing, so the destination stays as it was.
    const UINT bytes = formatBytes(format);
    for (UINT i = 0; i < count; ++i)
        encodePixel(format, argb[i], dest + size_t(i) * bytes);
}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640 by 480 surface. Empty and
// inverted rectangles are refused.
bool rectInside(const RECT& r, UINT width, UINT height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && LONG(width) >= r.right &&
           LONG(height) >= r.bottom;
}

// Adds up offsets in the fixed order of a flexible vertex: position, normal, point size, diffuse,
// specular, texture coordinates. XYZ with normal, diffuse and one 2D set puts diffuse at 24 and
// the coordinates at 28, and the size is 36.
bool vertexLayoutOf(DWORD fvf, VertexLayout* layout) {
    VertexLayout l;
    l.fvf = fvf;
    UINT offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        offset = 12;
        break;
    case D3DFVF_XYZRHW:
        l.pretransformed = true;
        offset = 16;
        break;
    default:
        return false; // no position, or blend weights we do not skin with
    }
    // The upper sixteen bits hold the coordinate set sizes, two bits a set, and are read in the
    // loop below. Any other unlisted bit is refused, since it could change the layout.
    constexpr DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                            D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK | 0xFFFF0000u;
    if (fvf & ~known)
        return false;
    if (fvf & D3DFVF_NORMAL) {
        // Already transformed vertices are not lit and may not carry a normal.
        if (l.pretransformed)
            return false;
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = int(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    l.texSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, so it must be limited before the loop indexes texOffset
    // and shifts by 16 + 2 * i.
    if (l.texSets > 8)
        return false;
    for (UINT i = 0; i < l.texSets; ++i) {
        // Indexed by the two-bit size code, where 0 means two floats and 3 means one. A set with
        // code 1 therefore adds 12 bytes.
        static constexpr UINT floatsOf[4] = {2, 3, 4, 1};
        l.texOffset[i] = int(offset);
        offset += 4 * floatsOf[(fvf >> (16 + 2 * i)) & 3];
    }
    l.size = offset;
    *layout = l;
    return true;
}

UINT verticesFor(D3DPRIMITIVETYPE type, UINT n) {
    // The upper limit keeps the largest product, three vertices a triangle, within 32 bits.
    if (n == 0 || n > 0x3FFFFFFFu)
        return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return n * 2;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // Each triangle after the first adds one vertex, so 10 triangles take 12.
        return n + 2;
    default:
        return 0;
    }
}

namespace {

// One D3DTA_* value; false for the sources we have no input for.
bool argOf(DWORD value, Arg* arg) {
    // The modifier flags are filled in even when the source turns out to be unsupported.
    arg->complement = (value & D3DTA_COMPLEMENT) != 0;
    arg->alphaReplicate = (value & D3DTA_ALPHAREPLICATE) != 0;
    switch (value & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT: // stage 0: the diffuse colour
        arg->source = Source::Diffuse;
        return true;
    case D3DTA_TEXTURE:
        arg->source = Source::Texture;
        return true;
    case D3DTA_TFACTOR:
        arg->source = Source::Factor;
        return true;
    default:
        arg->source = Source::Diffuse; // specular and temporary registers
        return false;
    }
}

// One channel's operation; false when it is not one we compute.
bool channelOf(DWORD op, DWORD arg1, DWORD arg2, Channel* c, bool* argsOk) {
    Arg a1, a2;
    *argsOk = true;
    // Both arguments are read at once, but the SELECTARG operations report only on the one they
    // use, so a bad value in the unused one does no harm.
    const bool ok1 = argOf(arg1, &a1), ok2 = argOf(arg2, &a2);
    c->scale = 1.0f;
    c->args[2] = Arg{};
    switch (op) {
    case D3DTOP_SELECTARG1:
        c->op = Combine::Replace, c->args[0] = a1;
        *argsOk = ok1;
        return true;
    case D3DTOP_SELECTARG2:
        c->op = Combine::Replace, c->args[0] = a2;
        *argsOk = ok2;
        return true;
    default:
        break;
    }
    c->args[0] = a1, c->args[1] = a2;
    *argsOk = ok1 && ok2;
    switch (op) {
    case D3DTOP_MODULATE:
        c->op = Combine::Modulate;
        return true;
    case D3DTOP_MODULATE2X:
        c->op = Combine::Modulate, c->scale = 2.0f;
        return true;
    case D3DTOP_MODULATE4X:
        c->op = Combine::Modulate, c->scale = 4.0f;
        return true;
    case D3DTOP_ADD:
        c->op = Combine::Add;
        return true;
    case D3DTOP_ADDSIGNED:
        c->op = Combine::AddSigned;
        return true;
    case D3DTOP_ADDSIGNED2X:
        c->op = Combine::AddSigned, c->scale = 2.0f;
        return true;
    case D3DTOP_SUBTRACT:
        c->op = Combine::Subtract;
        return true;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
        c->op = Combine::Interpolate;
        // The third argument supplies the blend weight: the result is arg1 * alpha + arg2 * (1 -
        // alpha), with alpha from the source chosen here.
        c->args[2].source = op == D3DTOP_BLENDDIFFUSEALPHA   ? Source::Diffuse
                            : op == D3DTOP_BLENDTEXTUREALPHA ? Source::Texture
                                                             : Source::Factor;
        return true;
    default:
        // Modulate is left as a usable fallback while false reports the operation as unsupported.
        c->op = Combine::Modulate;
        return false;
    }
}

} // namespace

// Colour is judged before alpha and the first error is kept, so a bad colour operation hides a bad
// alpha argument.
HRESULT stageSetupOf(const DWORD* s, StageSetup* setup) {
    StageSetup out;
    HRESULT hr = D3D_OK;
    // Disabling the colour operation turns off the whole stage, so the alpha settings are not
    // looked at and the result is D3D_OK.
    if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
        out.textured = false;
        *setup = out;
        return hr;
    }
    bool argsOk = true;
    if (!channelOf(s[D3DTSS_COLOROP], s[D3DTSS_COLORARG1], s[D3DTSS_COLORARG2], &out.color, &argsOk))
        hr = D3DERR_UNSUPPORTEDCOLOROPERATION;
    else if (!argsOk)
        hr = D3DERR_UNSUPPORTEDCOLORARG;
    if (s[D3DTSS_ALPHAOP] == D3DTOP_DISABLE) {
        // The alpha of the stage's input, the diffuse alpha.
        out.alpha.op = Combine::Replace;
        out.alpha.args[0] = Arg{};
    } else if (!channelOf(s[D3DTSS_ALPHAOP], s[D3DTSS_ALPHAARG1], s[D3DTSS_ALPHAARG2], &out.alpha, &argsOk)) {
        if (hr == D3D_OK)
            hr = D3DERR_UNSUPPORTEDALPHAOPERATION;
    } else if (!argsOk && hr == D3D_OK) {
        hr = D3DERR_UNSUPPORTEDALPHAARG;
    }
    *setup = out;
    return hr;
}

} // namespace plat::d3d
