// D3DX8: the matrix and vector maths (the same in every backend), texture
// creation at a size the device supports, and the pixel-rectangle copies from
// memory and between surfaces.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "d3d8_internal.h"
#include "qelplat/d3dx8.h"

// Arguments run row by row. The maths here treats a vector as a row on the left of the matrix, so
// f41, f42 and f43 hold the translation.
D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43,
                       float f44) {
    _11 = f11, _12 = f12, _13 = f13, _14 = f14;
    _21 = f21, _22 = f22, _23 = f23, _24 = f24;
    _31 = f31, _32 = f32, _33 = f33, _34 = f34;
    _41 = f41, _42 = f42, _43 = f43, _44 = f44;
}

// Passes this as both output and left operand, which works only because D3DXMatrixMultiply
// finishes its result in a local array first.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
    D3DXMatrixMultiply(this, this, &other);
    return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
    D3DXMATRIX out;
    D3DXMatrixMultiply(&out, this, &other);
    return out;
}

// Exact comparison of all sixteen floats with no tolerance: 0 equals -0, and a matrix holding a
// NaN is not equal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != other.m[r][c])
                return false;
    return true;
}

// With row vectors the product applies m1 first and m2 second. The sums go to r and are copied at
// the end, so out may be the same matrix as m1 or m2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] + m1->m[i][2] * m2->m[2][j] +
                      m1->m[i][3] * m2->m[3][j];
    std::memcpy(out->m, r, sizeof(r));
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// Angles are in radians. The product order means roll about z acts first, then pitch about x, then
// yaw about y; swapping factors changes the result. A yaw of a quarter turn alone takes (0, 0, 1)
// to (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    const D3DXMATRIX rz(cr, sr, 0, 0, -sr, cr, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX rx(1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1);
    const D3DXMATRIX ry(cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1);
    *out = rz * rx * ry;
    return out;
}

// Works from a double copy of m, so out may be m itself and less precision is lost in the
// differences. A singular matrix returns null and leaves out untouched, yet its determinant of 0
// is still reported.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Cofactor expansion through the 2x2 minors of the top and bottom row pairs.
    double a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] = m->m[r][c];
    // s0 to s5 are the minors of rows 0 and 1 for the column pairs 01, 02, 03, 12, 13 and 23. c0
    // to c5 below use the same pairs on rows 2 and 3.
    const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each top minor meets the bottom minor of the two other columns, so the indices of a pair add
    // up to 5. For a scaling by 2, 4 and 5, s0 = 8 and c5 = 5 give 40, and inv[0][0] becomes 4 * 5
    // / 40 = 0.5.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant)
        *determinant = float(det);
    // Only an exact zero counts as singular; a nearly singular matrix goes on and yields very
    // large elements.
    if (det == 0.0)
        return nullptr;
    const double k = 1.0 / det;
    double inv[4][4];
    inv[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
    inv[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
    inv[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
    inv[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
    inv[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
    inv[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
    inv[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
    inv[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
    inv[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
    inv[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
    inv[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
    inv[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
    inv[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
    inv[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
    inv[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
    inv[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = float(inv[r][c]);
    return out;
}

// w and h are the size of the view volume at the near plane. Depth maps zn to 0 and zf to 1: with
// zn = 1 and zf = 101 the terms are 1.01 and -1.01, so z = 101 gives 101 / 101 = 1. The sizes must
// not be zero, nor zn equal zf, since all of them end up in divisors.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    *out = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0,
                      zn * zf / (zn - zf), 0);
    return out;
}

// Takes v as the row (x, y, z, 1) and divides by the resulting w. All inputs are read before the
// first write, so out may be v.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const float x = v->x, y = v->y, z = v->z;
    const float w = x * m->_14 + y * m->_24 + z * m->_34 + m->_44;
    const float rx = x * m->_11 + y * m->_21 + z * m->_31 + m->_41;
    const float ry = x * m->_12 + y * m->_22 + z * m->_32 + m->_42;
    const float rz = x * m->_13 + y * m->_23 + z * m->_33 + m->_43;
    // A point on the eye plane (w = 0) has no projection; it stays where it is.
    const float k = w != 0.0f ? 1.0f / w : 1.0f;
    out->x = rx * k;
    out->y = ry * k;
    out->z = rz * k;
    return out;
}

namespace {

using plat::d3d::DeviceBase;
using plat::d3d::Surface;

// Gives 1 for 0, 128 for 100 and 256 for 256. The upper bound on p stops the shift at the top bit;
// without it a larger v would turn p into 0 and the loop would never end.
UINT roundUpToPowerOfTwo(UINT v) {
    UINT p = 1;
    while (p < v && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Lets the surface's device decide a result for the named call. Both loaders return anything other
// than D3D_OK before they touch a pixel; a surface without a device simply goes on.
HRESULT injected(const Surface* surface, const char* call) {
    DeviceBase* device = surface->device();
    return device ? device->injectedResult(call) : D3D_OK;
}

// The filter part of a D3DX filter value (dither and mirror bits aside).
bool filterOf(DWORD filter, DWORD* kind) {
    // The default is tested before the mask, because the mask would keep only its low byte and
    // lose the meaning.
    if (filter == D3DX_DEFAULT) {
        *kind = D3DX_FILTER_TRIANGLE;
        return true;
    }
    *kind = filter & 0xFF;
    return *kind >= D3DX_FILTER_NONE && *kind <= D3DX_FILTER_BOX;
}

// Blends the four channels separately, alpha like the others. Adding 0.5 rounds to nearest: from 0
// to 255 at t = 0.25 gives 63.75, stored as 64. With t between 0 and 1 no channel can spill into
// the next.
DWORD lerpArgb(DWORD a, DWORD b, float t) {
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        out |= DWORD(ca + (cb - ca) * t + 0.5f) << shift;
    }
    return out;
}

// Puts sw x sh source pixels (0xAARRGGBB) into a rectangle of the destination:
// copied as they are when the sizes agree or without a filter (what lies outside
// the source is transparent black), else scaled by nearest pixel or bilinearly.
HRESULT loadRect(Surface* dest, const RECT* destRect, std::vector<DWORD>& source, UINT sw, UINT sh, DWORD filter,
                 D3DCOLOR colorKey) {
    // The destination's lock, rectangle and filter are checked here for both loaders. The source
    // vector is changed in place by the colour key, so callers hand over a buffer of their own.
    const D3DSURFACE_DESC& d = dest->desc();
    const RECT r = destRect ? *destRect : RECT{0, 0, LONG(d.Width), LONG(d.Height)};
    DWORD kind;
    if (!plat::d3d::rectInside(r, d.Width, d.Height) || !filterOf(filter, &kind) || dest->locked())
        return D3DERR_INVALIDCALL;
    // The colour key becomes transparent black.
    if (colorKey != 0)
        for (DWORD& p : source)
            if (p == colorKey)
                p = 0;
    const UINT dw = UINT(r.right - r.left), dh = UINT(r.bottom - r.top);
    // Starts out all zero, which supplies the transparent black wherever an unscaled copy is
    // smaller than the rectangle.
    std::vector<DWORD> out(size_t(dw) * dh, 0);
    // Copies the overlap from the top-left corner. Without a filter, a 4 x 4 source in an 8 x 8
    // rectangle fills one quarter, and an 8 x 8 source in a 4 x 4 rectangle is cut.
    if ((dw == sw && dh == sh) || kind == D3DX_FILTER_NONE) {
        for (UINT y = 0; y < std::min(dh, sh); ++y)
            std::copy_n(source.data() + size_t(y) * sw, std::min(dw, sw), out.data() + size_t(y) * dw);
    } else if (kind == D3DX_FILTER_POINT) {
        // Samples at the centre of each destination pixel, in 64-bit integers so the products
        // cannot overflow. Going from 2 to 4 pixels, x = 0, 1, 2, 3 reads source columns 0, 0, 1,
        // 1.
        for (UINT y = 0; y < dh; ++y)
            for (UINT x = 0; x < dw; ++x)
                out[size_t(y) * dw + x] = source[size_t((2 * uint64_t(y) + 1) * sh / (2 * dh)) * sw +
                                                 size_t((2 * uint64_t(x) + 1) * sw / (2 * dw))];
    } else {
        // Clamping repeats the border pixels, since the four samples around an edge pixel can fall
        // one step outside the source.
        auto at = [&](int x, int y) {
            x = std::clamp(x, 0, int(sw) - 1), y = std::clamp(y, 0, int(sh) - 1);
            return source[size_t(y) * sw + size_t(x)];
        };
        // The linear, triangle and box filters all share this bilinear path. Halves line up the
        // pixel centres: from 2 to 4 pixels, x = 0 gives fx = -0.25. It needs floor, not
        // truncation, to get ix = -1 and tx = 0.75, so the weight stays between 0 and 1.
        for (UINT y = 0; y < dh; ++y) {
            const float fy = (float(y) + 0.5f) * float(sh) / float(dh) - 0.5f;
            const int iy = int(std::floor(fy));
            for (UINT x = 0; x < dw; ++x) {
                const float fx = (float(x) + 0.5f) * float(sw) / float(dw) - 0.5f;
                const int ix = int(std::floor(fx));
                const float tx = fx - float(ix), ty = fy - float(iy);
                out[size_t(y) * dw + x] = lerpArgb(lerpArgb(at(ix, iy), at(ix + 1, iy), tx),
                                                   lerpArgb(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
            }
        }
    }
    // The whole rectangle is passed on, zeros included, so keyed pixels are written as transparent
    // black instead of leaving the old destination pixels.
    return dest->writeArgb(r, out.data());
}

} // namespace

// The nearest texture the device can make: default sides of 256, powers of two
// where the device needs them, within its largest size and aspect ratio, and a
// format it samples.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3DCAPS8 caps{};
    if (HRESULT hr = device->GetDeviceCaps(&caps); hr != D3D_OK)
        return hr;
    UINT w = width == 0 || width == D3DX_DEFAULT ? 256 : width;
    UINT h = height == 0 || height == D3DX_DEFAULT ? 256 : height;
    // Rounding comes before the size limit: 300 becomes 512 and a limit of 256 then gives 256. A
    // limit that is itself a power of two keeps the side one.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2)
        w = roundUpToPowerOfTwo(w), h = roundUpToPowerOfTwo(h);
    w = std::min(w, std::max<UINT>(1, caps.MaxTextureWidth));
    h = std::min(h, std::max<UINT>(1, caps.MaxTextureHeight));
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        w = h = std::max(w, h);
    // A limit of 0 means there is none. The shorter side is doubled, so detail is not lost: 1024 x
    // 16 with a limit of 8 grows to 1024 x 128.
    if (caps.MaxTextureAspectRatio) {
        while (w / h > caps.MaxTextureAspectRatio)
            h *= 2;
        while (h / w > caps.MaxTextureAspectRatio)
            w *= 2;
    }
    // Zero asks CreateTexture for the full mip chain, so the default is turned into it and is not
    // capped below.
    UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) {
        levels = 1;
    } else if (levels != 0) {
        // Counts the levels down to 1 x 1 from the longer side: 256 gives 9, so a request for 12
        // levels is cut to 9.
        UINT most = 1;
        for (UINT side = std::max(w, h); side > 1; side >>= 1)
            ++most;
        levels = std::min(levels, most);
    }
    // 24-bit RGB is widened to 32 bits with no alpha, while an unknown or unsupported format falls
    // back to one with alpha.
    if (format == D3DFMT_UNKNOWN)
        format = D3DFMT_A8R8G8B8;
    else if (format == D3DFMT_R8G8B8)
        format = D3DFMT_X8R8G8B8;
    else if (!plat::d3d::textureFormat(format))
        format = D3DFMT_A8R8G8B8;
    return device->CreateTexture(w, h, levels, usage, format, pool, texture);
}

// Both palettes are ignored. The source rectangle is required because plain memory carries no
// size, whereas D3DXLoadSurfaceFromSurface can take the whole surface.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                  const void* source, D3DFORMAT sourceFormat, UINT sourcePitch,
                                  const PALETTEENTRY*, const RECT* sourceRect, DWORD filter, D3DCOLOR colorKey) {
    Surface* to = plat::d3d::ourSurface(dest);
    if (!to || !source || !sourceRect)
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = injected(to, "D3DXLoadSurfaceFromMemory"); hr != D3D_OK)
        return hr;
    const UINT bytes = plat::d3d::formatBytes(sourceFormat);
    const RECT& r = *sourceRect;
    // The rectangle counts from the start of the memory; each of its rows lies
    // within one pitch.
    if (bytes == 0 || r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        uint64_t(r.right) * bytes > sourcePitch)
        return D3DERR_INVALIDCALL;
    const UINT sw = UINT(r.right - r.left), sh = UINT(r.bottom - r.top);
    // The product is taken in 64 bits and limited before the vector is sized, so a huge rectangle
    // returns an error instead of attempting the allocation.
    if (uint64_t(sw) * sh * 4 > plat::d3d::kMaxSurfaceBytes)
        return E_OUTOFMEMORY;
    std::vector<DWORD> pixels(size_t(sw) * sh);
    const BYTE* base = static_cast<const BYTE*>(source);
    // Decodes only the wanted part of each row. With left 2, top 1, a pitch of 64 and 2 bytes per
    // pixel, the first row starts at byte 64 + 4 = 68.
    for (UINT y = 0; y < sh; ++y)
        plat::d3d::decodeRow(sourceFormat, base + size_t(r.top + y) * sourcePitch + size_t(r.left) * bytes,
                             pixels.data() + size_t(y) * sw, sw);
    return loadRect(to, destRect, pixels, sw, sh, filter, colorKey);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY*, const RECT* destRect,
                                   IDirect3DSurface8* source, const PALETTEENTRY*, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colorKey) {
    Surface* to = plat::d3d::ourSurface(dest);
    Surface* from = plat::d3d::ourSurface(source);
    // A locked source is refused here; loadRect makes the same test on the destination.
    if (!to || !from || from->locked())
        return D3DERR_INVALIDCALL;
    if (HRESULT hr = injected(to, "D3DXLoadSurfaceFromSurface"); hr != D3D_OK)
        return hr;
    const D3DSURFACE_DESC& s = from->desc();
    const RECT r = sourceRect ? *sourceRect : RECT{0, 0, LONG(s.Width), LONG(s.Height)};
    if (!plat::d3d::rectInside(r, s.Width, s.Height))
        return D3DERR_INVALIDCALL;
    const UINT sw = UINT(r.right - r.left), sh = UINT(r.bottom - r.top);
    // The source is read completely into this buffer before anything is written, so both surfaces
    // may be the same one with overlapping rectangles.
    std::vector<DWORD> pixels(size_t(sw) * sh);
    if (HRESULT hr = from->readArgb(r, pixels.data()); hr != D3D_OK)
        return hr;
    return loadRect(to, destRect, pixels, sw, sh, filter, colorKey);
}
