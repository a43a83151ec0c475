#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Types.h"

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
/// during a visit, and a backend turns them into draw calls. A backend merges consecutive quads
/// of one texture into one draw call.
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
/// backend would issue, so tests and benchmarks can see the batching.
class NullRenderer final : public Renderer {
public:
    void beginFrame(Size) override {
        m_currentCalls = 0;
        m_currentQuads = 0;
        m_lastTexture = nullptr;
        m_inBatch = false;
    }
    void submitQuads(Texture* texture, const Quad*, std::size_t count) override {
        if (count == 0) return;
        if (!m_inBatch || texture != m_lastTexture) ++m_currentCalls;
        m_inBatch = true;
        m_lastTexture = texture;
        m_currentQuads += count;
    }
    void endFrame() override {
        m_drawCalls = m_currentCalls;
        m_quads = m_currentQuads;
    }
    [[nodiscard]] int getDrawCalls() const override { return m_drawCalls; }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_quads; }

private:
    Texture* m_lastTexture = nullptr;
    bool m_inBatch = false;
    int m_currentCalls = 0, m_drawCalls = 0;
    std::size_t m_currentQuads = 0, m_quads = 0;
};

}  // namespace engine
