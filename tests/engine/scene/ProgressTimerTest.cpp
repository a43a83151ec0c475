/*
 * Checks a progress bar that shows part of a sprite. The fixture builds one horizontal bar, and
 * each test sets a percentage, a growth direction or a flip. The result is read either from the
 * quads the bar draws or from getShownRect(), so both the window position and the crop of the
 * texture are covered.
 */
#include "engine/DrawingTestSupport.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

/// A horizontal bar that fills from its left end, as the HUD's hit-point bar: a 200 x 20
/// sprite centred at (320, 32).
class ProgressTimerTest : public test::UiTest {
protected:
    // The base SetUp has to run first, as m_scene is used at the end. The picture must exist
    // before the sprite is created from it, since the bar takes its size from that sprite. A rate
    // of {1, 0} lets only the width follow the percentage.
    void SetUp() override {
        UiTest::SetUp();
        image("blood.png", 200, 20);
        m_bar = ProgressTimer::create(Sprite::create("blood.png"));
        m_bar->setType(ProgressTimer::Type::Bar);
        m_bar->setMidpoint({0, 0.5f});
        m_bar->setBarChangeRate({1, 0});
        m_bar->setPosition(320, 32);
        m_scene->addChild(m_bar);
    }

    ProgressTimer* m_bar = nullptr;
};

TEST_F(ProgressTimerTest, PercentageIsStoredUnclampedAndDrawnClamped) {
    struct Case {
        float percentage;
        float shownRight;  // window x of the bar's right end; the left end is at 220
        float texRight;
    };
    const std::vector<Case> cases = {
        {100, 420, 1.0f}, {74, 368, 0.74f}, {50, 320, 0.5f}, {150, 420, 1.0f}, {1000, 420, 1.0f},
    };
    EXPECT_EQ(m_bar->getContentSize(), Size(200, 20));
    // At 74 the right end is 220 + 0.74 * 200 = 368 and the texture is cut at 0.74, so the picture
    // is cropped and not squeezed. At 150 the getter still returns 150, while the quad stops at
    // the full 420.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        m_bar->setPercentage(c.percentage);
        EXPECT_FLOAT_EQ(m_bar->getPercentage(), c.percentage);
        const std::vector<Quad> quads = test::drawSubtree(m_bar).allQuads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].bl.position.x, 220);
        EXPECT_FLOAT_EQ(quads[0].br.position.x, c.shownRight);
        EXPECT_FLOAT_EQ(quads[0].tl.position.y, 42);  // the fixed axis is whole
        EXPECT_FLOAT_EQ(quads[0].bl.position.y, 22);
        EXPECT_FLOAT_EQ(quads[0].bl.texCoord.x, 0);
        EXPECT_NEAR(quads[0].br.texCoord.x, c.texRight, 1e-5f);
    }
    // Zero and below give no quad at all, not one of zero width. The negative value is still
    // stored as it was set.
    for (float empty : {0.0f, -20.0f}) {
        m_bar->setPercentage(empty);
        EXPECT_FLOAT_EQ(m_bar->getPercentage(), empty);
        EXPECT_TRUE(test::drawSubtree(m_bar).allQuads().empty());
    }
}

TEST_F(ProgressTimerTest, MidpointAndRateChooseWhereTheBarGrowsFrom) {
    struct Case {
        const char* name;
        Vec2 midpoint;
        Vec2 rate;
        Rect shown;  // in the bar's own space, at 25 %
    };
    const std::vector<Case> cases = {
        {"from the left", {0, 0.5f}, {1, 0}, {0, 0, 50, 20}},
        {"from the top-left with a fixed height", {0, 1}, {1, 0}, {0, 0, 50, 20}},
        {"from the right", {1, 0.5f}, {1, 0}, {150, 0, 50, 20}},
        {"from the centre outwards", {0.5f, 0.5f}, {1, 0}, {75, 0, 50, 20}},
        {"from the bottom", {0.5f, 0}, {0, 1}, {0, 0, 200, 5}},
    };
    // At 25 % the bar shows 50 of 200, or 5 of 20 when it grows upwards. The midpoint divides the
    // hidden rest: from the right the offset is 1 * 150, from the centre 0.5 * 150 = 75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_bar->setMidpoint(c.midpoint);
        m_bar->setBarChangeRate(c.rate);
        m_bar->setPercentage(25);
        const Rect shown = m_bar->getShownRect();
        EXPECT_NEAR(shown.origin.x, c.shown.origin.x, 1e-4f);
        EXPECT_NEAR(shown.origin.y, c.shown.origin.y, 1e-4f);
        EXPECT_NEAR(shown.size.width, c.shown.size.width, 1e-4f);
        EXPECT_NEAR(shown.size.height, c.shown.size.height, 1e-4f);
    }
}

TEST_F(ProgressTimerTest, CroppingKeepsAFlippedPictureFlipped) {
    // The flip is set on the inner sprite, so the bar has to respect it when it cuts the texture
    // coordinates.
    m_bar->getSprite()->setFlippedX(true);
    m_bar->setPercentage(50);
    const std::vector<Quad> quads = test::drawSubtree(m_bar).allQuads();
    ASSERT_EQ(quads.size(), 1u);
    // The left half of a mirrored picture is the right half of the texture, reversed.
    EXPECT_NEAR(quads[0].bl.texCoord.x, 1.0f, 1e-5f);
    EXPECT_NEAR(quads[0].br.texCoord.x, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace engine
