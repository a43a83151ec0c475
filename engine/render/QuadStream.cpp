#include "engine/render/QuadStream.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

bool isTinted(const Vertex& v) { return (v.r & v.g & v.b & v.a) != 255; }

void pack(const Vertex& in, PackedVertex& out) {
    out.x = in.position.x;
    out.y = in.position.y;
    out.u = QuadStream::packTexCoord(in.texCoord.x);
    out.v = QuadStream::packTexCoord(in.texCoord.y);
    out.r = in.r;
    out.g = in.g;
    out.b = in.b;
    out.a = in.a;
}

BatchPlanner::Bounds boundsOf(const PackedVertex* q) {
    return {std::min(std::min(q[0].x, q[1].x), std::min(q[2].x, q[3].x)),
            std::min(std::min(q[0].y, q[1].y), std::min(q[2].y, q[3].y)),
            std::max(std::max(q[0].x, q[1].x), std::max(q[2].x, q[3].x)),
            std::max(std::max(q[0].y, q[1].y), std::max(q[2].y, q[3].y))};
}

}  // namespace

void QuadStream::begin(const BatchPlanner::Bounds& visible, float margin) {
    m_planner.clear();
    m_calls.clear();
    m_visible = visible;
    m_margin = margin;
    m_quadCount = 0;
    m_submitted = 0;
    m_outOfOrder = false;
}

PackedVertex* QuadStream::reserveQuad() {
    if (m_callOfQuad.size() <= m_quadCount) {
        // Grown, never shrunk: after the first frames a frame writes into memory it already has.
        const std::size_t quads = std::max<std::size_t>(256, m_callOfQuad.size() * 2);
        m_callOfQuad.resize(quads);
        m_vertices.resize(quads * 4);
    }
    return m_vertices.data() + m_quadCount * 4;
}

bool QuadStream::place(Texture* texture, const BatchPlanner::Bounds& b, bool tinted) {
    // Wholly outside what is seen: spent bullets, the background's upper tile.
    if (b.maxX <= m_visible.minX || b.minX >= m_visible.maxX || b.maxY <= m_visible.minY ||
        b.minY >= m_visible.maxY) {
        return false;
    }
    const std::size_t before = m_calls.size();
    const std::size_t index = m_planner.place(texture, b, m_margin);
    if (index == before) {
        Call& fresh = m_calls.emplace_back();
        fresh.texture = texture;
        fresh.firstQuad = m_quadCount;
    } else if (index + 1 != before) {
        m_outOfOrder = true;
    }
    Call& call = m_calls[index];
    ++call.quadCount;
    call.tinted = call.tinted || tinted;
    m_callOfQuad[m_quadCount] = static_cast<std::uint32_t>(index);
    ++m_quadCount;
    return true;
}

void QuadStream::add(Texture* texture, const Quad* quads, std::size_t count) {
    m_submitted += count;
    for (std::size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        PackedVertex* out = reserveQuad();
        pack(q.bl, out[0]);
        pack(q.br, out[1]);
        pack(q.tl, out[2]);
        pack(q.tr, out[3]);
        const bool tinted = isTinted(q.bl) || isTinted(q.br) || isTinted(q.tl) || isTinted(q.tr);
        place(texture, boundsOf(out), tinted);
    }
}

void QuadStream::addTransformed(Texture* texture, const Quad& local, const AffineTransform& t,
                                Color3B color, std::uint8_t opacity) {
    ++m_submitted;
    PackedVertex* out = reserveQuad();
    auto write = [&](const Vertex& in, PackedVertex& v) {
        v.x = t.a * in.position.x + t.c * in.position.y + t.tx;
        v.y = t.b * in.position.x + t.d * in.position.y + t.ty;
        v.u = packTexCoord(in.texCoord.x);
        v.v = packTexCoord(in.texCoord.y);
        v.r = color.r;
        v.g = color.g;
        v.b = color.b;
        v.a = opacity;
    };
    write(local.bl, out[0]);
    write(local.br, out[1]);
    write(local.tl, out[2]);
    write(local.tr, out[3]);
    place(texture, boundsOf(out), (color.r & color.g & color.b & opacity) != 255);
}

void QuadStream::finish() {
    if (!m_outOfOrder) return;
    // Some quads joined an earlier call: a stable counting sort by call puts every call's quads
    // in one run, each in the order it was submitted.
    std::size_t next = 0;
    std::vector<std::size_t> cursor(m_calls.size());
    for (std::size_t c = 0; c < m_calls.size(); ++c) {
        m_calls[c].firstQuad = next;
        cursor[c] = next;
        next += m_calls[c].quadCount;
    }
    if (m_sorted.size() < m_vertices.size()) m_sorted.resize(m_vertices.size());
    for (std::size_t q = 0; q < m_quadCount; ++q) {
        const std::size_t to = cursor[m_callOfQuad[q]]++;
        std::copy_n(m_vertices.data() + q * 4, 4, m_sorted.data() + to * 4);
    }
    std::swap(m_vertices, m_sorted);
    m_outOfOrder = false;
}

}  // namespace engine
