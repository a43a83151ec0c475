#include "engine/scene/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

Vertex lerpVertex(const Quad& q, float s, float t) {
    // The quad is a parallelogram, so corners interpolate exactly; texture coordinates are
    // interpolated bilinearly so that any corner arrangement (flips, turned frames) holds.
    Vertex v = q.bl;
    v.position =
        q.bl.position + (q.br.position - q.bl.position) * s + (q.tl.position - q.bl.position) * t;
    const Vec2 bottom = q.bl.texCoord + (q.br.texCoord - q.bl.texCoord) * s;
    const Vec2 top = q.tl.texCoord + (q.tr.texCoord - q.tl.texCoord) * s;
    v.texCoord = bottom + (top - bottom) * t;
    return v;
}

/// The range of the edge parameter 0..1 whose points lie in [lo, hi] along one axis.
bool paramRange(float start, float extent, float lo, float hi, float& from, float& to) {
    if (extent == 0) {
        from = 0;
        to = 1;
        return start >= lo && start <= hi;
    }
    float a = (lo - start) / extent;
    float b = (hi - start) / extent;
    if (a > b) std::swap(a, b);
    from = std::max(0.0f, a);
    to = std::min(1.0f, b);
    return from < to;
}

/// Collects the quads a sprite submits, so that they can be cut before they are drawn.
class CaptureRenderer final : public Renderer {
public:
    void beginFrame(Size) override {}
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override {
        m_texture = texture;
        m_quads.insert(m_quads.end(), quads, quads + count);
    }
    void endFrame() override {}
    [[nodiscard]] int getDrawCalls() const override { return 0; }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_quads.size(); }

    Texture* m_texture = nullptr;
    std::vector<Quad> m_quads;
};

}  // namespace

std::optional<Quad> cropQuad(const Quad& quad, const Rect& rect) {
    const Vec2 u = quad.br.position - quad.bl.position;
    const Vec2 v = quad.tl.position - quad.bl.position;
    const Vec2 origin = quad.bl.position;
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    // Turning by a multiple of 90 degrees leaves rounding noise in the "zero" components.
    const float noise = 1e-4f * (std::fabs(u.x) + std::fabs(u.y) + std::fabs(v.x) + std::fabs(v.y));
    auto zero = [noise](float value) { return std::fabs(value) <= noise; };
    if (zero(u.y) && zero(v.x)) {
        if (!paramRange(origin.x, u.x, rect.getMinX(), rect.getMaxX(), s0, s1)) return std::nullopt;
        if (!paramRange(origin.y, v.y, rect.getMinY(), rect.getMaxY(), t0, t1)) return std::nullopt;
    } else if (zero(u.x) && zero(v.y)) {
        if (!paramRange(origin.y, u.y, rect.getMinY(), rect.getMaxY(), s0, s1)) return std::nullopt;
        if (!paramRange(origin.x, v.x, rect.getMinX(), rect.getMaxX(), t0, t1)) return std::nullopt;
    } else {
        const float minX = std::min(
            {quad.bl.position.x, quad.br.position.x, quad.tl.position.x, quad.tr.position.x});
        const float maxX = std::max(
            {quad.bl.position.x, quad.br.position.x, quad.tl.position.x, quad.tr.position.x});
        const float minY = std::min(
            {quad.bl.position.y, quad.br.position.y, quad.tl.position.y, quad.tr.position.y});
        const float maxY = std::max(
            {quad.bl.position.y, quad.br.position.y, quad.tl.position.y, quad.tr.position.y});
        if (maxX < rect.getMinX() || minX > rect.getMaxX() || maxY < rect.getMinY() ||
            minY > rect.getMaxY()) {
            return std::nullopt;
        }
        return quad;
    }
    if (s0 == 0 && s1 == 1 && t0 == 0 && t1 == 1) return quad;
    return Quad{lerpVertex(quad, s0, t0), lerpVertex(quad, s1, t0), lerpVertex(quad, s0, t1),
                lerpVertex(quad, s1, t1)};
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleased<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

Rect ProgressTimer::getShownRect() const {
    const float alpha = std::clamp(m_percentage, 0.0f, 100.0f) / 100.0f;
    // Along a changing axis the shown part has the length alpha; along a fixed one, 1.
    const Vec2 extent{(1 - m_barChangeRate.x) + alpha * m_barChangeRate.x,
                      (1 - m_barChangeRate.y) + alpha * m_barChangeRate.y};
    Vec2 min = m_midpoint - extent * 0.5f;
    Vec2 max = m_midpoint + extent * 0.5f;
    // A part that would stick out past an edge is pushed back inside, so a midpoint on an edge
    // grows the bar from that edge.
    const auto pushInside = [](float& low, float& high) {
        if (low < 0) {
            high -= low;
            low = 0;
        }
        if (high > 1) {
            low -= high - 1;
            high = 1;
        }
    };
    pushInside(min.x, max.x);
    pushInside(min.y, max.y);
    const Size size = getContentSize();
    return {min.x * size.width, min.y * size.height, (max.x - min.x) * size.width,
            (max.y - min.y) * size.height};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
                         const Color3B& color) {
    if (!m_sprite || opacity == 0) return;
    const Rect shown = getShownRect();
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    const Color3B& own = m_sprite->getColor();
    const Color3B tint{static_cast<std::uint8_t>(own.r * color.r / 255),
                       static_cast<std::uint8_t>(own.g * color.g / 255),
                       static_cast<std::uint8_t>(own.b * color.b / 255)};
    const auto alpha = static_cast<std::uint8_t>(m_sprite->getOpacity() * opacity / 255);
    // The sprite lays its picture out in its own content space; cut it there, then place it.
    CaptureRenderer capture;
    m_sprite->draw(capture, AffineTransform::identity(), alpha, tint);
    std::vector<Quad> out;
    out.reserve(capture.m_quads.size());
    for (const Quad& quad : capture.m_quads) {
        std::optional<Quad> cut = cropQuad(quad, shown);
        if (!cut) continue;
        for (Vertex* v : {&cut->bl, &cut->br, &cut->tl, &cut->tr})
            v->position = transform.apply(v->position);
        out.push_back(*cut);
    }
    if (!out.empty()) renderer.submitQuads(capture.m_texture, out.data(), out.size());
}

}  // namespace engine
