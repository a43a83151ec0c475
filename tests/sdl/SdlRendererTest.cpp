#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/SearchPathScope.h"
#include "engine/platform/TempDir.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"

#if __has_include("engine/scene/ProgressTimer.h")
#include "engine/scene/ProgressTimer.h"
#define WINGFIRE_TEST_PROGRESS_BAR 1
#endif

namespace engine::test {
namespace {

// Frame 200x300 showing a design of 100x150: two pixels per unit, y up in design, down in the
// frame. A 20x20 quadrant sprite centred at (30, 40) covers x 20..40 and y 30..50.
class SdlDrawTest : public RenderFixture {
protected:
    Sprite* addQuadrantSprite(Vec2 at) {
        if (!m_quadrants) m_quadrants = Texture::createWithImage(quadrantImage(20), "quadrants");
        Sprite* sprite = spriteOf(m_quadrants.get());
        sprite->setPosition(at);
        scene()->addChild(sprite);
        return sprite;
    }

    RefPtr<Texture> m_quadrants;
};

struct TurnCase {
    const char* name;
    float rotation;
    bool flipX, flipY;
    // What shows in the sprite's top-left, top-right, bottom-left and bottom-right quarter.
    Rgb topLeft, topRight, bottomLeft, bottomRight;
};

TEST_P(SdlDrawTest, SpriteQuartersLandWhereTurnsAndMirrorsPutThem) {
    const std::vector<TurnCase> cases = {
        {"upright", 0, false, false, kRed, kGreen, kBlue, kWhite},
        // Clockwise: the top-left corner goes to the top right.
        {"turned 90", 90, false, false, kBlue, kRed, kWhite, kGreen},
        {"turned 180", 180, false, false, kWhite, kBlue, kGreen, kRed},
        {"turned -90", -90, false, false, kGreen, kWhite, kRed, kBlue},
        {"mirrored x", 0, true, false, kGreen, kRed, kWhite, kBlue},
        {"mirrored y", 0, false, true, kBlue, kWhite, kRed, kGreen},
        {"mirrored x, turned 90", 90, true, false, kWhite, kGreen, kBlue, kRed},
    };
    Sprite* sprite = addQuadrantSprite({30, 40});
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        Image frame = drawFrame();
        EXPECT_EQ(at(frame, {25, 45}), c.topLeft);
        EXPECT_EQ(at(frame, {35, 45}), c.topRight);
        EXPECT_EQ(at(frame, {25, 35}), c.bottomLeft);
        EXPECT_EQ(at(frame, {35, 35}), c.bottomRight);
        // Just outside the sprite's square the cleared frame shows.
        EXPECT_EQ(at(frame, {18, 40}), kBlack);
        EXPECT_EQ(at(frame, {42, 40}), kBlack);
        EXPECT_EQ(at(frame, {30, 52}), kBlack);
        EXPECT_EQ(at(frame, {30, 28}), kBlack);
    }
}

TEST_P(SdlDrawTest, DesignUnitsMapToFramePixelsWithYFlipped) {
    addQuadrantSprite({30, 40});
    Image frame = drawFrame();
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 300);
    // The sprite spans frame pixels x 40..79 and y 200..239 (design y 50 is frame row 200).
    EXPECT_EQ(pixel(frame, 40, 200), kRed);
    EXPECT_EQ(pixel(frame, 39, 200), kBlack);
    EXPECT_EQ(pixel(frame, 40, 199), kBlack);
    EXPECT_EQ(pixel(frame, 79, 239), kWhite);
    EXPECT_EQ(pixel(frame, 80, 239), kBlack);
    EXPECT_EQ(pixel(frame, 79, 240), kBlack);
}

TEST_P(SdlDrawTest, ScaledAndAnchoredSpriteCoversItsBoundingBox) {
    Sprite* sprite = addQuadrantSprite({10, 10});
    sprite->setAnchorPoint({0, 0});
    sprite->setScaleX(2);
    sprite->setScaleY(0.5f);
    Image frame = drawFrame();
    // 40 by 10 units from (10, 10): red top left, white bottom right.
    EXPECT_EQ(at(frame, {12, 18}), kRed);
    EXPECT_EQ(at(frame, {48, 18}), kGreen);
    EXPECT_EQ(at(frame, {12, 12}), kBlue);
    EXPECT_EQ(at(frame, {48, 12}), kWhite);
    EXPECT_EQ(at(frame, {52, 15}), kBlack);
    EXPECT_EQ(at(frame, {30, 22}), kBlack);
}

struct BlendCase {
    const char* name;
    Rgb texel;
    int texelAlpha;
    Color3B tint;
    std::uint8_t opacity;
    Rgb under;  // what lies below the sprite
    Rgb expected;
};

TEST_P(SdlDrawTest, ColourOpacityAndStraightAlphaBlendOverWhatIsBelow) {
    const std::vector<BlendCase> cases = {
        {"opaque white", kWhite, 255, Color3B::WHITE, 255, kBlack, kWhite},
        {"tinted", kWhite, 255, Color3B{255, 128, 0}, 255, kBlack, {255, 128, 0}},
        {"half opacity over black", kWhite, 255, Color3B::WHITE, 128, kBlack, {128, 128, 128}},
        {"half-alpha texel over black", kRed, 128, Color3B::WHITE, 255, kBlack, {128, 0, 0}},
        {"half-alpha texel over white", kRed, 128, Color3B::WHITE, 255, kWhite, {255, 127, 127}},
        {"transparent texel", kRed, 0, Color3B::WHITE, 255, kBlue, kBlue},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene()->removeAllChildren();
        RefPtr<Texture> under = Texture::createWithImage(solid(4, 4, c.under), "under");
        RefPtr<Texture> over = Texture::createWithImage(solid(4, 4, c.texel, c.texelAlpha), "over");
        Sprite* bottom = spriteOf(under.get());
        bottom->setPosition(50, 75);
        bottom->setScale(10);
        scene()->addChild(bottom, 0);
        Sprite* top = spriteOf(over.get());
        top->setPosition(50, 75);
        top->setScale(5);
        top->setColor(c.tint);
        top->setOpacity(c.opacity);
        scene()->addChild(top, 1);
        Image frame = drawFrame();
        Rgb got = at(frame, {50, 75});
        EXPECT_NEAR(got.r, c.expected.r, 2) << got;
        EXPECT_NEAR(got.g, c.expected.g, 2) << got;
        EXPECT_NEAR(got.b, c.expected.b, 2) << got;
    }
}

TEST_P(SdlDrawTest, UntexturedQuadsTakeTheirVertexColours) {
    // Submitted straight to the renderer: what a node drawing a plain rectangle hands over.
    FrameRenderer& renderer = *platform().getRenderer();
    renderer.beginFrame({100, 150});
    Quad quad;
    quad.bl.position = {10, 10};
    quad.br.position = {30, 10};
    quad.tl.position = {10, 30};
    quad.tr.position = {30, 30};
    for (Vertex* v : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        v->r = 0;
        v->g = 200;
        v->b = 100;
    }
    renderer.submitQuads(nullptr, &quad, 1);
    renderer.endFrame();
    Image frame = *renderer.readFrame();
    EXPECT_EQ(at(frame, {20, 20}), (Rgb{0, 200, 100}));
    EXPECT_EQ(at(frame, {35, 20}), kBlack);
    EXPECT_EQ(renderer.getDrawCalls(), 1);
}

#ifdef WINGFIRE_TEST_PROGRESS_BAR
TEST_P(SdlDrawTest, BarFilledFromTheLeftShowsItsPercentage) {
    RefPtr<Texture> white = Texture::createWithImage(solid(40, 10, kWhite), "bar");
    ProgressTimer* bar = ProgressTimer::create(spriteOf(white.get()));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(50, 75);  // covers x 30..70, y 70..80
    scene()->addChild(bar);

    bar->setPercentage(50);
    Image half = drawFrame();
    EXPECT_EQ(at(half, {32, 75}), kWhite);
    EXPECT_EQ(at(half, {48, 75}), kWhite);
    EXPECT_EQ(at(half, {52, 75}), kBlack);
    EXPECT_EQ(at(half, {68, 75}), kBlack);

    // Stored as given, drawn clamped: past 100 the bar is full, not longer.
    bar->setPercentage(150);
    Image full = drawFrame();
    EXPECT_EQ(at(full, {68, 75}), kWhite);
    EXPECT_EQ(at(full, {72, 75}), kBlack);
}
#endif

TEST_P(SdlDrawTest, SpritesOfOneTextureAreOneDrawCall) {
    TempDir dir;
    SearchPathScope readable(dir.path());
    ASSERT_TRUE(encodePng(quadrantImage(8), dir / "atlas.png"));
    SpriteBatchNode* batch = SpriteBatchNode::create(dir / "atlas.png");
    ASSERT_NE(batch->getTexture(), nullptr);
    scene()->addChild(batch);
    for (int i = 0; i < 100; ++i) {
        Sprite* sprite = spriteOf(batch->getTexture());
        sprite->setPosition(static_cast<float>(i % 10) * 10 + 5,
                            static_cast<float>(i / 10) * 10 + 5);
        sprite->setRotation(static_cast<float>(i) * 3.6f);
        batch->addChild(sprite);
    }
    Image frame = drawFrame();
    EXPECT_EQ(platform().getRenderer()->getDrawCalls(), 1);
    EXPECT_EQ(platform().getRenderer()->getQuadCount(), 100u);
    // The batch was really drawn, not only counted.
    EXPECT_NE(at(frame, {5, 5}), kBlack);
    EXPECT_NE(at(frame, {95, 95}), kBlack);
    TextureCache::getInstance().removeAllTextures();
}

TEST_P(SdlDrawTest, DrawCallsFollowTextureChangesInDrawingOrder) {
    RefPtr<Texture> a = Texture::createWithImage(solid(2, 2, kRed), "a");
    RefPtr<Texture> b = Texture::createWithImage(solid(2, 2, kGreen), "b");
    const std::vector<std::pair<std::string, int>> cases = {
        {"AAAA", 1}, {"AABB", 2}, {"ABAB", 4}, {"ABBA", 3}, {"", 0},
    };
    for (const auto& [order, calls] : cases) {
        SCOPED_TRACE(order);
        scene()->removeAllChildren();
        for (char c : order) scene()->addChild(spriteOf(c == 'A' ? a.get() : b.get()));
        drawFrame();
        EXPECT_EQ(platform().getRenderer()->getDrawCalls(), calls);
    }
}

TEST_P(SdlDrawTest, ScreenshotIsTheLastDrawnFrame) {
    TempDir dir;
    addQuadrantSprite({30, 40});
    Image frame = drawFrame();
    ASSERT_TRUE(platform().saveScreenshot(dir / "shot.png"));
    std::string bytes = readFile(dir / "shot.png");
    std::optional<Image> saved =
        decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->width, 200);
    EXPECT_EQ(saved->height, 300);
    EXPECT_EQ(saved->rgba, frame.rgba);
    EXPECT_FALSE(platform().saveScreenshot(dir / "missing-directory/shot.png"));
}

// More quads of one texture than 16-bit indices reach (16,384 a draw) are still one call, and
// every one of them shows: the last quads land where they were put.
TEST_P(SdlDrawTest, ACallOfMoreQuadsThanIndicesReachDrawsThemAll) {
    RefPtr<Texture> texture = Texture::createWithImage(quadrantImage(8), "many");
    constexpr int kQuads = 20000;
    for (int i = 0; i < kQuads; ++i) {
        Sprite* sprite = spriteOf(texture.get());
        // Piled on the left but for the last few, which step along the right.
        const bool last = i >= kQuads - 4;
        sprite->setPosition(last ? 70.0f : 20.0f,
                            last ? 20.0f + static_cast<float>(i - (kQuads - 4)) * 30 : 75.0f);
        sprite->setScale(2);
        scene()->addChild(sprite);
    }
    Image frame = drawFrame();
    EXPECT_EQ(platform().getRenderer()->getDrawCalls(), 1);
    EXPECT_EQ(platform().getRenderer()->getQuadCount(), static_cast<std::size_t>(kQuads));
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const float y = 20.0f + static_cast<float>(k) * 30;
        EXPECT_EQ(at(frame, {66, y + 4}), kRed);
        EXPECT_EQ(at(frame, {74, y - 4}), kWhite);
    }
    EXPECT_EQ(at(frame, {70, 5}), kBlack);
}

// A window of another size than the frame (a phone's frame shown smaller on a desktop): the
// GL renderer draws straight into the window at its size, and a screenshot still has the
// frame's size and pixels.
class SdlSmallWindowTest : public RenderFixture {
protected:
    SdlSmallWindowTest() : RenderFixture({200, 300}, {100, 150}, {100, 150}) {}
};

TEST_P(SdlSmallWindowTest, ScreenshotHasTheFramesSizeAndPixels) {
    RefPtr<Texture> texture = Texture::createWithImage(quadrantImage(20), "quadrants");
    Sprite* sprite = spriteOf(texture.get());
    sprite->setPosition(30, 40);
    scene()->addChild(sprite);
    Image frame = drawFrame();
    ASSERT_EQ(frame.width, 200);
    ASSERT_EQ(frame.height, 300);
    EXPECT_EQ(pixel(frame, 40, 200), kRed);
    EXPECT_EQ(pixel(frame, 39, 200), kBlack);
    EXPECT_EQ(pixel(frame, 79, 239), kWhite);
    EXPECT_EQ(pixel(frame, 80, 239), kBlack);
    const PresentRect shown = platform().getRenderer()->getPresentRect();
    EXPECT_EQ(shown.w, 100);
    EXPECT_EQ(shown.h, 150);
}

// A texture may outlive the renderer it was uploaded to (the texture cache lives until exit):
// a later renderer, of either kind, must upload it again rather than use the dead one; and a
// texture moving from one live renderer to another leaves the first a texture it can free.
TEST(SdlTextureLifetime, TextureOutlivesItsRendererAndDrawsInTheNextOne) {
    const std::vector<std::vector<TestRenderer>> orders = {
        {TestRenderer::Sdl, TestRenderer::Sdl},
        {TestRenderer::Gl, TestRenderer::Gl},
        {TestRenderer::Sdl, TestRenderer::Gl, TestRenderer::Sdl},
    };
    for (const std::vector<TestRenderer>& order : orders) {
        RefPtr<Texture> texture = Texture::createWithImage(quadrantImage(20), "kept");
        for (std::size_t round = 0; round < order.size(); ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round << " with renderer "
                                            << static_cast<int>(order[round]));
            Director::getInstance().reset();
            SdlPlatform platform(offscreenOptions(order[round], {100, 100}));
            ASSERT_TRUE(platform.install()) << platform.getError();
            if (std::string why = missingRenderer(platform, order[round]); !why.empty())
                GTEST_SKIP() << why;
            Director::getInstance().getOpenGLView()->setDesignResolutionSize(
                100, 100, ResolutionPolicy::ShowAll);
            Scene* scene = Scene::create();
            Sprite* sprite = spriteOf(texture.get());
            sprite->setPosition(50, 50);
            scene->addChild(sprite);
            Director::getInstance().runWithScene(scene);
            platform.step();
            Image frame = *platform.readFrame();
            EXPECT_EQ(pixel(frame, 45, 45), kRed);
            EXPECT_EQ(pixel(frame, 55, 55), kWhite);
            Director::getInstance().reset();
            AutoreleasePool::getInstance().drain();
        }
    }
}

// A frame whose aspect differs from the design's gets bars; the design keeps its proportions.
class SdlLetterboxTest : public RenderFixture {
protected:
    SdlLetterboxTest() : RenderFixture({300, 300}, {100, 150}) {}
};

TEST_P(SdlLetterboxTest, DesignIsCentredWithBarsBeside) {
    RefPtr<Texture> white = Texture::createWithImage(solid(4, 4, kWhite), "white");
    Sprite* sprite = spriteOf(white.get());
    sprite->setAnchorPoint({0, 0});
    sprite->setScaleX(25);
    sprite->setScaleY(37.5f);  // the whole design rectangle
    scene()->addChild(sprite);
    Image frame = drawFrame();
    // Scale 2, so the design is 200 pixels wide, centred: bars of 50 pixels on each side.
    EXPECT_EQ(pixel(frame, 49, 150), kBlack);
    EXPECT_EQ(pixel(frame, 50, 150), kWhite);
    EXPECT_EQ(pixel(frame, 249, 150), kWhite);
    EXPECT_EQ(pixel(frame, 250, 150), kBlack);
    EXPECT_EQ(pixel(frame, 150, 0), kWhite);
    EXPECT_EQ(pixel(frame, 150, 299), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlDrawTest, allRenderers(), rendererName);
INSTANTIATE_TEST_SUITE_P(Renderers, SdlSmallWindowTest, allRenderers(), rendererName);
INSTANTIATE_TEST_SUITE_P(Renderers, SdlLetterboxTest, allRenderers(), rendererName);

}  // namespace
}  // namespace engine::test
