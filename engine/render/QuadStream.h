#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    /// colour for all four corners.
    void addTransformed(Texture* texture, const Quad& local, const AffineTransform& toWorld,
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
    // Room for one more quad; returns its four vertices.
    PackedVertex* reserveQuad();
    // Places a quad with these bounds and records its call; false when it is dropped.
    bool place(Texture* texture, const BatchPlanner::Bounds& bounds, bool tinted);

    BatchPlanner m_planner;
    BatchPlanner::Bounds m_visible;
    float m_margin = 1;
    std::vector<Call> m_calls;
    std::vector<PackedVertex> m_vertices;  // grown only; the first m_quadCount * 4 are this frame's
    std::vector<PackedVertex> m_sorted;
    std::vector<std::uint32_t> m_callOfQuad;
    std::size_t m_quadCount = 0;
    std::size_t m_submitted = 0;
    bool m_outOfOrder = false;
};

}  // namespace engine
