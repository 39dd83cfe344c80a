// The plain-GL yardstick of the benchmarks: the same quads the Direct3D layer
// draws, with direct GL calls on the device's context.
#include <cstring>

#include "d3d8_gl.h"
#include "qelplat/gl_reference.h"

namespace plat::glref {

// Keeps a set of textured, alpha-blended quads ready and redraws them with one draw call each.
// create copies the quads and matrices and uploads one texture and one vertex buffer per quad;
// drawFrame sets the state and draws, and the destructor deletes the GL names. quads[i] and
// buffers[i] belong together by index. No reference is taken on the device here, so it has to
// outlive the batch: drawing and destruction both go back through it for the GL functions.
struct QuadBatch::Impl {
    IDirect3DDevice8* device;
    const d3d::GL* gl;
    std::vector<Quad> quads;
    std::vector<GLuint> buffers;
    GLuint texture = 0;
    D3DMATRIX view, projection;
    int width = 0, height = 0;
};

QuadBatch::QuadBatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<QuadBatch> QuadBatch::create(IDirect3DDevice8* device, const std::vector<Quad>& quads,
                                             const D3DMATRIX& view, const D3DMATRIX& projection, UINT side) {
    const d3d::GL* gl = d3d::currentGL(device);
    if (!gl)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->device = device;
    impl->gl = gl;
    impl->quads = quads;
    impl->view = view;
    impl->projection = projection;
    IDirect3DSurface8* back = nullptr;
    if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) == D3D_OK) {
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        impl->width = int(desc.Width), impl->height = int(desc.Height);
        back->Release();
    }
    std::vector<DWORD> texels(size_t(side) * side);
    // Opaque noise from a multiplicative hash: index 1 gives 2654435761 (0x9E3779B1), which
    // shifted right by 8 is 0x9E3779, so the texel is 0xFF9E3779.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | DWORD(i * 2654435761u >> 8);
    gl->GenTextures(1, &impl->texture);
    gl->BindTexture(GL_TEXTURE_2D, impl->texture);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(side), GLsizei(side), 0, GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    // 24 bytes without padding: position at 0, colour at 12, texture coordinates at 16. drawFrame
    // passes these numbers literally, so a change here must be made there too.
    struct Vertex {
        float x, y, z;
        DWORD color;
        float u, v;
    };
    for (const Quad& q : quads) {
        const float h = q.size / 2;
        const Vertex v[4] = {{-h, h, 0, q.color, 0, 0},
                             {h, h, 0, q.color, 1, 0},
                             {-h, -h, 0, q.color, 0, 1},
                             {h, -h, 0, q.color, 1, 1}};
        GLuint name = 0;
        gl->GenBuffers(1, &name);
        gl->BindBuffer(GL_ARRAY_BUFFER, name);
        gl->BufferData(GL_ARRAY_BUFFER, sizeof(v), v, GL_DYNAMIC_DRAW);
        impl->buffers.push_back(name);
    }
    return std::unique_ptr<QuadBatch>(new QuadBatch(std::move(impl)));
}

QuadBatch::~QuadBatch() {
    const d3d::GL* gl = d3d::currentGL(impl_->device);
    gl->DeleteBuffers(GLsizei(impl_->buffers.size()), impl_->buffers.data());
    gl->DeleteTextures(1, &impl_->texture);
}

void QuadBatch::drawFrame() {
    const d3d::GL& gl = *d3d::currentGL(impl_->device);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.UseProgram(0); // GL's fixed pipeline, not the layer's stage program
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.0f);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, impl_->texture);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(&impl_->projection.m[0][0]);
    gl.MatrixMode(GL_MODELVIEW);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    const D3DMATRIX& view = impl_->view;
    for (size_t i = 0; i < impl_->quads.size(); ++i) {
        // World (a translation) times view, as a row-vector matrix.
        float mv[16];
        std::memcpy(mv, &view.m[0][0], sizeof(mv));
        const Quad& q = impl_->quads[i];
        // Row-vector matrices keep the translation in elements 12 to 15, where GL's column-major
        // layout has it too, so no transpose is needed. With an identity view, a quad at (10, 20)
        // gets mv[12] = 10 and mv[13] = 20.
        for (int j = 0; j < 4; ++j)
            mv[12 + j] += q.x * view.m[0][j] + q.y * view.m[1][j];
        gl.LoadMatrixf(mv);
        gl.BindBuffer(GL_ARRAY_BUFFER, impl_->buffers[i]);
        gl.VertexPointer(3, GL_FLOAT, 24, nullptr);
        gl.ColorPointer(gl.bgraColors ? GL_BGRA : 4, GL_UNSIGNED_BYTE, 24, reinterpret_cast<const void*>(uintptr_t(12)));
        gl.TexCoordPointer(2, GL_FLOAT, 24, reinterpret_cast<const void*>(uintptr_t(16)));
        gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Reading a pixel back into client memory makes GL finish the drawing that affects it, so the
    // time of a frame includes rendering and not just the queueing of commands.
    DWORD pixel = 0;
    gl.ReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
}

} // namespace plat::glref
