#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/RefPtr.h"
#include "engine/render/QuadStream.h"
#include "engine/render/Texture.h"

namespace engine::test {
namespace {

// A quad of `size` units at (x, y) whose corners carry `marker` as their red channel, so that
// the vertex array shows which quad went where.
Quad markedQuad(float x, float y, std::uint8_t marker, float size = 10) {
    Quad q;
    q.bl.position = {x, y};
    q.br.position = {x + size, y};
    q.tl.position = {x, y + size};
    q.tr.position = {x + size, y + size};
    q.bl.texCoord = {0, 1};
    q.br.texCoord = {1, 1};
    q.tl.texCoord = {0, 0};
    q.tr.texCoord = {1, 0};
    for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->r = marker;
    return q;
}

struct Submitted {
    char texture;
    float x, y;
};

struct StreamCase {
    const char* name;
    std::vector<Submitted> quads;
    // The textures of the calls in drawing order, and the markers (submission order, from 1)
    // of the quads in the vertex array.
    std::string calls;
    std::vector<int> order;
};

TEST(QuadStreamTest, EveryCallsQuadsLieInOneRunInTheOrderTheyCame) {
    RefPtr<Texture> a = Texture::createWithImage(solidImage(1, 1, 255, 0, 0), "A");
    RefPtr<Texture> b = Texture::createWithImage(solidImage(1, 1, 0, 255, 0), "B");
    const std::vector<StreamCase> cases = {
        {"one texture", {{'A', 0, 0}, {'A', 20, 0}, {'A', 40, 0}}, "A", {1, 2, 3}},
        {"textures in turn, touching", {{'A', 0, 0}, {'B', 5, 5}, {'A', 8, 8}}, "ABA", {1, 2, 3}},
        // Planes apart, each a body and a flash: the second body joins the first body's call.
        {"apart",
         {{'A', 0, 0}, {'B', 0, 12}, {'A', 50, 0}, {'B', 50, 12}, {'A', 100, 0}},
         "AB",
         {1, 3, 5, 2, 4}},
        {"untextured in between", {{'A', 0, 0}, {'-', 50, 50}, {'A', 100, 0}}, "A-", {1, 3, 2}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuadStream stream;
        stream.begin({-1000, -1000, 1000, 1000}, 1.0f);
        std::uint8_t marker = 1;
        for (const Submitted& s : c.quads) {
            Texture* texture = s.texture == 'A' ? a.get() : s.texture == 'B' ? b.get() : nullptr;
            const Quad q = markedQuad(s.x, s.y, marker++);
            stream.add(texture, &q, 1);
        }
        stream.finish();
        std::string calls;
        std::size_t next = 0;
        for (const QuadStream::Call& call : stream.calls()) {
            calls += call.texture ? call.texture->getKey() : "-";
            EXPECT_EQ(call.firstQuad, next) << "runs follow each other in drawing order";
            next += call.quadCount;
        }
        EXPECT_EQ(calls, c.calls);
        ASSERT_EQ(stream.quadCount(), c.order.size());
        for (std::size_t q = 0; q < c.order.size(); ++q) {
            for (int corner = 0; corner < 4; ++corner) {
                EXPECT_EQ(stream.vertices()[q * 4 + corner].r, c.order[q])
                    << "quad " << q << " corner " << corner;
            }
        }
    }
}

TEST(QuadStreamTest, QuadsOutsideTheVisibleRectangleAreLeftOutButCounted) {
    QuadStream stream;
    stream.begin({0, 0, 100, 100}, 1.0f);
    const std::vector<Quad> quads = {
        markedQuad(-20, 50, 1),  // wholly left of it
        markedQuad(-5, 50, 2),   // half in
        markedQuad(100, 50, 3),  // touching the right edge from outside
        markedQuad(50, 95, 4),   // half above
        markedQuad(50, -30, 5),  // wholly below
    };
    stream.add(nullptr, quads.data(), quads.size());
    stream.finish();
    EXPECT_EQ(stream.submittedCount(), 5u);
    ASSERT_EQ(stream.quadCount(), 2u);
    EXPECT_EQ(stream.vertices()[0].r, 2);
    EXPECT_EQ(stream.vertices()[4].r, 4);
}

TEST(QuadStreamTest, ATransformedQuadIsTheQuadMovedWithOneColour) {
    SpriteQuad local;
    local.x0 = -5;
    local.y0 = -3;
    local.x1 = 7;
    local.y1 = 4;
    local.setTexCoords({0.25f, 1}, {1, 0.75f}, {0, 0}, {0.5f, 0.125f});
    const Vec2 corners[4] = {{-5, -3}, {7, -3}, {-5, 4}, {7, 4}};
    // Turned a quarter and doubled, turned by an uneven angle and squeezed, and mirrored: each
    // corner where AffineTransform::apply puts it, to the bit, and the quad kept or dropped by
    // the same bounds as those corners give.
    std::vector<AffineTransform> transforms(3);
    transforms[0] = {0, -2, 2, 0, 30, 40};
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    transforms[1] = {c * 1.3f, s * 1.3f, -s * 0.6f, c * 0.6f, 50.1f, 60.3f};
    transforms[2] = {-1, 0, 0, 1, 20, 20};
    for (const AffineTransform& t : transforms) {
        QuadStream stream;
        stream.begin({0, 0, 100, 100}, 1.0f);
        stream.addTransformed(nullptr, local, t, Color3B{10, 20, 30}, 128);
        stream.finish();
        ASSERT_EQ(stream.quadCount(), 1u);
        for (int k = 0; k < 4; ++k) {
            const Vec2 expected = t.apply(corners[k]);
            const PackedVertex& v = stream.vertices()[k];
            EXPECT_EQ(v.x, expected.x) << k;
            EXPECT_EQ(v.y, expected.y) << k;
            EXPECT_EQ(v.u, QuadStream::packTexCoord(local.texCoords[k].x));
            EXPECT_EQ(v.v, QuadStream::packTexCoord(local.texCoords[k].y));
            EXPECT_EQ(v.r, 10);
            EXPECT_EQ(v.g, 20);
            EXPECT_EQ(v.b, 30);
            EXPECT_EQ(v.a, 128);
        }
        EXPECT_TRUE(stream.calls()[0].tinted);
        // The same quad through the whole-quad path lands on the same vertices.
        const Quad whole = local.toQuad(t, Color3B{10, 20, 30}, 128);
        QuadStream viaQuads;
        viaQuads.begin({0, 0, 100, 100}, 1.0f);
        viaQuads.add(nullptr, &whole, 1);
        viaQuads.finish();
        ASSERT_EQ(viaQuads.quadCount(), 1u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(viaQuads.vertices()[k].x, stream.vertices()[k].x);
            EXPECT_EQ(viaQuads.vertices()[k].y, stream.vertices()[k].y);
            EXPECT_EQ(viaQuads.vertices()[k].u, stream.vertices()[k].u);
        }
    }
    // Just outside on each side, and just touching: dropped exactly when the corners say so.
    for (const float shift : {-7.0f, -6.9f, 104.9f, 105.0f}) {
        const AffineTransform t{1, 0, 0, 1, shift, 50};
        QuadStream stream;
        stream.begin({0, 0, 100, 100}, 1.0f);
        stream.addTransformed(nullptr, local, t, Color3B{}, 255);
        const bool inside = t.apply({7, 0}).x > 0 && t.apply({-5, 0}).x < 100;
        EXPECT_EQ(stream.quadCount(), inside ? 1u : 0u) << shift;
    }
}

TEST(QuadStreamTest, TextureCoordinatesPackIntoSixteenBitsClamped) {
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0},
        {1.0f, 65535},
        {0.5f, 32768},
        {1.0f / 2048, 32},
        {-0.25f, 0},
        {1.5f, 65535},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& [t, packed] : cases) {
        EXPECT_EQ(QuadStream::packTexCoord(t), packed) << t;
    }
}

TEST(QuadStreamTest, AFrameLetsGoOfTheLastFramesCallsAndTextures) {
    RefPtr<Texture> texture = Texture::createWithImage(solidImage(1, 1, 255, 0, 0), "kept");
    const unsigned held = texture->getReferenceCount();
    QuadStream stream;
    stream.begin({0, 0, 100, 100}, 1.0f);
    const Quad q = markedQuad(10, 10, 1);
    stream.add(texture.get(), &q, 1);
    stream.finish();
    // The stream holds the texture until the next frame, so that the frame can be drawn again.
    EXPECT_EQ(texture->getReferenceCount(), held + 1);
    stream.begin({0, 0, 100, 100}, 1.0f);
    EXPECT_EQ(texture->getReferenceCount(), held);
    EXPECT_TRUE(stream.calls().empty());
    EXPECT_EQ(stream.quadCount(), 0u);
}

}  // namespace
}  // namespace engine::test
