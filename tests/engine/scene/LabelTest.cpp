/*
 * Checks labels drawn from a font and labels cut from a strip of digit pictures. Each test changes
 * the text or style and reads the content size back; where drawing matters, it passes the label to
 * test::drawSubtree and inspects the recorded quads. Sizes from a font are mostly compared with
 * one another, as glyph widths depend on the font, while strip labels have exact sizes that follow
 * from the cell size.
 */
#include "engine/DrawingTestSupport.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelTTF.h"

namespace engine {
namespace {

using LabelTest = test::UiTest;

TEST_F(LabelTest, TtfContentSizeFollowsTheText) {
    LabelTTF* label = LabelTTF::create("0", "", 24);
    m_scene->addChild(label);
    // Copied by value: the later setString calls change the label's size, and this one-line size
    // is the yardstick for them.
    const Size one = label->getContentSize();
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);

    label->setString("12345");
    EXPECT_EQ(label->getString(), "12345");
    EXPECT_GT(label->getContentSize().width, one.width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, one.height);

    // Each "\n" adds a line.
    label->setString("diamonds:0\ngold:0");
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * one.height);

    // Writing the same text again does not set it again.
    Texture* texture = label->getTexture();
    label->setString("diamonds:0\ngold:0");
    EXPECT_EQ(label->getTexture(), texture);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getTexture(), nullptr);
    EXPECT_TRUE(test::drawSubtree(label).allQuads().empty());
}

TEST_F(LabelTest, TtfStyleChangesTheSize) {
    LabelTTF* label = LabelTTF::create("chapter not open", "CourierNewPS-BoldItalicMT", 32);
    const Size at32 = label->getContentSize();
    label->setFontSize(16);
    // Strict comparisons without an exact ratio, because font metrics need not scale exactly by
    // half.
    EXPECT_LT(label->getContentSize().width, at32.width);
    EXPECT_LT(label->getContentSize().height, at32.height);
    // A fixed box is the size, whatever the text.
    label->setDimensions({300, 100});
    EXPECT_EQ(label->getContentSize(), Size(300, 100));
}

TEST_F(LabelTest, ChineseTextHasASize) {
    LabelTTF* label = LabelTTF::create("发现号", "CourierNewPS-BoldItalicMT", 32);
    // Chinese glyphs are about as wide as the font size, so three of them at 32 must come out
    // wider than one.
    EXPECT_GT(label->getContentSize().width, 32);
    EXPECT_GT(label->getContentSize().height, 0);
}

TEST_F(LabelTest, TtfDrawsOneQuadOverItsContentTintedByItsColour) {
    LabelTTF* label = LabelTTF::create("已到最高等级", "Arial", 32);
    label->setColor(Color3B::RED);
    label->setPosition(320, 480);
    label->setRotation(-45);
    m_scene->addChild(label);
    test::RecordingRenderer drawn = test::drawSubtree(label);
    ASSERT_EQ(drawn.batches.size(), 1u);
    ASSERT_EQ(drawn.batches[0].quads.size(), 1u);
    EXPECT_EQ(drawn.batches[0].texture, label->getTexture());
    const Quad& quad = drawn.batches[0].quads[0];
    EXPECT_EQ(quad.bl.r, 255);
    EXPECT_EQ(quad.bl.g, 0);
    // Turned 45 degrees counter-clockwise about its centre: the right end rises.
    EXPECT_GT(quad.br.position.y, quad.bl.position.y + 10);
    // The midpoint of two opposite corners is the quad's centre at any rotation, so it can be
    // compared with the position directly.
    const Vec2 centre = (quad.bl.position + quad.tr.position) / 2;
    EXPECT_NEAR(centre.x, 320, 0.01f);
    EXPECT_NEAR(centre.y, 480, 0.01f);
}

TEST_F(LabelTest, CharMapLabelIsOneCellPerCharacter) {
    image("greennum.png", 210, 30);
    LabelAtlas* label = LabelAtlas::create("0123456789", "greennum.png", 21, 30, '0');
    ASSERT_NE(label, nullptr);
    // Ten characters of 21 make 210, the width of the whole strip.
    EXPECT_EQ(label->getContentSize(), Size(210, 30));
    label->setString("0");
    EXPECT_EQ(label->getContentSize(), Size(21, 30));
    label->setString("12");
    EXPECT_EQ(label->getContentSize(), Size(42, 30));

    label->setPosition(40, 120);
    m_scene->addChild(label);
    test::RecordingRenderer drawn = test::drawSubtree(label);
    ASSERT_EQ(drawn.batches.size(), 1u);
    const std::vector<Quad>& quads = drawn.batches[0].quads;
    ASSERT_EQ(quads.size(), 2u);
    // Centred on its position: the two cells span x 19..61.
    EXPECT_FLOAT_EQ(quads[0].bl.position.x, 19);
    EXPECT_FLOAT_EQ(quads[1].br.position.x, 61);
    // The cell is 30 high and centred on y 120, so its bottom lies at 120 - 15 = 105.
    EXPECT_FLOAT_EQ(quads[0].bl.position.y, 105);
    // '1' is the second cell of the strip, '2' the third.
    EXPECT_FLOAT_EQ(quads[0].bl.texCoord.x, 0.1f);
    // Cells are counted from '0', the first character of the strip: '1' is cell 1, from 21 / 210 =
    // 0.1 to 42 / 210 = 0.2.
    EXPECT_FLOAT_EQ(quads[0].br.texCoord.x, 0.2f);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoord.x, 0.2f);
    EXPECT_FLOAT_EQ(quads[1].br.texCoord.x, 0.3f);

    // A character the strip lacks keeps its cell but draws nothing.
    label->setString("1x2");
    // 'x' lies 72 places after '0', far past the ten cells. It still takes 21 of the 3 * 21 = 63
    // width, but only the two digits give quads.
    EXPECT_EQ(label->getContentSize(), Size(63, 30));
    EXPECT_EQ(test::drawSubtree(label).allQuads().size(), 2u);

    // A missing strip draws nothing and keeps the layout.
    LabelAtlas* missing = LabelAtlas::create("12", "absent.png", 21, 30, '0');
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(42, 30));
    EXPECT_TRUE(test::drawSubtree(missing).allQuads().empty());
}

}  // namespace
}  // namespace engine
