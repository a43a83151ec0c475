#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/core/RefPtr.h"

namespace engine::test {
namespace {

// Frame 200x300 showing a design of 100x150: two pixels per unit. Sprites of the 4x4 textures
// below cover 4x4 units around their position.
class SdlBatchingTest : public RenderFixture {
protected:
    Sprite* add(Texture* texture, Vec2 at) {
        Sprite* sprite = spriteOf(texture);
        sprite->setPosition(at);
        scene()->addChild(sprite);
        return sprite;
    }

    [[nodiscard]] int drawCalls() const { return platform().getRenderer()->getDrawCalls(); }

    RefPtr<Texture> m_red = Texture::createWithImage(solid(4, 4, kRed), "red");
    RefPtr<Texture> m_green = Texture::createWithImage(solid(4, 4, kGreen), "green");
};

// Within `tolerance` in every channel.
testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << actual << " is not within " << tolerance << " of " << expected;
}

TEST_P(SdlBatchingTest, InterleavedTexturesThatDoNotTouchShareOneCallEach) {
    // Bodies and flashes of three planes side by side, in drawing order body, flash, body, ...
    for (float x : {10.0f, 40.0f, 70.0f}) {
        add(m_red.get(), {x, 20});
        add(m_green.get(), {x, 30});
    }
    const Image frame = drawFrame();
    EXPECT_EQ(drawCalls(), 2);
    for (float x : {10.0f, 40.0f, 70.0f}) {
        EXPECT_EQ(at(frame, {x, 20}), kRed);
        EXPECT_EQ(at(frame, {x, 30}), kGreen);
    }
}

TEST_P(SdlBatchingTest, OverlappingQuadsKeepTheirDrawingOrder) {
    // red 8..12, green 10..14, red 12..16 on both axes.
    add(m_red.get(), {10, 10});
    add(m_green.get(), {12, 12});
    add(m_red.get(), {14, 14});
    const Image frame = drawFrame();
    EXPECT_EQ(drawCalls(), 3);
    EXPECT_EQ(at(frame, {9, 9}), kRed);
    EXPECT_EQ(at(frame, {11, 11}), kGreen) << "the green sprite lies over the first red one";
    EXPECT_EQ(at(frame, {13, 13}), kRed) << "the second red sprite lies over the green one";
}

TEST_P(SdlBatchingTest, QuadsWhollyOffTheFrameCostNoDrawCall) {
    add(m_red.get(), {-50, 20});
    add(m_green.get(), {50, 400});
    drawFrame();
    EXPECT_EQ(drawCalls(), 0);
    add(m_red.get(), {-1, 20});  // half on the frame
    const Image frame = drawFrame();
    EXPECT_EQ(drawCalls(), 1);
    EXPECT_EQ(at(frame, {0.5f, 20}), kRed);
}

TEST_P(SdlBatchingTest, AnUprightPictureStickingOutShowsTheSamePixelsCutToTheFrame) {
    // Four rows from the top: red, green, blue, white; each row 100 units tall and the picture
    // 100 wide once scaled, with linear filtering between the rows' centres.
    Image rows = solid(1, 4, kWhite);
    const Rgb colours[] = {kRed, kGreen, kBlue, kWhite};
    for (std::size_t row = 0; row < 4; ++row) {
        rows.rgba[row * 4] = static_cast<std::uint8_t>(colours[row].r);
        rows.rgba[row * 4 + 1] = static_cast<std::uint8_t>(colours[row].g);
        rows.rgba[row * 4 + 2] = static_cast<std::uint8_t>(colours[row].b);
    }
    RefPtr<Texture> texture = Texture::createWithImage(rows, "rows");
    Sprite* tile = add(texture.get(), {0, 0});
    tile->setAnchorPoint({0, 0});
    tile->setScaleX(100);
    tile->setScaleY(100);
    struct Case {
        float bottom;
        // A design height on the frame and the colour there: the rows' centres lie 50, 150,
        // 250 and 350 above the bottom, white lowest.
        float y;
        Rgb colour;
    };
    const std::vector<Case> cases = {
        {-150, 0.5f, {0, 0, 255}},      // blue's centre
        {-150, 50.5f, {0, 127, 128}},   // half blue, half green
        {-150, 100.5f, {0, 255, 0}},    // green's centre
        {-150, 149.5f, {127, 128, 0}},  // half green, half red, at the top edge
        {-300, 0.5f, {127, 128, 0}},    // half green, half red
        {-300, 75.5f, {255, 0, 0}},     // above red's centre
        {-100, 50.5f, {0, 0, 255}},     // sticking out at both ends
        {-100, 100.5f, {0, 127, 128}}, {-30, 20.5f, {255, 255, 255}},  // white's centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bottom " << c.bottom << ", height " << c.y);
        tile->setPosition(0, c.bottom);
        const Image frame = drawFrame();
        EXPECT_EQ(drawCalls(), 1);
        for (float x : {0.5f, 50.0f, 99.5f}) EXPECT_TRUE(near(at(frame, {x, c.y}), c.colour, 6));
    }
}

TEST_P(SdlBatchingTest, AnOpaquePictureBlendsWhenDrawnFadedOrTinted) {
    RefPtr<Texture> ground = Texture::createWithImage(solid(100, 150, kGreen), "ground");
    Sprite* back = add(ground.get(), {50, 75});
    (void)back;
    Sprite* front = add(m_red.get(), {50, 75});
    front->setScale(4);
    EXPECT_EQ(at(drawFrame(), {50, 75}), kRed);
    front->setOpacity(128);
    EXPECT_TRUE(near(at(drawFrame(), {50, 75}), {128, 127, 0}, 3));
    front->setOpacity(255);
    front->setColor({128, 128, 128});
    EXPECT_TRUE(near(at(drawFrame(), {50, 75}), {128, 0, 0}, 3));
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlBatchingTest, allRenderers(), rendererName);

}  // namespace
}  // namespace engine::test
