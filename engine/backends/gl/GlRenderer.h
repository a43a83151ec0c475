#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/backends/gl/GlFunctions.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/render/QuadStream.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture;
class View;

/// What the GL renderer needs of whoever made its context current (SDL on the desktop, the
/// browser's WebGL, a phone's EGL); the renderer itself knows nothing of them.
struct GlContext {
    /// Looks up a GL function of the current context by name.
    void* (*getProcAddress)(const char* name) = nullptr;
    /// The size in pixels of the default framebuffer (the window's drawable).
    std::function<Size()> drawableSize;
    /// Shows the default framebuffer's picture (swaps the window's buffers).
    std::function<void()> swapBuffers;
};

/// Draws the scene graph's quads with OpenGL ES 2.0 calls (desktop GL, WebGL and GL ES alike),
/// straight into the window's own framebuffer: the design-to-frame scale and the frame's fit
/// into the window are the projection, and the frame's place in the window is the viewport, so
/// no frame texture is drawn and copied each frame.
///
/// A frame's quads are written once into one vertex array in draw-call order (QuadStream, the
/// calls as BatchPlanner sorts them), uploaded into a streaming vertex buffer, and drawn with
/// one static index buffer of quads; the texture, the blending and the program (whether the
/// vertices' colour is applied) change only between calls.
/// Textures are uploaded on first use with premultiplied alpha and linear filtering and hang on
/// the Texture as its backend handle, freed with the Texture or with this renderer, whichever
/// goes first; an opaque texture drawn untinted and fully opaque is drawn without blending.
///
/// readFrame() draws the last frame again into a framebuffer object of the frame's size, so a
/// screenshot has the frame's pixels whatever the window's size. The context must be current
/// on the calling thread for the renderer's whole life.
class GlRenderer final : public FrameRenderer {
public:
    /// A renderer in the current context for a frame of `framePixels`; see isReady().
    GlRenderer(GlContext context, Size framePixels);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Whether the context has what the renderer needs; if not, getError() says what is missing
    /// and drawing does nothing.
    [[nodiscard]] bool isReady() const { return m_ready; }
    /// Why the renderer is not ready.
    [[nodiscard]] const std::string& getError() const { return m_error; }
    /// The GL implementation: its renderer and version strings.
    [[nodiscard]] const std::string& getContextDescription() const { return m_description; }

    void setView(View* view) override;
    void setClearColor(Color3B color) override { m_clearColor = color; }
    void setPresenting(bool presenting) override { m_presenting = presenting; }

    void beginFrame(Size designSize) override;
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override;
    void submitTransformedQuad(Texture* texture, const SpriteQuad& local,
                               const AffineTransform& toWorld, Color3B color,
                               std::uint8_t opacity) override;
    [[nodiscard]] QuadStream* getQuadStream() override { return m_inFrame ? &m_stream : nullptr; }
    void endFrame() override;
    [[nodiscard]] int getDrawCalls() const override { return m_drawCalls; }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_quads; }

    [[nodiscard]] std::optional<Image> readFrame() const override;
    [[nodiscard]] Size getFrameSize() const override { return m_frameSize; }
    [[nodiscard]] PresentRect getPresentRect() const override;
    [[nodiscard]] Size getOutputSize() const override;
    [[nodiscard]] std::string getRendererName() const override { return "gl"; }

    /// The GL texture that carries `texture`'s pixels, uploaded on first use; 0 when it cannot
    /// be made. Owned by the Texture (see the class comment).
    gl::GLuint textureFor(Texture* texture);

private:
    struct Handle;
    struct Program {
        gl::GLuint id = 0;
        gl::GLint transform = -1;
        // The frame whose projection the program's uniform holds.
        unsigned long frame = 0;
    };

    static void destroyHandle(void* handle);
    bool setUp();
    gl::GLuint compile(gl::GLenum type, const char* source);
    bool link(Program& program, const char* vertexSource, const char* fragmentSource);
    void useProgram(Program& program);
    // Draws the stream's calls into whatever framebuffer is bound; returns the calls drawn.
    int drawCalls();
    // drawCalls() into the frame drawn at (x, y, w, h) of the bound framebuffer (GL's rows,
    // from the bottom), with nothing over the bars of a letter-boxed view.
    int drawCallsInFrame(gl::GLint x, gl::GLint y, gl::GLsizei w, gl::GLsizei h);
    void setBlending(bool on);
    void bindTexture(gl::GLuint texture);
    void pointAttributesAt(std::size_t firstVertex);

    GlContext m_context;
    gl::Functions m_gl;
    Size m_frameSize;
    bool m_ready = false;
    std::string m_error;
    std::string m_description;
    gl::GLint m_maxTextureSize = 0;

    Program m_tinted;
    Program m_plain;
    Program* m_usedProgram = nullptr;
    unsigned long m_frameNumber = 0;
    // The streaming vertex buffers, used in turn: a frame writes into the one the frame before
    // last drew from, which the GPU is done with, so neither waits for the other; each keeps its
    // storage, so that a frame allocates nothing.
    static constexpr std::size_t kVertexBuffers = 3;
    gl::GLuint m_vertexBuffers[kVertexBuffers] = {};
    std::size_t m_bufferCapacity[kVertexBuffers] = {};
    std::size_t m_currentBuffer = 0;
    gl::GLuint m_indexBuffer = 0;
    gl::GLuint m_white = 0;

    RefPtr<View> m_view;
    Color3B m_clearColor = Color3B::BLACK;
    bool m_presenting = true;
    bool m_inFrame = false;
    // Design units to clip space: clip = design * scale + offset.
    float m_clip[4] = {1, 1, 0, 0};
    // The design rectangle in frame pixels (from the bottom left) while the view is
    // letter-boxed.
    bool m_clipsToDesign = false;
    Rect m_designRect;

    QuadStream m_stream;
    // The GL state the renderer last set, so that it changes only when a call needs it to.
    bool m_blending = false;
    gl::GLuint m_boundTexture = 0;
    std::size_t m_attributeBase = static_cast<std::size_t>(-1);
    // The last frame's vertices are in the vertex buffer; a screenshot draws them again.
    bool m_haveFrame = false;

    int m_drawCalls = 0;
    std::size_t m_quads = 0;
    std::unordered_set<Handle*> m_handles;
    bool m_reportedUploadFailure = false;
};

}  // namespace engine
