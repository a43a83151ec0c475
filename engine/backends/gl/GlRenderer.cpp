#include "engine/backends/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/View.h"

namespace engine {

using namespace gl;

namespace {

// Indices are 16 bits (all that GL ES 2.0 and WebGL 1 promise), so one draw reaches 65,536
// vertices: a longer call is drawn in parts of this many quads.
constexpr std::size_t kQuadsPerDraw = 16384;

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;
constexpr GLuint kColorAttribute = 2;

// GLSL ES 1.00 and desktop GLSL 1.10 alike: no version line, precision only where it exists.
// Two programs: one for calls with a tinted or faded vertex, one for calls drawn as their
// texture shows (most of a frame), which interpolates no colour and multiplies none, a saving
// on every pixel of a rasteriser that runs on the CPU. The vertex colour is straight alpha;
// textures are premultiplied, so the colour is made so too.
constexpr const char* kTintedVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_transform;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
}
)";

constexpr const char* kPlainVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_transform;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_transform.xy + u_transform.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// High precision where the device has it: texture coordinates of a 2048-texel sheet need more
// than medium precision's 10 bits to land on the right texel.
#define WINGFIRE_FRAGMENT_PRECISION       \
    "#ifdef GL_ES\n"                      \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n" \
    "precision highp float;\n"            \
    "#else\n"                             \
    "precision mediump float;\n"          \
    "#endif\n"                            \
    "#endif\n"

constexpr const char* kTintedFragmentSource = WINGFIRE_FRAGMENT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

constexpr const char* kPlainFragmentSource = WINGFIRE_FRAGMENT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

std::string glString(const Functions& f, GLenum name) {
    const GLubyte* text = f.GetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The major version of a GL_VERSION string: "4.5 (Compatibility Profile) Mesa", "OpenGL ES 3.2".
int majorVersion(const std::string& version) {
    const std::size_t digit = version.find_first_of("0123456789");
    return digit == std::string::npos ? 0 : std::atoi(version.c_str() + digit);
}

}  // namespace

// What a Texture carries for this renderer. The renderer keeps the live ones so that it can
// delete their GL textures while its context is still current; a handle whose renderer is gone
// is an empty shell that only the Texture still frees.
struct GlRenderer::Handle {
    static constexpr std::uint32_t kMagic = 0x474c5458;  // tells our handles from other backends'
    std::uint32_t magic = kMagic;
    GLuint texture = 0;
    GlRenderer* owner = nullptr;
    bool opaque = false;
};

GlRenderer::GlRenderer(GlContext context, Size framePixels)
    : m_context(std::move(context)), m_frameSize(framePixels) {
    m_ready = setUp();
}

bool GlRenderer::setUp() {
    std::string missing;
    if (!m_gl.load(m_context.getProcAddress, missing)) {
        m_error = "the GL context has no " + missing;
        return false;
    }
    const std::string version = glString(m_gl, kVersion);
    m_description = glString(m_gl, kRenderer) + ", " + version;
    if (majorVersion(version) < 2) {
        m_error = "the GL context is older than 2.0 (" + version + ")";
        return false;
    }
    m_gl.GetIntegerv(kMaxTextureSize, &m_maxTextureSize);

    if (!link(m_tinted, kTintedVertexSource, kTintedFragmentSource) ||
        !link(m_plain, kPlainVertexSource, kPlainFragmentSource)) {
        return false;
    }
    m_gl.UseProgram(m_tinted.id);
    m_usedProgram = &m_tinted;

    // The same triangles for every quad, so one static index buffer serves every draw.
    std::vector<std::uint16_t> indices(kQuadsPerDraw * 6);
    writeQuadIndices(indices.data(), 0, kQuadsPerDraw);
    m_gl.GenBuffers(1, &m_indexBuffer);
    m_gl.BindBuffer(kElementArrayBuffer, m_indexBuffer);
    m_gl.BufferData(kElementArrayBuffer,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                    kStaticDraw);
    m_gl.GenBuffers(static_cast<GLsizei>(kVertexBuffers), m_vertexBuffers);
    m_gl.BindBuffer(kArrayBuffer, m_vertexBuffers[0]);
    m_gl.EnableVertexAttribArray(kPositionAttribute);
    m_gl.EnableVertexAttribArray(kTexCoordAttribute);
    m_gl.EnableVertexAttribArray(kColorAttribute);

    // Untextured quads sample one white texel, so that one shader draws everything.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    m_gl.GenTextures(1, &m_white);
    m_gl.ActiveTexture(kTexture0);
    m_gl.BindTexture(kTexture2D, m_white);
    m_gl.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba), 1, 1, 0, kRgba, kUnsignedByte, white);
    m_gl.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinear));
    m_gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));
    m_boundTexture = m_white;

    m_gl.Disable(kDepthTest);
    m_gl.Disable(kCullFace);
    m_gl.Disable(kScissorTest);
    m_gl.Disable(kDither);
    m_gl.Disable(kBlend);
    m_blending = false;
    m_gl.BlendFunc(kOne, kOneMinusSrcAlpha);
    m_gl.PixelStorei(kUnpackAlignment, 4);
    m_gl.PixelStorei(kPackAlignment, 4);
    if (m_gl.GetError() != kNoError) {
        m_error = "the GL context refused the renderer's set-up";
        return false;
    }
    return true;
}

GLuint GlRenderer::compile(GLenum type, const char* source) {
    const GLuint shader = m_gl.CreateShader(type);
    m_gl.ShaderSource(shader, 1, &source, nullptr);
    m_gl.CompileShader(shader);
    GLint compiled = 0;
    m_gl.GetShaderiv(shader, kCompileStatus, &compiled);
    if (compiled) return shader;
    char log[512] = {};
    m_gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    m_error = std::string("a sprite shader does not compile: ") + log;
    m_gl.DeleteShader(shader);
    return 0;
}

bool GlRenderer::link(Program& program, const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = compile(kVertexShader, vertexSource);
    const GLuint fragment = compile(kFragmentShader, fragmentSource);
    if (!vertex || !fragment) {
        if (vertex) m_gl.DeleteShader(vertex);
        if (fragment) m_gl.DeleteShader(fragment);
        return false;
    }
    program.id = m_gl.CreateProgram();
    m_gl.AttachShader(program.id, vertex);
    m_gl.AttachShader(program.id, fragment);
    m_gl.BindAttribLocation(program.id, kPositionAttribute, "a_position");
    m_gl.BindAttribLocation(program.id, kTexCoordAttribute, "a_texCoord");
    m_gl.BindAttribLocation(program.id, kColorAttribute, "a_color");
    m_gl.LinkProgram(program.id);
    m_gl.DeleteShader(vertex);
    m_gl.DeleteShader(fragment);
    GLint linked = 0;
    m_gl.GetProgramiv(program.id, kLinkStatus, &linked);
    if (!linked) {
        char log[512] = {};
        m_gl.GetProgramInfoLog(program.id, sizeof log, nullptr, log);
        m_error = std::string("the sprite shaders do not link: ") + log;
        return false;
    }
    m_gl.UseProgram(program.id);
    m_gl.Uniform1i(m_gl.GetUniformLocation(program.id, "u_texture"), 0);
    program.transform = m_gl.GetUniformLocation(program.id, "u_transform");
    return true;
}

void GlRenderer::useProgram(Program& program) {
    if (&program != m_usedProgram) {
        m_gl.UseProgram(program.id);
        m_usedProgram = &program;
    }
    // Each program keeps its own uniforms: set again only when this frame's projection is new
    // to it.
    if (program.frame != m_frameNumber) {
        m_gl.Uniform4f(program.transform, m_clip[0], m_clip[1], m_clip[2], m_clip[3]);
        program.frame = m_frameNumber;
    }
}

GlRenderer::~GlRenderer() {
    if (!m_gl.DeleteTextures) return;
    for (Handle* handle : m_handles) {
        m_gl.DeleteTextures(1, &handle->texture);
        handle->texture = 0;
        handle->owner = nullptr;
    }
    m_handles.clear();
    if (m_white) m_gl.DeleteTextures(1, &m_white);
    if (m_vertexBuffers[0])
        m_gl.DeleteBuffers(static_cast<GLsizei>(kVertexBuffers), m_vertexBuffers);
    if (m_indexBuffer) m_gl.DeleteBuffers(1, &m_indexBuffer);
    if (m_tinted.id) m_gl.DeleteProgram(m_tinted.id);
    if (m_plain.id) m_gl.DeleteProgram(m_plain.id);
}

void GlRenderer::destroyHandle(void* pointer) {
    auto* handle = static_cast<Handle*>(pointer);
    if (handle->owner) {
        handle->owner->m_handles.erase(handle);
        if (handle->owner->m_boundTexture == handle->texture) handle->owner->m_boundTexture = 0;
        handle->owner->m_gl.DeleteTextures(1, &handle->texture);
    }
    delete handle;
}

void GlRenderer::setView(View* view) { m_view = view; }

GLuint GlRenderer::textureFor(Texture* texture) {
    if (!texture || !m_ready) return 0;
    auto* handle = static_cast<Handle*>(texture->getBackendHandle());
    if (handle && handle->magic == Handle::kMagic && handle->owner == this) return handle->texture;

    const Image& image = texture->getImage();
    GLuint uploaded = 0;
    bool opaque = true;
    if (image.isValid() && image.width <= m_maxTextureSize && image.height <= m_maxTextureSize) {
        // Premultiplied, so that linear filtering between a visible texel and a transparent one
        // fades the visible colour out instead of mixing in the transparent texel's colour.
        std::vector<std::uint8_t> pixels(image.rgba.size());
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned alpha = image.rgba[i + 3];
            opaque = opaque && alpha == 255;
            for (std::size_t c = 0; c < 3; ++c) {
                pixels[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
            }
            pixels[i + 3] = static_cast<std::uint8_t>(alpha);
        }
        while (m_gl.GetError() != kNoError) {
        }
        m_gl.GenTextures(1, &uploaded);
        bindTexture(uploaded);
        m_gl.TexParameteri(kTexture2D, kTextureMinFilter, static_cast<GLint>(kLinear));
        m_gl.TexParameteri(kTexture2D, kTextureMagFilter, static_cast<GLint>(kLinear));
        // Pictures of any size, as GL ES 2.0 allows them only without repeating.
        m_gl.TexParameteri(kTexture2D, kTextureWrapS, static_cast<GLint>(kClampToEdge));
        m_gl.TexParameteri(kTexture2D, kTextureWrapT, static_cast<GLint>(kClampToEdge));
        m_gl.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba), image.width, image.height, 0,
                        kRgba, kUnsignedByte, pixels.data());
        if (m_gl.GetError() != kNoError) {
            m_boundTexture = 0;
            m_gl.DeleteTextures(1, &uploaded);
            uploaded = 0;
        }
    }
    if (!uploaded) {
        // Said once: the sprites that use it simply stay invisible.
        if (!m_reportedUploadFailure) {
            std::fprintf(stderr, "wingfire: cannot upload texture %s (%dx%d, the GL limit is %d)\n",
                         texture->getKey().c_str(), image.width, image.height, m_maxTextureSize);
            m_reportedUploadFailure = true;
        }
        return 0;
    }
    auto* fresh = new Handle();
    fresh->texture = uploaded;
    fresh->owner = this;
    fresh->opaque = opaque;
    m_handles.insert(fresh);
    texture->setBackendHandle(fresh, &GlRenderer::destroyHandle);
    return uploaded;
}

void GlRenderer::beginFrame(Size designSize) {
    // Design units to frame pixels (y up): pixel = origin + design * scale.
    float originX = 0, originY = 0, scaleX = 1, scaleY = 1;
    View* view = m_view.get();
    if (view && view->getFrameSize().width > 0 && view->getFrameSize().height > 0) {
        // The view works in its own frame; when that differs from ours the picture is stretched
        // to our frame so that nothing falls outside it.
        const float kx = m_frameSize.width / view->getFrameSize().width;
        const float ky = m_frameSize.height / view->getFrameSize().height;
        const Rect viewport = view->getViewportRect();
        originX = viewport.origin.x * kx;
        originY = viewport.origin.y * ky;
        scaleX = view->getScaleX() * kx;
        scaleY = view->getScaleY() * ky;
        m_clipsToDesign = view->isLetterboxed();
        m_designRect = {originX, originY, viewport.size.width * kx, viewport.size.height * ky};
    } else {
        m_clipsToDesign = false;
        scaleX = designSize.width > 0 ? m_frameSize.width / designSize.width : 1.0f;
        scaleY = designSize.height > 0 ? m_frameSize.height / designSize.height : 1.0f;
    }
    if (scaleX == 0 || scaleY == 0) scaleX = scaleY = 1;
    // Frame pixels to clip space, -1 to 1 across the frame; the viewport puts the frame where
    // it lands in the window.
    m_clip[0] = 2 * scaleX / m_frameSize.width;
    m_clip[1] = 2 * scaleY / m_frameSize.height;
    m_clip[2] = 2 * originX / m_frameSize.width - 1;
    m_clip[3] = 2 * originY / m_frameSize.height - 1;
    // The frame in design units, and one frame pixel as the margin that keeps touching quads
    // in order, as the SDL renderer plans in frame pixels.
    const BatchPlanner::Bounds visible{-originX / scaleX, -originY / scaleY,
                                       (m_frameSize.width - originX) / scaleX,
                                       (m_frameSize.height - originY) / scaleY};
    m_stream.begin({std::min(visible.minX, visible.maxX), std::min(visible.minY, visible.maxY),
                    std::max(visible.minX, visible.maxX), std::max(visible.minY, visible.maxY)},
                   1.0f / std::max(std::abs(scaleX), std::abs(scaleY)));
    m_haveFrame = false;
    m_inFrame = m_ready;
    ++m_frameNumber;
}

void GlRenderer::submitQuads(Texture* texture, const Quad* quads, std::size_t count) {
    if (m_inFrame && count > 0) m_stream.add(texture, quads, count);
}

void GlRenderer::submitTransformedQuad(Texture* texture, const SpriteQuad& local,
                                       const AffineTransform& toWorld, Color3B color,
                                       std::uint8_t opacity) {
    if (m_inFrame) m_stream.addTransformed(texture, local, toWorld, color, opacity);
}

void GlRenderer::setBlending(bool on) {
    if (on == m_blending) return;
    if (on) {
        m_gl.Enable(kBlend);
    } else {
        m_gl.Disable(kBlend);
    }
    m_blending = on;
}

void GlRenderer::bindTexture(GLuint texture) {
    if (texture == m_boundTexture) return;
    m_gl.BindTexture(kTexture2D, texture);
    m_boundTexture = texture;
}

void GlRenderer::pointAttributesAt(std::size_t firstVertex) {
    if (firstVertex == m_attributeBase) return;
    const auto* base = reinterpret_cast<const char*>(firstVertex * sizeof(PackedVertex));
    constexpr auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
    m_gl.VertexAttribPointer(kPositionAttribute, 2, kFloat, kFalse, stride,
                             base + offsetof(PackedVertex, x));
    m_gl.VertexAttribPointer(kTexCoordAttribute, 2, kUnsignedShort, kTrue, stride,
                             base + offsetof(PackedVertex, u));
    m_gl.VertexAttribPointer(kColorAttribute, 4, kUnsignedByte, kTrue, stride,
                             base + offsetof(PackedVertex, r));
    m_attributeBase = firstVertex;
}

int GlRenderer::drawCallsInFrame(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (!m_clipsToDesign || m_frameSize.width <= 0 || m_frameSize.height <= 0) return drawCalls();
    const float kx = static_cast<float>(w) / m_frameSize.width;
    const float ky = static_cast<float>(h) / m_frameSize.height;
    m_gl.Enable(kScissorTest);
    m_gl.Scissor(x + static_cast<GLint>(std::lround(m_designRect.origin.x * kx)),
                 y + static_cast<GLint>(std::lround(m_designRect.origin.y * ky)),
                 static_cast<GLsizei>(std::lround(m_designRect.size.width * kx)),
                 static_cast<GLsizei>(std::lround(m_designRect.size.height * ky)));
    const int calls = drawCalls();
    m_gl.Disable(kScissorTest);
    return calls;
}

int GlRenderer::drawCalls() {
    int drawn = 0;
    for (const QuadStream::Call& call : m_stream.calls()) {
        if (call.quadCount == 0) continue;
        GLuint texture = m_white;
        bool opaque = false;
        if (call.texture) {
            texture = textureFor(call.texture.get());
            if (!texture) continue;
            opaque = static_cast<Handle*>(call.texture->getBackendHandle())->opaque;
        }
        // An opaque texture drawn untinted and at full opacity covers what is under it, so
        // blending would give the same pixels at a cost for every one of them.
        setBlending(!(opaque && !call.tinted));
        // Untextured quads take their colour from their vertices alone.
        useProgram(call.tinted || !call.texture ? m_tinted : m_plain);
        bindTexture(texture);
        for (std::size_t done = 0; done < call.quadCount; done += kQuadsPerDraw) {
            const std::size_t first = call.firstQuad + done;
            const std::size_t count = std::min(kQuadsPerDraw, call.quadCount - done);
            // Indices count from the attributes' base: a run that fits below the indices' reach
            // keeps the base at 0, and only a run past it moves the base.
            std::size_t offset = first;
            if (first + count > kQuadsPerDraw) {
                pointAttributesAt(first * 4);
                offset = 0;
            } else {
                pointAttributesAt(0);
            }
            m_gl.DrawElements(kTriangles, static_cast<GLsizei>(count * 6), kUnsignedShort,
                              reinterpret_cast<const void*>(offset * 6 * sizeof(std::uint16_t)));
        }
        ++drawn;
    }
    return drawn;
}

Size GlRenderer::getOutputSize() const {
    return m_context.drawableSize ? m_context.drawableSize() : m_frameSize;
}

PresentRect GlRenderer::getPresentRect() const {
    const Size output = getOutputSize();
    return fitFrame(m_frameSize, static_cast<int>(output.width), static_cast<int>(output.height));
}

void GlRenderer::endFrame() {
    m_drawCalls = 0;
    m_quads = m_stream.submittedCount();
    if (!m_inFrame) return;
    m_inFrame = false;
    m_stream.finish();

    const Size output = getOutputSize();
    const PresentRect fit = getPresentRect();
    m_gl.BindFramebuffer(kFramebuffer, 0);
    m_gl.Viewport(0, 0, static_cast<GLsizei>(output.width), static_cast<GLsizei>(output.height));
    m_gl.ClearColor(m_clearColor.r / 255.0f, m_clearColor.g / 255.0f, m_clearColor.b / 255.0f,
                    1.0f);
    m_gl.Clear(kColorBufferBit);
    // GL counts rows from the bottom.
    m_gl.Viewport(fit.x, static_cast<GLint>(output.height) - fit.y - fit.h, fit.w, fit.h);
    if (m_stream.quadCount() > 0) {
        // One upload for the whole frame, into the next buffer of the ring.
        m_currentBuffer = (m_currentBuffer + 1) % kVertexBuffers;
        const std::size_t bytes = m_stream.quadCount() * 4 * sizeof(PackedVertex);
        m_gl.BindBuffer(kArrayBuffer, m_vertexBuffers[m_currentBuffer]);
        m_attributeBase = static_cast<std::size_t>(-1);
        if (bytes > m_bufferCapacity[m_currentBuffer]) {
            // Grown with room to spare, so that a frame a little busier than the last does not
            // allocate again.
            const std::size_t capacity = std::max(bytes + bytes / 2, std::size_t{64} * 1024);
            m_gl.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(capacity), nullptr, kStreamDraw);
            m_bufferCapacity[m_currentBuffer] = capacity;
        }
        m_gl.BufferSubData(kArrayBuffer, 0, static_cast<GLsizeiptr>(bytes), m_stream.vertices());
        m_drawCalls = drawCallsInFrame(fit.x, static_cast<GLint>(output.height) - fit.y - fit.h,
                                       fit.w, fit.h);
    }
    m_haveFrame = true;
    if (m_presenting && m_context.swapBuffers) {
        m_context.swapBuffers();
    } else {
        // Still hand the commands to the driver, so that a frame costs what it would on screen.
        m_gl.Flush();
    }
}

std::optional<Image> GlRenderer::readFrame() const {
    if (!m_ready || !m_haveFrame) return std::nullopt;
    // Reading draws the last frame again, which changes only GL state, into a texture of the
    // frame's size.
    auto& self = const_cast<GlRenderer&>(*this);
    const Functions& f = m_gl;
    const int w = static_cast<int>(m_frameSize.width);
    const int h = static_cast<int>(m_frameSize.height);
    GLuint target = 0, framebuffer = 0;
    f.GenTextures(1, &target);
    self.bindTexture(target);
    f.TexImage2D(kTexture2D, 0, static_cast<GLint>(kRgba), w, h, 0, kRgba, kUnsignedByte, nullptr);
    f.GenFramebuffers(1, &framebuffer);
    f.BindFramebuffer(kFramebuffer, framebuffer);
    f.FramebufferTexture2D(kFramebuffer, kColorAttachment0, kTexture2D, target, 0);
    std::optional<Image> image;
    if (f.CheckFramebufferStatus(kFramebuffer) == kFramebufferComplete) {
        f.Viewport(0, 0, w, h);
        f.ClearColor(m_clearColor.r / 255.0f, m_clearColor.g / 255.0f, m_clearColor.b / 255.0f,
                     1.0f);
        f.Clear(kColorBufferBit);
        if (m_stream.quadCount() > 0) self.drawCallsInFrame(0, 0, w, h);
        Image read;
        read.width = w;
        read.height = h;
        read.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        f.ReadPixels(0, 0, w, h, kRgba, kUnsignedByte, read.rgba.data());
        // GL reads rows from the bottom; images keep them from the top.
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        std::vector<std::uint8_t> swap(row);
        for (int y = 0; y < h / 2; ++y) {
            std::uint8_t* top = read.rgba.data() + static_cast<std::size_t>(y) * row;
            std::uint8_t* bottom = read.rgba.data() + static_cast<std::size_t>(h - 1 - y) * row;
            std::copy_n(top, row, swap.data());
            std::copy_n(bottom, row, top);
            std::copy_n(swap.data(), row, bottom);
        }
        for (std::size_t i = 3; i < read.rgba.size(); i += 4) read.rgba[i] = 255;
        image = std::move(read);
    }
    f.BindFramebuffer(kFramebuffer, 0);
    f.DeleteFramebuffers(1, &framebuffer);
    self.m_boundTexture = 0;
    f.DeleteTextures(1, &target);
    return image;
}

}  // namespace engine
