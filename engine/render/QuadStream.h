#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/render/BatchPlanner.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

/// One corner as a GPU reads it, 16 bytes: position in design units, texture coordinates as
/// 16-bit fractions of the texture (0 to 65535 for 0 to 1), straight-alpha colour in 8 bits a
/// channel.
struct PackedVertex {
    float x = 0, y = 0;
    std::uint16_t u = 0, v = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};
static_assert(sizeof(PackedVertex) == 16, "the vertex layout is shared with the shaders");
static_assert(sizeof(SpriteQuad::PackedTexCoord) == 4 && offsetof(PackedVertex, v) == 10 &&
                  offsetof(PackedVertex, a) == 15,
              "a sprite's packed texture coordinates and a colour are copied in one go");

/// A frame's quads written once, straight into one vertex array in draw-call order, four
/// vertices a quad (bl, br, tl, tr): what a GPU backend uploads in one go and draws with one
/// static index buffer. The draw calls are BatchPlanner's. Quads wholly outside the visible
/// rectangle are left out. No GPU is touched here, so the writing can be timed and tested
/// without one.
class QuadStream {
public:
    /// One draw call: a run of quads of one texture (null: untextured).
    struct Call {
        RefPtr<Texture> texture;
        std::size_t firstQuad = 0;
        std::size_t quadCount = 0;
        /// Some vertex is tinted or not fully opaque, so the call must blend even when its
        /// texture is opaque.
        bool tinted = false;
    };

    /// Starts a frame: quads whose bounds lie wholly outside `visible` are dropped, and quads
    /// closer than `margin` keep their order (both in design units; the margin is about one
    /// pixel). The previous frame's calls are let go.
    void begin(const BatchPlanner::Bounds& visible, float margin);
    /// Adds quads in world (design) units.
    void add(Texture* texture, const Quad* quads, std::size_t count);
    /// Adds one quad given in its node's space, moved into the world by `toWorld`, with one
    /// colour for all four corners: what every sprite of a frame does, so it is inline.
    void addTransformed(Texture* texture, const SpriteQuad& local, const AffineTransform& toWorld,
                        Color3B color, std::uint8_t opacity);
    /// Ends the frame: puts quads that joined an earlier call where that call's run is. The
    /// vertices and calls stay valid until the next begin().
    void finish();

    /// The frame's vertices, four a quad, in call order after finish().
    [[nodiscard]] const PackedVertex* vertices() const { return m_vertices.data(); }
    /// Quads written (dropped ones not counted).
    [[nodiscard]] std::size_t quadCount() const { return m_quadCount; }
    /// Quads handed over this frame, dropped ones included.
    [[nodiscard]] std::size_t submittedCount() const { return m_submitted; }
    /// The draw calls in drawing order; their quad runs are valid after finish().
    [[nodiscard]] const std::vector<Call>& calls() const { return m_calls; }

    /// A texture coordinate as the vertex stores it.
    [[nodiscard]] static std::uint16_t packTexCoord(float t) {
        // min and max rather than branches: four corners a sprite, every frame. A NaN packs as 0.
        const float clamped = std::min(std::max(t, 0.0f), 1.0f);
        return static_cast<std::uint16_t>(static_cast<std::int32_t>(clamped * 65535.0f + 0.5f));
    }

private:
    // Where a run of quads of one call starts in submission order; a new run starts whenever a
    // quad goes to another call than the quad before it.
    struct Run {
        std::size_t call;
        std::size_t firstQuad;
    };

    // Room for one more quad; returns its four vertices.
    PackedVertex* reserveQuad() {
        if (m_quadCount == m_capacity) [[unlikely]]
            grow();
        return m_vertices.data() + m_quadCount * 4;
    }
    void grow();
    // Places a quad with these bounds and records its call; false when it is dropped.
    bool place(Texture* texture, const BatchPlanner::Bounds& bounds, bool tinted);
    // A quad goes to another call than the one before it (maybe a new call).
    void startRun(Texture* texture, std::size_t call);

    BatchPlanner m_planner;
    BatchPlanner::Bounds m_visible;
    float m_margin = 1;
    std::vector<Call> m_calls;
    std::vector<PackedVertex> m_vertices;  // grown only; the first m_quadCount * 4 are this frame's
    std::vector<PackedVertex> m_sorted;
    std::vector<Run> m_runs;
    std::size_t m_runCall = SIZE_MAX;  // the call of the last run
    std::size_t m_capacity = 0;        // quads m_vertices has room for
    std::size_t m_quadCount = 0;
    std::size_t m_submitted = 0;
    bool m_outOfOrder = false;
};

inline bool QuadStream::place(Texture* texture, const BatchPlanner::Bounds& b, bool tinted) {
    // Wholly outside what is seen: spent bullets, the background's upper tile.
    if (b.maxX <= m_visible.minX || b.minX >= m_visible.maxX || b.maxY <= m_visible.minY ||
        b.minY >= m_visible.maxY) {
        return false;
    }
    const std::size_t index = m_planner.place(texture, b, m_margin);
    if (index != m_runCall) [[unlikely]]
        startRun(texture, index);
    Call& call = m_calls[index];
    ++call.quadCount;
    call.tinted = call.tinted || tinted;
    ++m_quadCount;
    return true;
}

inline void QuadStream::addTransformed(Texture* texture, const SpriteQuad& q,
                                       const AffineTransform& t, Color3B color,
                                       std::uint8_t opacity) {
    ++m_submitted;
    // Each corner is (a x + c y + tx, b x + d y + ty) with x and y each one of two values: eight
    // products serve the four corners, summed in the order AffineTransform::apply sums them, so
    // the corners are the ones apply() gives.
    const float ax0 = t.a * q.x0, ax1 = t.a * q.x1, cy0 = t.c * q.y0, cy1 = t.c * q.y1;
    const float bx0 = t.b * q.x0, bx1 = t.b * q.x1, dy0 = t.d * q.y0, dy1 = t.d * q.y1;
    const float xs[4] = {ax0 + cy0 + t.tx, ax1 + cy0 + t.tx, ax0 + cy1 + t.tx, ax1 + cy1 + t.tx};
    const float ys[4] = {bx0 + dy0 + t.ty, bx1 + dy0 + t.ty, bx0 + dy1 + t.ty, bx1 + dy1 + t.ty};
    const std::uint8_t channels[4] = {color.r, color.g, color.b, opacity};
    std::uint32_t rgba;
    std::memcpy(&rgba, channels, 4);
    PackedVertex* out = reserveQuad();
    for (int k = 0; k < 4; ++k) {
        out[k].x = xs[k];
        out[k].y = ys[k];
        std::memcpy(&out[k].u, &q.packed[k], 4);
        std::memcpy(&out[k].r, &rgba, 4);
    }
    const BatchPlanner::Bounds bounds{std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3])),
                                      std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3])),
                                      std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3])),
                                      std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))};
    place(texture, bounds, rgba != 0xffffffffu);
}

}  // namespace engine
