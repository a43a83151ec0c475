#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Types.h"
#include "engine/render/BatchPlanner.h"
#include "engine/render/Image.h"

namespace engine {

class QuadStream;
class Texture;
class View;

/// One corner of a textured quad: position in design units, texture coordinates 0..1 and a
/// straight-alpha colour that tints the texel.
struct Vertex {
    Vec2 position;
    Vec2 texCoord;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// A textured quad as two triangles: corners bottom-left, bottom-right, top-left, top-right.
struct Quad {
    Vertex bl, br, tl, tr;
};

/// Writes the indices that draw quads `first` to `first + count - 1` of a vertex array laid out
/// four corners a quad as Quad is: six a quad, the triangles bl br tl and tl br tr.
template <typename Index>
void writeQuadIndices(Index* out, std::size_t first, std::size_t count) {
    for (std::size_t q = first; q < first + count; ++q, out += 6) {
        const auto base = static_cast<Index>(q * 4);
        out[0] = base;
        out[1] = static_cast<Index>(base + 1);
        out[2] = static_cast<Index>(base + 2);
        out[3] = static_cast<Index>(base + 2);
        out[4] = static_cast<Index>(base + 1);
        out[5] = static_cast<Index>(base + 3);
    }
}

/// A picture in its node's own space as a sprite keeps it: an axis-aligned rectangle and the
/// texture coordinates of its corners, both as given and packed as a GPU vertex stores them
/// (see QuadStream), so a frame packs nothing.
struct SpriteQuad {
    /// Texture coordinates of one corner packed into 16 bits each.
    struct PackedTexCoord {
        std::uint16_t u = 0, v = 0;
    };
    /// The bottom-left and the top-right corners.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    /// Corners bl, br, tl, tr.
    PackedTexCoord packed[4];
    Vec2 texCoords[4];

    /// Sets the texture coordinates of the corners bl, br, tl, tr.
    void setTexCoords(Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr);
    /// The quad with its corners moved by `toWorld`, all of one colour.
    [[nodiscard]] Quad toQuad(const AffineTransform& toWorld, Color3B color,
                              std::uint8_t opacity) const;
};

/// What the scene graph draws through. Nodes never touch the platform: they submit quads here
/// during a visit, and a backend turns them into draw calls, sorting the quads into calls as
/// BatchPlanner does (quads of one texture in a row, and those that can join an earlier call
/// of their texture without changing a pixel, share one call).
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Starts a frame of the given size in design units.
    virtual void beginFrame(Size designSize) = 0;
    /// Draws `count` quads of one texture (null draws untextured, white-tinted quads).
    virtual void submitQuads(Texture* texture, const Quad* quads, std::size_t count) = 0;
    /// Draws one quad given in a node's own space, moved into the world by `toWorld`, every
    /// corner with `color` and `opacity`: what a sprite draws. By default the world quad is made
    /// and submitted.
    virtual void submitTransformedQuad(Texture* texture, const SpriteQuad& local,
                                       const AffineTransform& toWorld, Color3B color,
                                       std::uint8_t opacity) {
        const Quad quad = local.toQuad(toWorld, color, opacity);
        submitQuads(texture, &quad, 1);
    }
    /// The vertex array this renderer writes the frame's quads into, when it takes them there
    /// right now; null otherwise. A sprite written into it with QuadStream::addTransformed is
    /// drawn as submitTransformedQuad would draw it, without the virtual calls (what a frame of
    /// many sprites spends most of its own time on).
    [[nodiscard]] virtual QuadStream* getQuadStream() { return nullptr; }
    /// Ends the frame and presents it.
    virtual void endFrame() = 0;
    /// Draw calls of the last finished frame.
    [[nodiscard]] virtual int getDrawCalls() const = 0;
    /// Quads of the last finished frame.
    [[nodiscard]] virtual std::size_t getQuadCount() const = 0;
};

/// Where a frame lands in an output of `output` pixels: fitted with its aspect kept and centred,
/// in output pixels from the top left.
struct PresentRect {
    int x = 0, y = 0, w = 0, h = 0;
};
[[nodiscard]] PresentRect fitFrame(Size frame, int outputWidth, int outputHeight);

/// A renderer that draws frames of pixels for a platform: into a window (presenting each
/// frame) or offscreen, with the last frame readable for screenshots.
class FrameRenderer : public Renderer {
public:
    /// The view whose viewport and scale map design units to frame pixels; retained. The
    /// platform that owns the renderer hands it over; without one design units are frame pixels.
    virtual void setView(View* view) = 0;
    /// The colour that the frame is cleared to before drawing, and that bars are filled with.
    virtual void setClearColor(Color3B color) = 0;
    /// Whether endFrame() shows the frame. Off, frames are only drawn (a benchmark, or a test
    /// reading pixels).
    virtual void setPresenting(bool presenting) = 0;
    /// The pixels of the last drawn frame (frame size, rows from the top, opaque); nothing when
    /// they cannot be read. The caller owns the result.
    [[nodiscard]] virtual std::optional<Image> readFrame() const = 0;
    /// Writes the last drawn frame as a PNG file; false when it cannot be read or written.
    bool saveScreenshot(const std::string& path) const {
        std::optional<Image> image = readFrame();
        return image && encodePng(*image, path);
    }
    /// The frame size in pixels.
    [[nodiscard]] virtual Size getFrameSize() const = 0;
    /// Where the frame lands in the output (the window's drawable), in output pixels.
    [[nodiscard]] virtual PresentRect getPresentRect() const = 0;
    /// The output's size in pixels (on high-density screens more than the window's size).
    [[nodiscard]] virtual Size getOutputSize() const = 0;
    /// What draws: "gl", or SDL's render driver ("software", "opengl", ...).
    [[nodiscard]] virtual std::string getRendererName() const = 0;
};

/// The headless renderer: draws nothing, but counts quads and the draw calls a batching
/// backend would issue (the SDL backend leaves quads wholly off the frame out as well, so it
/// may issue fewer), so tests and benchmarks can see the batching.
class NullRenderer final : public Renderer {
public:
    void beginFrame(Size) override {
        m_planner.clear();
        m_currentQuads = 0;
    }
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            const Quad& q = quads[i];
            m_planner.place(texture, BatchPlanner::boundsOf(q.bl.position, q.br.position,
                                                            q.tl.position, q.tr.position));
        }
        m_currentQuads += count;
    }
    void endFrame() override {
        m_drawCalls = static_cast<int>(m_planner.size());
        m_quads = m_currentQuads;
    }
    [[nodiscard]] int getDrawCalls() const override { return m_drawCalls; }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_quads; }

private:
    BatchPlanner m_planner;
    int m_drawCalls = 0;
    std::size_t m_currentQuads = 0, m_quads = 0;
};

}  // namespace engine
