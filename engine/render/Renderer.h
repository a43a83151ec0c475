#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Types.h"
#include "engine/render/BatchPlanner.h"

namespace engine {

class Texture;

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
    /// Ends the frame and presents it.
    virtual void endFrame() = 0;
    /// Draw calls of the last finished frame.
    [[nodiscard]] virtual int getDrawCalls() const = 0;
    /// Quads of the last finished frame.
    [[nodiscard]] virtual std::size_t getQuadCount() const = 0;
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
