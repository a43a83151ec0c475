#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/StageFixture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
namespace {

// The bottom-left corner of the last quad of each frame.
class CornerRecorder final : public Renderer {
public:
    void beginFrame(Size) override {}
    void submitQuads(Texture*, const Quad* quads, std::size_t count) override {
        if (count > 0) corner = quads[count - 1].bl.position;
    }
    void endFrame() override {}
    [[nodiscard]] int getDrawCalls() const override { return 0; }
    [[nodiscard]] std::size_t getQuadCount() const override { return 0; }
    Vec2 corner;
};

class StageShakeTest : public test::StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        Image image;
        image.width = image.height = 4;
        image.rgba.assign(64, 255);
        m_texture = Texture::createWithImage(std::move(image), "shake-test");
        m_sprite =
            Sprite::createWithSpriteFrame(SpriteFrame::create(m_texture.get(), {0, 0, 4, 4}));
        m_sprite->setPosition(100, 200);
        scene()->addChild(m_sprite);
    }

    // Where the sprite is drawn in each of `frames` frames, and that its node stays put.
    std::vector<Vec2> drawnCorners(int frames) {
        std::vector<Vec2> corners;
        for (int i = 0; i < frames; ++i) {
            stage().update(1.0f / 60.0f);
            stage().draw(&m_recorder);
            stage().endFrame();
            corners.push_back(m_recorder.corner);
            EXPECT_EQ(m_sprite->getPosition(), Vec2(100, 200));
            EXPECT_EQ(m_sprite->getWorldBoundingBox().origin, Vec2(98, 198));
        }
        return corners;
    }

    RefPtr<Texture> m_texture;
    Sprite* m_sprite = nullptr;
    CornerRecorder m_recorder;
};

TEST_F(StageShakeTest, AShakeMovesWhatIsDrawnNotTheNodesAndSettles) {
    const Vec2 still(98, 198);
    EXPECT_EQ(drawnCorners(1).front(), still);

    stage().shakeView(0.25f, 8);
    const std::vector<Vec2> shaken = drawnCorners(20);
    // 0.25 s is 15 frames: each moved within reach, and some visibly, then still again.
    int moved = 0;
    for (int i = 0; i < 15; ++i) {
        const Vec2 d = shaken[static_cast<std::size_t>(i)] - still;
        EXPECT_LE(std::fabs(d.x), 8.0f) << i;
        EXPECT_LE(std::fabs(d.y), 8.0f) << i;
        moved += std::fabs(d.x) + std::fabs(d.y) > 1.0f;
    }
    EXPECT_GE(moved, 10);
    for (int i = 15; i < 20; ++i) EXPECT_EQ(shaken[static_cast<std::size_t>(i)], still) << i;

    // The same shake draws the same frames: nothing in it is random.
    stage().shakeView(0.25f, 8);
    EXPECT_EQ(drawnCorners(20), shaken);

    // Stopped, and gone with a reset.
    stage().shakeView(0.25f, 8);
    (void)drawnCorners(2);
    stage().shakeView(0, 0);
    EXPECT_EQ(drawnCorners(1).front(), still);
    stage().shakeView(0.25f, 8);
    stage().reset();
    EXPECT_EQ(stage().getViewOffset(), Vec2());
}

TEST_F(StageShakeTest, AShakeRunsOnWhileTheGameIsPaused) {
    stage().pause();
    stage().shakeView(0.25f, 8);
    EXPECT_NE(drawnCorners(1).front(), Vec2(98, 198));
    (void)drawnCorners(15);
    EXPECT_EQ(drawnCorners(1).front(), Vec2(98, 198));
    stage().resume();
}

}  // namespace
}  // namespace engine
