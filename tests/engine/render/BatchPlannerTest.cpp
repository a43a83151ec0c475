#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/BatchPlanner.h"
#include "engine/render/Renderer.h"

namespace engine::test {
namespace {

// Stand-ins for textures: the planner only compares them.
const Texture* texture(char name) {
    return reinterpret_cast<const Texture*>(static_cast<std::uintptr_t>(name));
}

struct Placed {
    char texture;
    BatchPlanner::Bounds bounds;
};

constexpr BatchPlanner::Bounds at(float x, float y, float size = 10) {
    return {x, y, x + size, y + size};
}

struct PlanCase {
    const char* name;
    std::vector<Placed> quads;
    // The draw call of each quad, in order.
    std::vector<std::size_t> calls;
};

TEST(BatchPlannerTest, QuadsJoinAnEarlierCallOfTheirTextureOnlyPastWhatTheyDoNotTouch) {
    const std::vector<PlanCase> cases = {
        {"one texture in a row", {{'A', at(0, 0)}, {'A', at(0, 0)}, {'A', at(50, 0)}}, {0, 0, 0}},
        // Planes with their flashes side by side: body A, flash B, body A, flash B.
        {"apart",
         {{'A', at(0, 0)}, {'B', at(0, 12)}, {'A', at(40, 0)}, {'B', at(40, 12)}},
         {0, 1, 0, 1}},
        {"on top of each other",
         {{'A', at(0, 0)}, {'B', at(5, 5)}, {'A', at(8, 8)}, {'B', at(0, 0)}},
         {0, 1, 2, 3}},
        // The third quad touches B, so it stays after it and opens a call; the fourth joins
        // that one, the last call of A.
        {"touching the call in between",
         {{'A', at(0, 0)}, {'B', at(20, 0)}, {'A', at(30, 0)}, {'A', at(0, 80)}},
         {0, 1, 2, 2}},
        // Within the margin of one unit counts as touching.
        {"an edge apart", {{'A', at(0, 0)}, {'B', at(10.5f, 0)}, {'A', at(21, 0)}}, {0, 1, 2}},
        // C lies over both, so what is drawn on it after it never moves ahead of it; what lies
        // beside it does.
        {"a cover in between",
         {{'A', at(0, 0)},
          {'B', at(40, 0)},
          {'C', at(0, 0, 60)},
          {'A', at(10, 10)},
          {'B', at(40, 40)},
          {'A', at(100, 100)}},
         {0, 1, 2, 3, 4, 3}},
        {"untextured quads are one texture",
         {{'\0', at(0, 0)}, {'A', at(40, 0)}, {'\0', at(80, 0)}},
         {0, 1, 0}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        BatchPlanner planner;
        std::vector<std::size_t> calls;
        for (const Placed& quad : c.quads) {
            calls.push_back(
                planner.place(quad.texture == '\0' ? nullptr : texture(quad.texture), quad.bounds));
        }
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(BatchPlannerTest, LooksBackOverABoundedNumberOfCallsAndStartsAfreshEachFrame) {
    BatchPlanner planner;
    planner.place(texture('A'), at(0, 0));
    // Distinct textures far from A and from each other.
    for (std::size_t i = 0; i < BatchPlanner::kLookback; ++i) {
        planner.place(texture(static_cast<char>('a' + i)),
                      at(100.0f + 20.0f * static_cast<float>(i), 100));
    }
    EXPECT_EQ(planner.place(texture('A'), at(0, 30)), BatchPlanner::kLookback + 1)
        << "A's first call lies beyond the look-back";
    EXPECT_EQ(planner.size(), BatchPlanner::kLookback + 2);

    planner.clear();
    EXPECT_EQ(planner.size(), 0u);
    EXPECT_EQ(planner.place(texture('A'), at(0, 0)), 0u);
}

TEST(BatchPlannerTest, NullRendererCountsTheCallsThePlannerMakes) {
    auto quadAt = [](float x, float y) {
        Quad q;
        q.bl.position = {x, y};
        q.br.position = {x + 10, y};
        q.tl.position = {x, y + 10};
        q.tr.position = {x + 10, y + 10};
        return q;
    };
    NullRenderer renderer;
    renderer.beginFrame({100, 100});
    for (float x : {0.0f, 40.0f}) {
        const Quad body = quadAt(x, 0);
        const Quad flash = quadAt(x, 12);
        renderer.submitQuads(const_cast<Texture*>(texture('A')), &body, 1);
        renderer.submitQuads(const_cast<Texture*>(texture('B')), &flash, 1);
    }
    renderer.endFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 2);
    EXPECT_EQ(renderer.getQuadCount(), 4u);

    renderer.beginFrame({100, 100});
    const Quad a = quadAt(0, 0), b = quadAt(5, 5);
    for (int i = 0; i < 2; ++i) {
        renderer.submitQuads(const_cast<Texture*>(texture('A')), &a, 1);
        renderer.submitQuads(const_cast<Texture*>(texture('B')), &b, 1);
    }
    renderer.endFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 4) << "overlapping quads keep their order";
}

}  // namespace
}  // namespace engine::test
