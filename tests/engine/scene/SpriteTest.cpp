#include <gtest/gtest.h>

#include "engine/StageFixture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
namespace {

Texture* makeTexture(int width, int height, const char* key) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 200);
    return Texture::createWithImage(std::move(image), key);
}

class SpriteTest : public test::StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        m_atlas = makeTexture(64, 32, "sprite-test-atlas");
        m_other = makeTexture(8, 8, "sprite-test-other");
    }

    RefPtr<Texture> m_atlas;
    RefPtr<Texture> m_other;
};

TEST_F(SpriteTest, TakesItsSizeFromTheFrameAndCentresItsAnchor) {
    Sprite* sprite =
        Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), {0, 0, 16, 24}));
    EXPECT_EQ(sprite->getContentSize(), Size(16, 24));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getTexture(), m_atlas.get());

    // A trimmed frame: the content is the original, untrimmed size.
    sprite->setSpriteFrame(
        SpriteFrame::create(m_atlas.get(), {16, 0, 10, 10}, false, {1, -1}, {20, 30}));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 30));
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(sprite->getTexture(), nullptr);
}

TEST_F(SpriteTest, MissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    Sprite* fromFile = Sprite::create("no/such/picture.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getContentSize(), Size(0, 0));
    Sprite* fromFrame = Sprite::createWithSpriteFrameName("no-such-frame.png");
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFrame->getSpriteFrame(), nullptr);
    scene()->addChild(fromFile);
    scene()->addChild(fromFrame);
    step(1);
    EXPECT_EQ(renderer().getQuadCount(), 0u);
}

TEST_F(SpriteTest, QuadsOfOneTextureInARowAreOneDrawCall) {
    auto add = [this](Texture* texture, int z) {
        Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(texture, {0, 0, 8, 8}));
        scene()->addChild(sprite, z);
        return sprite;
    };
    for (int i = 0; i < 5; ++i) add(m_atlas.get(), 0);
    add(m_other.get(), 1);
    step(1);
    EXPECT_EQ(renderer().getQuadCount(), 6u);
    EXPECT_EQ(renderer().getDrawCalls(), 2);

    add(m_atlas.get(), 2);
    Sprite* hidden = add(m_atlas.get(), 3);
    hidden->setVisible(false);
    Sprite* clear = add(m_other.get(), 4);
    clear->setOpacity(0);
    step(1);
    EXPECT_EQ(renderer().getQuadCount(), 7u) << "hidden and fully transparent sprites draw nothing";
    EXPECT_EQ(renderer().getDrawCalls(), 3);
}

// Catches the quad the sprite hands to the renderer.
class CapturingRenderer final : public Renderer {
public:
    void beginFrame(Size) override {}
    void submitQuads(Texture*, const Quad* quads, std::size_t count) override {
        if (count > 0) last = quads[count - 1];
    }
    void endFrame() override {}
    [[nodiscard]] int getDrawCalls() const override { return 0; }
    [[nodiscard]] std::size_t getQuadCount() const override { return 0; }
    Quad last;
};

TEST_F(SpriteTest, QuadLiesWhereTheBoundingBoxIsAndFlipsMirrorTheTexture) {
    Sprite* sprite =
        Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), {0, 0, 32, 16}));
    sprite->setPosition(100, 200);
    sprite->setScale(2);
    CapturingRenderer capture;
    sprite->visit(capture, AffineTransform::identity(), 255, Color3B::WHITE);
    Rect box = sprite->getBoundingBox();
    EXPECT_EQ(capture.last.bl.position, Vec2(box.getMinX(), box.getMinY()));
    EXPECT_EQ(capture.last.tr.position, Vec2(box.getMaxX(), box.getMaxY()));
    Vec2 leftTexCoord = capture.last.bl.texCoord;
    Vec2 rightTexCoord = capture.last.br.texCoord;
    EXPECT_LT(leftTexCoord.x, rightTexCoord.x);

    sprite->setFlippedX(true);
    sprite->visit(capture, AffineTransform::identity(), 255, Color3B::WHITE);
    EXPECT_EQ(capture.last.bl.texCoord, rightTexCoord);
    EXPECT_EQ(capture.last.br.texCoord, leftTexCoord);
    EXPECT_EQ(capture.last.bl.position, Vec2(box.getMinX(), box.getMinY())) << "geometry stays";
}

TEST_F(SpriteTest, BatchNodeGrowsPastItsInitialCapacity) {
    SpriteBatchNode* batch = SpriteBatchNode::create("no/such/atlas.png", 2);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTexture(), nullptr);
    EXPECT_EQ(batch->getCapacity(), 2u);
    for (int i = 0; i < 5; ++i) {
        batch->addChild(
            Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), {0, 0, 8, 8})));
    }
    EXPECT_EQ(batch->getChildrenCount(), 5u);
    EXPECT_GE(batch->getCapacity(), 5u);
    scene()->addChild(batch);
    step(1);
    EXPECT_EQ(renderer().getQuadCount(), 5u);
    EXPECT_EQ(renderer().getDrawCalls(), 1);
}

}  // namespace
}  // namespace engine
