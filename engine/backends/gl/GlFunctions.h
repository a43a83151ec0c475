/*
 * Gives the GL renderer its own types, constants and table of function pointers, so it needs no
 * system GL header. One macro list names each function with its return type and parameters, and
 * the struct at the end expands that list into its members. A renderer fills its table with load()
 * while its context is current, before any other GL call, and then makes its calls through the
 * table. The constants are the values passed to those calls, so they must match the numbers fixed
 * by the GL standard.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The OpenGL ES 2.0 calls the GL renderer makes, loaded at run time through whatever makes the
// context (SDL on the desktop, the browser's WebGL, a phone's EGL). Every call and constant
// here is in OpenGL ES 2.0 and WebGL 1, and in desktop OpenGL 2.0 with framebuffer objects, so
// one renderer serves all three. Declared here rather than taken from a system header, which
// differs between desktop GL and GL ES and is missing on some platforms.

#if defined(_WIN32)
#define WINGFIRE_GL_API __stdcall
#else
#define WINGFIRE_GL_API
#endif

namespace engine::gl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLsizei = int;
using GLuint = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// GetError clears what it reports, so textureFor() calls it until this value comes back before an
// upload; otherwise an older error would be blamed on the new texture.
inline constexpr GLenum kNoError = 0;
inline constexpr GLenum kFalse = 0;
// As the normalized argument of VertexAttribPointer this maps the whole integer range to 0 to 1: a
// colour byte of 255 and a texture coordinate of 65535 both arrive as 1.0. Positions are floats
// and pass kFalse.
inline constexpr GLenum kTrue = 1;
inline constexpr GLenum kTriangles = 0x0004;
inline constexpr GLenum kOne = 1;
// Paired with kOne for premultiplied colour: result = source + destination * (1 - alpha). White at
// alpha 0.5 is stored as 0.5, so over a red channel of 1.0 it gives 0.5 + 0.5 = 1.0, and over
// black 0.5. Straight-alpha pixels would come out too bright.
inline constexpr GLenum kOneMinusSrcAlpha = 0x0303;
inline constexpr GLenum kBlend = 0x0BE2;
inline constexpr GLenum kDepthTest = 0x0B71;
// Disabled in setUp(), since a mirrored quad has its winding reversed and culling could drop it.
inline constexpr GLenum kCullFace = 0x0B44;
// Clear obeys the scissor too, so the renderer enables this only around the draw calls; left on,
// the next frame's clear would miss the bars around a letterboxed picture.
inline constexpr GLenum kScissorTest = 0x0C11;
inline constexpr GLenum kDither = 0x0BD0;
// Set to 4, which RGBA rows always meet without padding: a row 3 pixels wide is 12 bytes. Tightly
// packed images can therefore be uploaded and read back as they are.
inline constexpr GLenum kUnpackAlignment = 0x0CF5;
inline constexpr GLenum kPackAlignment = 0x0D05;
// The limit applies to width and height separately. A picture over it in either is not uploaded,
// and the calls that use it are skipped.
inline constexpr GLenum kMaxTextureSize = 0x0D33;
inline constexpr GLenum kUnsignedByte = 0x1401;
// Type of both the indices and the packed texture coordinates. A draw of 16,384 quads has 65,536
// vertices, so its highest index, 65,535, just fits.
inline constexpr GLenum kUnsignedShort = 0x1403;
inline constexpr GLenum kFloat = 0x1406;
// Serves as internal format and as pixel format, which GL ES 2.0 requires to be equal. TexImage2D
// takes the internal format as a GLint, hence the casts at its calls.
inline constexpr GLenum kRgba = 0x1908;
inline constexpr GLenum kVendor = 0x1F00;
inline constexpr GLenum kRenderer = 0x1F01;
// The string may start with words, so majorVersion() reads from the first digit: "OpenGL ES 3.2"
// gives 3, and anything below 2 makes the set-up fail.
inline constexpr GLenum kVersion = 0x1F02;
// Must be set as the minifying filter: GL's default expects mipmaps, and a texture with only level
// 0 would count as incomplete and not show its picture.
inline constexpr GLenum kLinear = 0x2601;
inline constexpr GLenum kTextureMagFilter = 0x2800;
inline constexpr GLenum kTextureMinFilter = 0x2801;
inline constexpr GLenum kTextureWrapS = 0x2802;
inline constexpr GLenum kTextureWrapT = 0x2803;
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kClampToEdge = 0x812F;
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kColorBufferBit = 0x00004000;
inline constexpr GLenum kArrayBuffer = 0x8892;
// While a buffer is bound here, the last argument of DrawElements is a byte offset into it and not
// an address: starting at quad 10 means 10 * 6 * 2 = 120.
inline constexpr GLenum kElementArrayBuffer = 0x8893;
// For the vertex buffers, refilled as frames are drawn. Storage grows to one and a half times the
// need, at least 65,536 bytes: 40,000 bytes get 65,536 and 100,000 get 150,000. The index buffer
// never changes and uses kStaticDraw.
inline constexpr GLenum kStreamDraw = 0x88E0;
inline constexpr GLenum kStaticDraw = 0x88E4;
inline constexpr GLenum kFragmentShader = 0x8B30;
inline constexpr GLenum kVertexShader = 0x8B31;
inline constexpr GLenum kCompileStatus = 0x8B81;
inline constexpr GLenum kLinkStatus = 0x8B82;
inline constexpr GLenum kInfoLogLength = 0x8B84;
// Binding 0 here selects the context's default framebuffer. readFrame() binds one of its own and
// must return to 0 before deleting it.
inline constexpr GLenum kFramebuffer = 0x8D40;
inline constexpr GLenum kColorAttachment0 = 0x8CE0;
// readFrame() draws and reads only on this status; on another it cleans up and returns no image.
inline constexpr GLenum kFramebufferComplete = 0x8CD5;

// name, return type, parameters: every function the renderer calls.
#define WINGFIRE_GL_FUNCTIONS(X)                                                                \
    X(GetString, const GLubyte*, (GLenum name))                                                 \
    X(GetIntegerv, void, (GLenum name, GLint * data))                                           \
    X(GetError, GLenum, ())                                                                     \
    X(Viewport, void, (GLint x, GLint y, GLsizei w, GLsizei h))                                 \
    X(Scissor, void, (GLint x, GLint y, GLsizei w, GLsizei h))                                  \
    X(ClearColor, void, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                           \
    X(Clear, void, (GLbitfield mask))                                                           \
    X(Enable, void, (GLenum cap))                                                               \
    X(Disable, void, (GLenum cap))                                                              \
    X(BlendFunc, void, (GLenum src, GLenum dst))                                                \
    X(PixelStorei, void, (GLenum name, GLint value))                                            \
    X(Flush, void, ())                                                                          \
    X(Finish, void, ())                                                                         \
    X(GenTextures, void, (GLsizei n, GLuint * textures))                                        \
    X(DeleteTextures, void, (GLsizei n, const GLuint* textures))                                \
    X(BindTexture, void, (GLenum target, GLuint texture))                                       \
    X(ActiveTexture, void, (GLenum unit))                                                       \
    X(TexParameteri, void, (GLenum target, GLenum name, GLint value))                           \
    X(TexImage2D, void,                                                                         \
      (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,    \
       GLenum format, GLenum type, const void* pixels))                                         \
    X(CreateShader, GLuint, (GLenum type))                                                      \
    X(ShaderSource, void,                                                                       \
      (GLuint shader, GLsizei count, const GLchar* const* text, const GLint* len))              \
    X(CompileShader, void, (GLuint shader))                                                     \
    X(GetShaderiv, void, (GLuint shader, GLenum name, GLint * value))                           \
    X(GetShaderInfoLog, void, (GLuint shader, GLsizei size, GLsizei * length, GLchar * log))    \
    X(DeleteShader, void, (GLuint shader))                                                      \
    X(CreateProgram, GLuint, ())                                                                \
    X(AttachShader, void, (GLuint program, GLuint shader))                                      \
    X(BindAttribLocation, void, (GLuint program, GLuint index, const GLchar* name))             \
    X(LinkProgram, void, (GLuint program))                                                      \
    X(GetProgramiv, void, (GLuint program, GLenum name, GLint * value))                         \
    X(GetProgramInfoLog, void, (GLuint program, GLsizei size, GLsizei * length, GLchar * log))  \
    X(UseProgram, void, (GLuint program))                                                       \
    X(DeleteProgram, void, (GLuint program))                                                    \
    X(GetUniformLocation, GLint, (GLuint program, const GLchar* name))                          \
    X(Uniform1i, void, (GLint location, GLint value))                                           \
    X(Uniform4f, void, (GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w))            \
    X(GenBuffers, void, (GLsizei n, GLuint * buffers))                                          \
    X(DeleteBuffers, void, (GLsizei n, const GLuint* buffers))                                  \
    X(BindBuffer, void, (GLenum target, GLuint buffer))                                         \
    X(BufferData, void, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))       \
    X(BufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data)) \
    X(EnableVertexAttribArray, void, (GLuint index))                                            \
    X(VertexAttribPointer, void,                                                                \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,             \
       const void* at))                                                                         \
    X(DrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void* indices))       \
    X(GenFramebuffers, void, (GLsizei n, GLuint * framebuffers))                                \
    X(DeleteFramebuffers, void, (GLsizei n, const GLuint* framebuffers))                        \
    X(BindFramebuffer, void, (GLenum target, GLuint framebuffer))                               \
    X(FramebufferTexture2D, void,                                                               \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))        \
    X(CheckFramebufferStatus, GLenum, (GLenum target))                                          \
    X(ReadPixels, void,                                                                         \
      (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels))

/// The loaded entry points of one context.
struct Functions {
// Turns one row of the list into a pointer member, so Flush becomes a void function pointer
// without parameters. Each starts null, which lets the renderer's destructor test DeleteTextures
// and leave when nothing was loaded. The calling convention is part of the type because a mismatch
// on 32-bit Windows would corrupt the stack.
#define WINGFIRE_GL_MEMBER(name, ret, params) ret(WINGFIRE_GL_API* name) params = nullptr;
    WINGFIRE_GL_FUNCTIONS(WINGFIRE_GL_MEMBER)
#undef WINGFIRE_GL_MEMBER

    /// Looks every function up through `getProcAddress` (such as SDL_GL_GetProcAddress) in the
    /// current context. False, with the first missing name in `missing`, when one is absent.
    bool load(void* (*getProcAddress)(const char* name), std::string& missing);
};

}  // namespace engine::gl
