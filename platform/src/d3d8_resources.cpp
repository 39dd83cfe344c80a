// Textures, surfaces and vertex buffers: their CPU copies (which a texture level
// may give up while its device holds the texels), their locks, and the notes to
// the device's renderer when pixels or vertices change.
#include <algorithm>
#include <cstring>
#include <new>

#include "d3d8_internal.h"

namespace plat::d3d {
namespace {

// Zeroed storage, or null when the memory is not there.
std::unique_ptr<BYTE[]> allocate(uint64_t bytes) {
    // The size is checked as 64 bits before it is narrowed to size_t. A size of 0 also yields
    // null, so callers treat it as a failed allocation.
    if (bytes == 0 || bytes > kMaxSurfaceBytes)
        return nullptr;
    std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[size_t(bytes)]);
    if (p)
        std::memset(p.get(), 0, size_t(bytes));
    return p;
}

// Halves the longer side until it reaches 1 and counts the steps: 256 x 64 gives 9 levels.
UINT levelsOf(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

} // namespace

// Tracking needs a device, so a resource made without one is never registered, and the destructor
// tests the same flag before it unregisters.
Resource::Resource(DeviceBase* device, bool tracked) : device_(device), tracked_(tracked && device) {
    if (tracked_)
        device_->track(this);
}

Resource::~Resource() {
    if (tracked_ && device_)
        device_->untrack(this);
}

// Cuts the resource loose from its device while outside references may still hold it. The order
// matters: keepContents may read texels back through the device, so it must run before the
// renderer data is released and the pointer cleared. Afterwards the destructor skips untrack,
// because device_ is null.
void Resource::detach() {
    keepContents();
    releaseRendererData();
    device_ = nullptr;
}

// --- Surfaces ------------------------------------------------------------------------

Surface::Surface(Kind kind, DeviceBase* device, const D3DSURFACE_DESC& desc)
    : Resource(device, kind != Kind::Level), kind_(kind), desc_(desc) {}

// A level passes no device and is not tracked: it belongs to its texture and reaches the device
// through it. Rows are packed, so the pitch is just width times bytes per pixel.
Surface::Surface(Texture* container, UINT level, const D3DSURFACE_DESC& desc, std::unique_ptr<BYTE[]> bits)
    : Surface(Kind::Level, nullptr, desc) {
    container_ = container;
    level_ = level;
    pitch_ = desc.Width * formatBytes(desc.Format);
    bits_ = std::move(bits);
}

HRESULT Surface::createImage(DeviceBase* device, UINT width, UINT height, D3DFORMAT format, Surface** out) {
    const UINT bytes = formatBytes(format);
    if (width == 0 || height == 0 || bytes == 0)
        return D3DERR_INVALIDCALL;
    // Widened before multiplying: 65536 x 65536 at 4 bytes is 2^34, which would wrap to 0 in 32
    // bits and slip past the limit.
    const uint64_t size = uint64_t(width) * height * bytes;
    if (size > kMaxSurfaceBytes)
        return E_OUTOFMEMORY;
    std::unique_ptr<BYTE[]> bits = allocate(size);
    if (!bits)
        return E_OUTOFMEMORY;
    D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, UINT(size), D3DMULTISAMPLE_NONE,
                         width, height};
    auto* s = new Surface(Kind::Image, device, desc);
    s->pitch_ = width * bytes;
    s->bits_ = std::move(bits);
    *out = s;
    return D3D_OK;
}

// Holds no pixels of its own. Reads and writes go through the device, and a lock works on a
// temporary staging copy.
Surface* Surface::createBackBufferView(DeviceBase* device, const D3DSURFACE_DESC& desc, bool lockable) {
    auto* s = new Surface(Kind::BackBuffer, device, desc);
    s->pitch_ = desc.Width * formatBytes(desc.Format);
    s->lockable_ = lockable;
    return s;
}

// A level shares its texture's count, so holding one level keeps the whole texture alive, and a
// level is destroyed only along with its texture.
ULONG Surface::AddRef() {
    if (container_)
        return container_->AddRef();
    return ++refs_;
}

ULONG Surface::Release() {
    if (container_)
        return container_->Release();
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

DeviceBase* Surface::device() const {
    return container_ ? container_->owner() : device_;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    // One lock at a time per surface, even for rectangles that do not overlap, since only one
    // rectangle and one set of flags are remembered.
    if (!lockedRect || locked_)
        return D3DERR_INVALIDCALL;
    if (DeviceBase* d = device())
        if (HRESULT hr = d->injectedResult("LockRect"); hr != D3D_OK)
            return hr;
    const RECT whole = {0, 0, LONG(desc_.Width), LONG(desc_.Height)};
    const RECT r = rect ? *rect : whole;
    if (!rectInside(r, desc_.Width, desc_.Height))
        return D3DERR_INVALIDCALL;
    // Default-pool textures live in the renderer only, unless made for locking.
    if (container_ && container_->pool() == D3DPOOL_DEFAULT && !(container_->usage_ & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    const UINT bytes = formatBytes(desc_.Format);
    if (kind_ == Kind::BackBuffer) {
        if (!lockable_ || !device_)
            return D3DERR_INVALIDCALL;
        const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top);
        // The staging copy holds just the locked rectangle, so its pitch is the rectangle's width
        // rather than the surface's. It is filled from the back buffer first, so pixels the caller
        // leaves alone are written back unchanged.
        staging_.reset(new (std::nothrow) BYTE[size_t(w) * h * bytes]);
        if (!staging_)
            return E_OUTOFMEMORY;
        if (readRaw(r, staging_.get()) != D3D_OK) {
            staging_.reset();
            return D3DERR_INVALIDCALL;
        }
        lockedRect->pBits = staging_.get();
        lockedRect->Pitch = INT(w * bytes);
    } else {
        // Brings the texels back if the level had given up its copy; the caller then gets a
        // pointer straight into bits_.
        if (!restoreCopy())
            return D3DERR_INVALIDCALL;
        lockedRect->pBits = bits_.get() + size_t(r.top) * pitch_ + size_t(r.left) * bytes;
        lockedRect->Pitch = INT(pitch_);
    }
    // Recorded only once everything has succeeded, so a failed lock leaves the surface unlocked.
    locked_ = true;
    lockedRect_ = r;
    lockFlags_ = flags;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    // A read-only lock writes nothing back and sends no note to the renderer. Resetting the
    // staging copy does nothing for surfaces that have none.
    if (lockFlags_ & D3DLOCK_READONLY) {
        staging_.reset();
        return D3D_OK;
    }
    if (kind_ == Kind::BackBuffer) {
        HRESULT hr = writeRaw(lockedRect_, staging_.get());
        staging_.reset();
        return hr;
    }
    changed(lockedRect_);
    return D3D_OK;
}

// Only texture levels have a counterpart in the renderer; an image surface has nobody to tell.
void Surface::changed(const RECT& rect) {
    if (container_)
        container_->levelChanged(level_, rect);
}

// Makes sure bits_ exists, reading the level back from the device when it was dropped. It fails
// for back buffers, for a level whose device is gone, and when memory or the read fails; bits_
// then stays empty.
bool Surface::restoreCopy() {
    if (bits_)
        return true;
    DeviceBase* d = device();
    if (kind_ != Kind::Level || !d)
        return false;
    std::unique_ptr<BYTE[]> bits = allocate(uint64_t(pitch_) * desc_.Height);
    if (!bits || !d->readTexture(*container_, level_, bits.get()))
        return false;
    bits_ = std::move(bits);
    // Tells dropCopies to leave this texture alone from now on, so that the copies of a texture
    // read once are not dropped and fetched again.
    container_->keepCopies_ = true;
    return true;
}

// Takes packed rows in the surface's own format. It uses container_ unchecked, so only a texture
// level may come here; the callers deal with back buffers first.
HRESULT Surface::writeToDevice(const RECT& r, const BYTE* rows) {
    DeviceBase* d = device();
    return d && d->writeTexture(*container_, level_, r, rows) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Copies out the rectangle in the surface's own format with packed rows, whatever the pitch of the
// source. The back buffer is delivered as ARGB and encoded row by row.
HRESULT Surface::readRaw(const RECT& r, BYTE* out) {
    if (!rectInside(r, desc_.Width, desc_.Height))
        return D3DERR_INVALIDCALL;
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top), bytes = formatBytes(desc_.Format);
    if (kind_ == Kind::BackBuffer) {
        std::vector<DWORD> argb(size_t(w) * h);
        if (!device_ || !device_->readBackBuffer(r, argb.data()))
            return D3DERR_INVALIDCALL;
        for (UINT y = 0; y < h; ++y)
            encodeRow(desc_.Format, argb.data() + size_t(y) * w, out + size_t(y) * w * bytes, w);
        return D3D_OK;
    }
    if (!restoreCopy())
        return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < h; ++y)
        std::memcpy(out + size_t(y) * w * bytes, bits_.get() + size_t(r.top + y) * pitch_ + size_t(r.left) * bytes,
                    size_t(w) * bytes);
    return D3D_OK;
}

HRESULT Surface::writeRaw(const RECT& r, const BYTE* in) {
    if (!rectInside(r, desc_.Width, desc_.Height))
        return D3DERR_INVALIDCALL;
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top), bytes = formatBytes(desc_.Format);
    if (kind_ == Kind::BackBuffer) {
        std::vector<DWORD> argb(size_t(w) * h);
        for (UINT y = 0; y < h; ++y)
            decodeRow(desc_.Format, in + size_t(y) * w * bytes, argb.data() + size_t(y) * w, w);
        return device_ && device_->writeBackBuffer(r, argb.data()) ? D3D_OK : D3DERR_INVALIDCALL;
    }
    // With no CPU copy the rows go straight to the device, which avoids reading the whole level
    // back just to change part of it.
    if (!bits_)
        return writeToDevice(r, in);
    for (UINT y = 0; y < h; ++y)
        std::memcpy(bits_.get() + size_t(r.top + y) * pitch_ + size_t(r.left) * bytes, in + size_t(y) * w * bytes,
                    size_t(w) * bytes);
    changed(r);
    return D3D_OK;
}

HRESULT Surface::readArgb(const RECT& r, DWORD* out) {
    if (!rectInside(r, desc_.Width, desc_.Height))
        return D3DERR_INVALIDCALL;
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top), bytes = formatBytes(desc_.Format);
    if (kind_ == Kind::BackBuffer) {
        if (!device_ || !device_->readBackBuffer(r, out))
            return D3DERR_INVALIDCALL;
        // The alpha byte means nothing in a format without alpha, so callers see such pixels as
        // opaque: 0x00123456 becomes 0xFF123456.
        if (!formatHasAlpha(desc_.Format))
            for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
                out[i] |= 0xFF000000u;
        return D3D_OK;
    }
    if (!restoreCopy())
        return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < h; ++y)
        decodeRow(desc_.Format, bits_.get() + size_t(r.top + y) * pitch_ + size_t(r.left) * bytes,
                  out + size_t(y) * w, w);
    return D3D_OK;
}

HRESULT Surface::writeArgb(const RECT& r, const DWORD* in) {
    if (!rectInside(r, desc_.Width, desc_.Height))
        return D3DERR_INVALIDCALL;
    const UINT w = UINT(r.right - r.left), h = UINT(r.bottom - r.top), bytes = formatBytes(desc_.Format);
    if (kind_ == Kind::BackBuffer)
        return device_ && device_->writeBackBuffer(r, in) ? D3D_OK : D3DERR_INVALIDCALL;
    // As in writeRaw, a dropped copy is not restored; the pixels are converted into packed rows of
    // the level's format and sent on.
    if (!bits_) {
        std::vector<BYTE> rows(size_t(w) * h * bytes);
        for (UINT y = 0; y < h; ++y)
            encodeRow(desc_.Format, in + size_t(y) * w, rows.data() + size_t(y) * w * bytes, w);
        return writeToDevice(r, rows.data());
    }
    for (UINT y = 0; y < h; ++y)
        encodeRow(desc_.Format, in + size_t(y) * w, bits_.get() + size_t(r.top + y) * pitch_ + size_t(r.left) * bytes,
                  w);
    changed(r);
    return D3D_OK;
}

// Gives null for a null pointer or for a surface of another class, so callers can test the result.
Surface* ourSurface(IDirect3DSurface8* surface) {
    return dynamic_cast<Surface*>(surface);
}

// --- Textures ------------------------------------------------------------------------

Texture::Texture(DeviceBase* device, D3DFORMAT format, D3DPOOL pool, DWORD usage)
    : Resource(device), format_(format), pool_(pool), usage_(usage) {}

// Done here and not left to the base destructor, which runs when the Texture part is already gone
// and could no longer reach this class's release.
Texture::~Texture() {
    releaseRendererData();
}

// Frees the CPU copies of all levels unless one of them had to be read back before. restoreCopy
// can fetch the texels again while the device exists.
void Texture::dropCopies() {
    if (keepCopies_)
        return;
    for (std::unique_ptr<Surface>& level : levels_)
        level->bits_.reset();
}

void Texture::keepContents() {
    for (std::unique_ptr<Surface>& level : levels_)
        if (!level->restoreCopy()) // out of memory: the texels are lost, not the surface
            level->bits_ = allocate(uint64_t(level->pitch_) * level->desc_.Height);
}

// May run twice, from detach and again from the destructor. By then device_ is null, so the device
// is not called a second time.
void Texture::releaseRendererData() {
    if (device_)
        device_->releaseTexture(*this);
    renderer = RendererData{};
}

HRESULT Texture::create(DeviceBase* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, Texture** out) {
    const UINT bytes = formatBytes(format);
    const UINT maxLevels = levelsOf(width, height);
    // Zero asks for the full chain down to 1 x 1.
    if (levels == 0)
        levels = maxLevels;
    if (levels > maxLevels)
        return D3DERR_INVALIDCALL;
    // Adds up the whole chain before anything is allocated. Each side stops at 1, so 8 x 2 has the
    // levels 8 x 2, 4 x 1, 2 x 1 and 1 x 1, which is 16 + 4 + 2 + 1 = 23 pixels.
    uint64_t total = 0;
    for (UINT i = 0; i < levels; ++i)
        total += uint64_t(std::max(1u, width >> i)) * std::max(1u, height >> i) * bytes;
    if (total > kMaxSurfaceBytes)
        return E_OUTOFMEMORY;
    auto* t = new (std::nothrow) Texture(device, format, pool, usage);
    if (!t)
        return E_OUTOFMEMORY;
    for (UINT i = 0; i < levels; ++i) {
        const UINT w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        std::unique_ptr<BYTE[]> bits = allocate(uint64_t(w) * h * bytes);
        // Levels made so far belong to the texture and go with it.
        if (!bits) {
            t->Release();
            return E_OUTOFMEMORY;
        }
        D3DSURFACE_DESC desc{format, D3DRTYPE_SURFACE, usage, pool, w * h * bytes, D3DMULTISAMPLE_NONE, w, h};
        t->levels_.push_back(std::make_unique<Surface>(t, i, desc, std::move(bits)));
    }
    *out = t;
    return D3D_OK;
}

ULONG Texture::Release() {
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    *desc = levels_[level]->desc();
    desc->Type = D3DRTYPE_SURFACE;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    if (device_)
        if (HRESULT hr = device_->injectedResult("GetSurfaceLevel"); hr != D3D_OK)
            return hr;
    // The reference is taken on the texture, and levels_ still owns the surface. The caller's
    // Release on the surface comes back to the same count. The out pointer was cleared earlier, so
    // it is null after the later failures.
    AddRef();
    *surface = levels_[level].get();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
    if (level >= levels_.size())
        return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
}

void Texture::levelChanged(UINT level, const RECT& rect) {
    if (device_)
        device_->updateTexture(*this, level, rect);
}

// --- Vertex buffers --------------------------------------------------------------------

VertexBuffer::VertexBuffer(DeviceBase* device, const D3DVERTEXBUFFER_DESC& desc, std::unique_ptr<BYTE[]> data)
    : Resource(device), desc_(desc), data_(std::move(data)) {}

VertexBuffer::~VertexBuffer() {
    releaseRendererData();
}

void VertexBuffer::releaseRendererData() {
    if (device_)
        device_->releaseBuffer(*this);
    renderer = RendererData{};
}

HRESULT VertexBuffer::create(DeviceBase* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             VertexBuffer** out) {
    if (length > kMaxBufferBytes)
        return E_OUTOFMEMORY;
    std::unique_ptr<BYTE[]> data = allocate(length);
    if (!data)
        return E_OUTOFMEMORY;
    const D3DVERTEXBUFFER_DESC desc{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    auto* b = new (std::nothrow) VertexBuffer(device, desc, std::move(data));
    if (!b)
        return E_OUTOFMEMORY;
    *out = b;
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

// Locks may be nested. Each writing lock widens one dirty range, and the upload waits for the last
// Unlock. The pointer goes straight into data_, also for a discarding lock, which neither clears
// nor replaces the memory.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
    if (!data)
        return D3DERR_INVALIDCALL;
    if (device_)
        if (HRESULT hr = device_->injectedResult("Lock"); hr != D3D_OK)
            return hr;
    // Size 0 locks from the offset to the end.
    if (offset > desc_.Size || (size == 0 && offset == desc_.Size))
        return D3DERR_INVALIDCALL;
    if (size == 0)
        size = desc_.Size - offset;
    // The sum is taken in 64 bits: offset 16 with size 0xFFFFFFF8 would wrap to 8 in 32 bits and
    // pass the test.
    if (uint64_t(offset) + size > desc_.Size)
        return D3DERR_INVALIDCALL;
    if (!(flags & D3DLOCK_READONLY)) {
        // Equal ends mean that nothing is dirty yet. Otherwise the range grows to cover both:
        // locks of 0..64 and 128..192 leave 0..192, gap included.
        if (dirtyEnd_ == dirtyBegin_) {
            dirtyBegin_ = offset, dirtyEnd_ = offset + size;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, offset);
            dirtyEnd_ = std::max(dirtyEnd_, offset + size);
        }
        discard_ = discard_ || (flags & D3DLOCK_DISCARD);
    }
    ++lockCount_;
    *data = data_.get() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
    if (lockCount_ == 0)
        return D3DERR_INVALIDCALL;
    // Only the outermost Unlock uploads, and read-only locks alone leave the range empty, so
    // nothing is sent.
    if (--lockCount_ == 0 && dirtyEnd_ > dirtyBegin_) {
        if (device_) {
            // One discarding lock makes the whole buffer go up, even if only a small part was
            // locked.
            const bool whole = discard_ || (dirtyBegin_ == 0 && dirtyEnd_ == desc_.Size);
            device_->updateBuffer(*this, whole ? 0 : dirtyBegin_, whole ? desc_.Size : dirtyEnd_ - dirtyBegin_,
                                  whole);
        }
        // Cleared even without a device, so the next lock starts a fresh range.
        dirtyBegin_ = dirtyEnd_ = 0;
        discard_ = false;
    }
    return D3D_OK;
}

} // namespace plat::d3d
