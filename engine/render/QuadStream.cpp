/*
 * Packs submitted quads into one vertex array and records which draw call each belongs to. After
 * begin() resets the frame, add() writes a quad into the next free slot and place() either counts
 * it or leaves the count alone, so a dropped quad's slot is overwritten by the next. startRun()
 * notes every switch between calls, and finish() uses those runs to regroup the vertices when some
 * quad joined an earlier call.
 */
#include "engine/render/QuadStream.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// The AND stays 255 only when all four channels are 255.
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

// All four corners are compared because a rotated or mirrored quad can have any of them at an
// extreme.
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
    m_runs.clear();
    // Matches no call index, so the first quad kept always starts a run.
    m_runCall = SIZE_MAX;
    m_visible = visible;
    m_margin = margin;
    m_quadCount = 0;
    m_submitted = 0;
    m_outOfOrder = false;
}

void QuadStream::grow() {
    // Grown, never shrunk: after the first frames a frame writes into memory it already has.
    m_capacity = std::max<std::size_t>(256, m_capacity * 2);
    // Resizing may move the array, so vertex pointers taken earlier are no longer valid.
    m_vertices.resize(m_capacity * 4);
}

void QuadStream::startRun(Texture* texture, std::size_t call) {
    // An index one past the last call means the planner opened a new one.
    if (call == m_calls.size()) {
        Call& fresh = m_calls.emplace_back();
        fresh.texture = texture;
        fresh.firstQuad = m_quadCount;
    } else if (call + 1 != m_calls.size()) {
        // The quad joins a call that is not the last, so submission order no longer equals call
        // order.
        m_outOfOrder = true;
    }
    m_runs.push_back({call, m_quadCount});
    m_runCall = call;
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

void QuadStream::finish() {
    if (!m_outOfOrder) return;
    // Some quads joined an earlier call: a stable counting sort of the runs by call puts every
    // call's quads in one run, each in the order it was submitted.
    std::size_t next = 0;
    // Submitted as A B A, call A has two quads and B one: the calls start at 0 and 2, and the
    // three quads move to slots 0, 2 and 1.
    std::vector<std::size_t> cursor(m_calls.size());
    for (std::size_t c = 0; c < m_calls.size(); ++c) {
        m_calls[c].firstQuad = next;
        cursor[c] = next;
        next += m_calls[c].quadCount;
    }
    // The arrays are swapped below, so this one must also have room for m_capacity quads.
    if (m_sorted.size() < m_vertices.size()) m_sorted.resize(m_vertices.size());
    for (std::size_t r = 0; r < m_runs.size(); ++r) {
        const std::size_t first = m_runs[r].firstQuad;
        const std::size_t end = r + 1 < m_runs.size() ? m_runs[r + 1].firstQuad : m_quadCount;
        std::size_t& to = cursor[m_runs[r].call];
        std::copy_n(m_vertices.data() + first * 4, (end - first) * 4, m_sorted.data() + to * 4);
        to += end - first;
    }
    std::swap(m_vertices, m_sorted);
    m_outOfOrder = false;
}

}  // namespace engine
