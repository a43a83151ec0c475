/*
 * Checks how a sprite frame takes its rectangle, size and texture from an image file, and how it
 * turns a pixel rectangle into texture coordinates. One test writes a PNG into a temporary
 * directory and loads it back through the texture cache; the other cuts turned and unturned frames
 * from an in-memory sheet.
 */
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/platform/SearchPathScope.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
namespace {

class SpriteFrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().drain();
    }

    test::TempDir m_dir;
    // Built from m_dir, so it must be declared after it; members are destroyed in reverse, which
    // ends the scope before the directory object goes.
    test::SearchPathScope m_readable{m_dir.path()};
};

TEST_F(SpriteFrameTest, FrameFromImageFileCoversTheWholeImage) {
    ASSERT_TRUE(encodePng(test::solidImage(16, 12, 0, 0, 0), m_dir / "button_normal.png"));
    SpriteFrame* frame = SpriteFrame::createWithImageFile(m_dir / "button_normal.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 16, 12));
    EXPECT_EQ(frame->getOriginalSize(), Size(16, 12));
    EXPECT_FALSE(frame->isRotated());
    EXPECT_EQ(frame->getTexture(),
              TextureCache::getInstance().getTextureForKey(m_dir / "button_normal.png"));

    EXPECT_EQ(SpriteFrame::createWithImageFile(m_dir / "missing.png"), nullptr);
    EXPECT_EQ(SpriteFrame::create(nullptr, Rect(0, 0, 1, 1)), nullptr);
}

TEST_F(SpriteFrameTest, FrameTextureCoordinatesFollowTheRotation) {
    Texture* texture = Texture::createWithImage(test::solidImage(100, 50, 0, 0, 0), "sheet");
    // Shown 20 wide and 10 high; stored turned clockwise, so 10 across and 20 down at (40, 10).
    SpriteFrame* rotated =
        SpriteFrame::create(texture, Rect(40, 10, 20, 10), true, Vec2(), Size(20, 10));
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->getTextureRegion(), Rect(40, 10, 10, 20));
    // The stored region spans x 40 to 50 of 100 and y 10 to 30 of 50, hence 0.4 to 0.5 and 0.2 to
    // 0.6.
    const FrameTexCoords r = rotated->getTexCoords();
    EXPECT_EQ(r.bl, Vec2(0.4f, 0.2f));  // shown bottom-left: stored top-left
    EXPECT_EQ(r.tl, Vec2(0.5f, 0.2f));  // shown top-left: stored top-right
    EXPECT_EQ(r.br, Vec2(0.4f, 0.6f));  // shown bottom-right: stored bottom-left
    EXPECT_EQ(r.tr, Vec2(0.5f, 0.6f));

    SpriteFrame* plain = SpriteFrame::create(texture, Rect(40, 10, 20, 10));
    const FrameTexCoords p = plain->getTexCoords();
    // Vertical coordinates grow downwards: the top edge is 10/50 and the bottom edge 20/50.
    EXPECT_EQ(p.tl, Vec2(0.4f, 0.2f));
    EXPECT_EQ(p.br, Vec2(0.6f, 0.4f));
}

}  // namespace
}  // namespace engine
