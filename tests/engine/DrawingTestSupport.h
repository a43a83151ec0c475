#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/StageFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TempDir.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace engine::test {

/// An opaque image of one grey shade.
inline Image greyImage(int width, int height, std::uint8_t shade) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                      shade);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

/// Keeps every quad submitted in a frame, so that tests can see what a node draws.
class RecordingRenderer final : public Renderer {
public:
    struct Batch {
        Texture* texture;
        std::vector<Quad> quads;
    };
    void beginFrame(Size) override { batches.clear(); }
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override {
        batches.push_back({texture, std::vector<Quad>(quads, quads + count)});
    }
    void endFrame() override {}
    [[nodiscard]] int getDrawCalls() const override { return static_cast<int>(batches.size()); }
    [[nodiscard]] std::size_t getQuadCount() const override {
        std::size_t n = 0;
        for (const Batch& b : batches) n += b.quads.size();
        return n;
    }
    /// Every quad of the frame, in order.
    [[nodiscard]] std::vector<Quad> allQuads() const {
        std::vector<Quad> out;
        for (const Batch& b : batches) out.insert(out.end(), b.quads.begin(), b.quads.end());
        return out;
    }

    std::vector<Batch> batches;
};

/// Draws one node's subtree alone, as the scene would place it, into a recording renderer.
inline RecordingRenderer drawSubtree(Node* node) {
    RecordingRenderer renderer;
    renderer.beginFrame({});
    const AffineTransform parent = node->getParent() ? node->getParent()->getNodeToWorldTransform()
                                                     : AffineTransform::identity();
    node->visit(renderer, parent, 255, Color3B::WHITE);
    renderer.endFrame();
    return renderer;
}

/// A 640 x 960 stage with a scene running, and a folder of images on the search path.
/// Images are solid rectangles written on demand.
class UiTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        FileUtils::getInstance().addSearchPath(m_dir.path(), true);
    }

    /// Writes a solid image file of the given size and colour; returns its name.
    std::string image(const std::string& name, int width, int height, std::uint8_t shade = 200) {
        EXPECT_TRUE(encodePng(greyImage(width, height, shade), m_dir / name));
        return name;
    }

    /// Presses at `from`, moves in `moves` even steps (one frame each) to `to`, and lifts there.
    void drag(Vec2 from, Vec2 to, int moves) {
        touchBegan(from);
        step();
        for (int i = 1; i <= moves; ++i) {
            touchMoved(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
            step();
        }
        touchEnded(to);
        step();
    }

    TempDir m_dir;
};

}  // namespace engine::test
