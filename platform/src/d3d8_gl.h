// The OpenGL entry points the GL Direct3D backend uses, loaded from the context
// (no link-time GL), and access to a GL device's context for the plain-GL
// yardstick of the benchmarks.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
// Has to be defined before SDL_opengl.h is included, since the extension header declares functions
// such as glCreateShader and glGenBuffers as prototypes only when this macro is set. Without those
// declarations, decltype(::glCreateShader) in the member list would not compile. The prototypes
// are used only inside decltype, which is never evaluated, so naming them creates no reference for
// the linker to resolve. The #ifndef guard lets a build that already defines the macro pass
// without a redefinition warning.
#define GL_GLEXT_PROTOTYPES 1 // declarations only, for the function types
#endif
#include <SDL.h>
#include <SDL_opengl.h>

#include <type_traits>

#include "qelplat/d3d8.h"

namespace plat::d3d {

// Holds a table of OpenGL function pointers, so that GL is called through members such as
// gl.Clear(...) instead of linked symbols. One macro list names the entry points and is expanded
// here into typed members, all null until load() fills them. A call through the table before that
// would jump through a null pointer. ProvokingVertex and bgraColors stand outside the list because
// they describe what a context may lack, so code has to test them before relying on them.
// currentGL() hands out the table read-only, together with the side effect of making the device's
// context current, and its result needs a null check first.
struct GL {
// Each row pairs the member name with the real GL name, and X is supplied by whoever expands the
// list. Adding an entry point takes one row, and its second column must be a function the GL
// headers declare. The macro stays defined after the struct, so other code that includes this
// header can walk the same rows and keep in step with the members. Every row but the last needs
// its trailing backslash, and a // comment inside the list would swallow the rows after it.
#define QEL_GL_FUNCTIONS(X)                                                                                  \
    X(GetString, glGetString)                                                                                \
    X(GetError, glGetError)                                                                                  \
    X(GetIntegerv, glGetIntegerv)                                                                            \
    X(Viewport, glViewport)                                                                                  \
    X(Scissor, glScissor)                                                                                    \
    X(ClearColor, glClearColor)                                                                              \
    X(Clear, glClear)                                                                                        \
    X(ColorMask, glColorMask)                                                                                \
    X(Enable, glEnable)                                                                                      \
    X(Disable, glDisable)                                                                                    \
    X(BlendFunc, glBlendFunc)                                                                                \
    X(AlphaFunc, glAlphaFunc)                                                                                \
    X(CullFace, glCullFace)                                                                                  \
    X(FrontFace, glFrontFace)                                                                                \
    X(PolygonMode, glPolygonMode)                                                                            \
    X(ShadeModel, glShadeModel)                                                                              \
    X(MatrixMode, glMatrixMode)                                                                              \
    X(LoadMatrixf, glLoadMatrixf)                                                                            \
    X(ReadPixels, glReadPixels)                                                                              \
    X(DrawPixels, glDrawPixels)                                                                              \
    X(PixelStorei, glPixelStorei)                                                                            \
    X(GenTextures, glGenTextures)                                                                            \
    X(DeleteTextures, glDeleteTextures)                                                                      \
    X(BindTexture, glBindTexture)                                                                            \
    X(TexImage2D, glTexImage2D)                                                                              \
    X(TexSubImage2D, glTexSubImage2D)                                                                        \
    X(GetTexImage, glGetTexImage)                                                                            \
    X(TexParameteri, glTexParameteri)                                                                        \
    X(TexParameterfv, glTexParameterfv)                                                                      \
    X(TexEnvi, glTexEnvi)                                                                                    \
    X(EnableClientState, glEnableClientState)                                                                \
    X(DisableClientState, glDisableClientState)                                                              \
    X(VertexPointer, glVertexPointer)                                                                        \
    X(ColorPointer, glColorPointer)                                                                          \
    X(TexCoordPointer, glTexCoordPointer)                                                                    \
    X(Color4ub, glColor4ub)                                                                                  \
    X(TexCoord2f, glTexCoord2f)                                                                              \
    X(DrawArrays, glDrawArrays)                                                                              \
    X(BlendEquation, glBlendEquation)                                                                        \
    X(WindowPos2i, glWindowPos2i)                                                                            \
    X(GenBuffers, glGenBuffers)                                                                              \
    X(DeleteBuffers, glDeleteBuffers)                                                                        \
    X(BindBuffer, glBindBuffer)                                                                              \
    X(BufferData, glBufferData)                                                                              \
    X(BufferSubData, glBufferSubData)                                                                        \
    X(CreateShader, glCreateShader)                                                                          \
    X(ShaderSource, glShaderSource)                                                                          \
    X(CompileShader, glCompileShader)                                                                        \
    X(GetShaderiv, glGetShaderiv)                                                                            \
    X(GetShaderInfoLog, glGetShaderInfoLog)                                                                  \
    X(DeleteShader, glDeleteShader)                                                                          \
    X(CreateProgram, glCreateProgram)                                                                        \
    X(AttachShader, glAttachShader)                                                                          \
    X(LinkProgram, glLinkProgram)                                                                            \
    X(GetProgramiv, glGetProgramiv)                                                                          \
    X(UseProgram, glUseProgram)                                                                              \
    X(DeleteProgram, glDeleteProgram)                                                                        \
    X(GetUniformLocation, glGetUniformLocation)                                                              \
    X(Uniform1i, glUniform1i)                                                                                \
    X(Uniform4fv, glUniform4fv)                                                                              \
    X(BindAttribLocation, glBindAttribLocation)                                                              \
    X(VertexAttrib1f, glVertexAttrib1f)                                                                      \
    X(VertexAttrib4f, glVertexAttrib4f)

// Takes the type from the header's own prototype, so parameters and calling convention cannot
// drift from the real function. For the row X(Clear, glClear), decltype gives the function type
// taking a GLbitfield, add_pointer_t turns it into a pointer to that function, and the member
// becomes Clear, initially null. The leading :: forces lookup in the global namespace, where GL
// declares its functions.
#define QEL_GL_MEMBER(name, gl) std::add_pointer_t<decltype(::gl)> name = nullptr;
    // Expands to one pointer member per row. The helper macro is undefined straight afterwards,
    // while the list itself remains usable.
    QEL_GL_FUNCTIONS(QEL_GL_MEMBER)
#undef QEL_GL_MEMBER
    // Optional: D3D's flat shading takes a triangle's first vertex, GL's its last.
    void(APIENTRY* ProvokingVertex)(GLenum) = nullptr;
    // When true, glColorPointer may be given GL_BGRA in place of the component count 4, with
    // unsigned bytes. That matches a D3D colour in little-endian memory: 0xFFFF8000 is stored as
    // 00 80 FF FF, meaning blue 0, green 128, red 255, alpha 255. Read as plain RGBA, the same
    // bytes would swap red and blue. It starts false, so support is never assumed by default.
    bool bgraColors = false; // GL_BGRA as a colour array size

    // Needs the GL context to be current, because entry points are looked up for a context and on
    // some platforms are valid only for it. Check the result before calling through the table.
    bool load();
};

// The GL functions of a GL device with its context made current; null for a
// device of another backend.
const GL* currentGL(IDirect3DDevice8* device);

} // namespace plat::d3d
