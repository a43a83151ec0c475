/*
 * Checks sprites from their frame to the quads they hand over: size and anchor, draw calls, flips,
 * the white flash and batch nodes. Simple cases go through the fixture's scene and renderer with
 * step(). The others call visit() directly with one of the small renderers defined here, which
 * keep the quads for inspection. The batch node tests compare two routes to the same picture,
 * whole quads handed over one by one and vertices written into a QuadStream.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/StageFixture.h"
#include "engine/render/QuadStream.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
namespace {

// Builds a texture without any file. All four channels are 200, so alpha and colour start out
// equal and a later change to one of them shows. Both sides are widened before the multiplication,
// so the byte count is not computed in int.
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
        // Two separate textures, because draw calls can only be counted when the texture changes
        // between sprites.
        m_atlas = makeTexture(64, 32, "sprite-test-atlas");
        m_other = makeTexture(8, 8, "sprite-test-other");
    }

    // Held by RefPtr, since makeTexture returns a plain pointer and the textures must last through
    // all the frames a test steps.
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
    // A null frame is allowed and empties the sprite: both the size and the texture go.
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    EXPECT_EQ(sprite->getTexture(), nullptr);
}

TEST_F(SpriteTest, MissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    Sprite* fromFile = Sprite::create("no/such/picture.png");
    // A missing picture is no reason to return null, so callers get a node they can still place
    // and add to the scene.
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
    // Five quads of the atlas and then one of the other texture: the texture changes once, which
    // makes two draw calls.
    for (int i = 0; i < 5; ++i) add(m_atlas.get(), 0);
    add(m_other.get(), 1);
    step(1);
    EXPECT_EQ(renderer().getQuadCount(), 6u);
    EXPECT_EQ(renderer().getDrawCalls(), 2);

    // The atlas returns after the other texture, so it cannot join the first batch: 5 + 1 + 1
    // quads in three calls. The two sprites after it would add a quad each if they were drawn.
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
        // Only the newest quad is kept, so a second visit overwrites the first. The check matters
        // because count is unsigned, and count - 1 would wrap round for an empty submission.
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
    // With the identity as parent transform, the quad lies in the parent's space, which is also
    // the space of getBoundingBox().
    sprite->visit(capture, AffineTransform::identity(), 255, Color3B::WHITE);
    Rect box = sprite->getBoundingBox();
    EXPECT_EQ(capture.last.bl.position, Vec2(box.getMinX(), box.getMinY()));
    EXPECT_EQ(capture.last.tr.position, Vec2(box.getMaxX(), box.getMaxY()));
    // Copied before the flip, because the next visit replaces the captured quad.
    Vec2 leftTexCoord = capture.last.bl.texCoord;
    Vec2 rightTexCoord = capture.last.br.texCoord;
    EXPECT_LT(leftTexCoord.x, rightTexCoord.x);

    sprite->setFlippedX(true);
    sprite->visit(capture, AffineTransform::identity(), 255, Color3B::WHITE);
    // A flip exchanges the texture coordinates of left and right and leaves the corner positions
    // alone.
    EXPECT_EQ(capture.last.bl.texCoord, rightTexCoord);
    EXPECT_EQ(capture.last.br.texCoord, leftTexCoord);
    EXPECT_EQ(capture.last.bl.position, Vec2(box.getMinX(), box.getMinY())) << "geometry stays";
}

TEST_F(SpriteTest, BatchNodeGrowsPastItsInitialCapacity) {
    // The second argument is only the starting capacity. The picture is missing, so the batch has
    // no texture of its own and the children bring theirs.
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
    // All five children use the same atlas, so they fit in one draw call even though the batch
    // itself has no texture.
    EXPECT_EQ(renderer().getDrawCalls(), 1);
}

// Takes sprites into a vertex array, as the GL renderer does.
class StreamRenderer final : public Renderer {
public:
    // The stream has to be begun before quads go in and finished before its calls are read, so a
    // test must put beginFrame and endFrame round each visit.
    void beginFrame(Size) override { stream.begin({-1000, -1000, 1000, 1000}, 1.0f); }
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override {
        stream.add(texture, quads, count);
    }
    void endFrame() override { stream.finish(); }
    [[nodiscard]] int getDrawCalls() const override {
        return static_cast<int>(stream.calls().size());
    }
    [[nodiscard]] std::size_t getQuadCount() const override { return stream.quadCount(); }
    // Offers the stream itself, which lets a batch node write vertices straight into the array
    // instead of going through submitQuads.
    QuadStream* getQuadStream() override { return &stream; }
    QuadStream stream;
};

// Every quad handed over, in order, as whole quads.
class RecordingRenderer final : public Renderer {
public:
    void beginFrame(Size) override {}
    void submitQuads(Texture*, const Quad* quads, std::size_t count) override {
        // Copies the quads, because the pointer need only be valid during the call.
        quads_.insert(quads_.end(), quads, quads + count);
    }
    void endFrame() override {}
    [[nodiscard]] int getDrawCalls() const override { return 0; }
    [[nodiscard]] std::size_t getQuadCount() const override { return quads_.size(); }
    std::vector<Quad> quads_;
};

// Textures of every quad handed over, in order.
class TextureRecorder final : public Renderer {
public:
    void beginFrame(Size) override {}
    void submitQuads(Texture* texture, const Quad* quads, std::size_t count) override {
        // Stores each quad with its texture, so a test can tell a sprite's own picture from its
        // silhouette.
        for (std::size_t i = 0; i < count; ++i) drawn.push_back({texture, quads[i]});
    }
    void endFrame() override {}
    [[nodiscard]] int getDrawCalls() const override { return 0; }
    [[nodiscard]] std::size_t getQuadCount() const override { return drawn.size(); }
    std::vector<std::pair<Texture*, Quad>> drawn;
};

TEST_F(SpriteTest, AFlashedSpriteDrawsItsWhiteSilhouetteOverItselfForItsFrames) {
    Sprite* sprite =
        Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), {0, 0, 32, 16}));
    sprite->setPosition(100, 200);
    sprite->setFlashFrames(2);
    Texture* white = m_atlas->getWhiteSilhouette();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(m_atlas->getWhiteSilhouette(), white) << "made once";
    EXPECT_EQ(white->getPixelsWide(), 64);
    EXPECT_EQ(white->getPixelsHigh(), 32);
    // The test atlas is 200 in every channel: white keeps the alpha.
    EXPECT_EQ(white->getImage().rgba[0], 255);
    EXPECT_EQ(white->getImage().rgba[3], 200);
    EXPECT_EQ(m_atlas->getImage().rgba[0], 200) << "the picture itself stays";

    // Each visit uses up one flash frame. Visits 0 and 1 draw the sprite and then the silhouette
    // over it; visit 2 draws the sprite alone.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        TextureRecorder capture;
        sprite->visit(capture, AffineTransform::identity(), 255, Color3B::WHITE);
        ASSERT_EQ(capture.drawn.size(), frame < 2 ? 2u : 1u);
        EXPECT_EQ(capture.drawn[0].first, m_atlas.get());
        if (frame < 2) {
            EXPECT_EQ(capture.drawn[1].first, white);
            // Corners and texture coordinates match those of the sprite. This works because the
            // silhouette has the size of the whole atlas, so the same coordinates find the same
            // picture.
            EXPECT_EQ(capture.drawn[1].second.bl.position, capture.drawn[0].second.bl.position);
            EXPECT_EQ(capture.drawn[1].second.tr.texCoord, capture.drawn[0].second.tr.texCoord);
            EXPECT_GT(capture.drawn[1].second.bl.a, 128);
        }
    }
    EXPECT_EQ(sprite->getFlashFrames(), 0);

    // Under a batch node, through the vertex array, the same.
    RefPtr<SpriteBatchNode> batch(SpriteBatchNode::create("missing.png"));
    // The batch is never added to a scene, so the RefPtr above keeps it, and the batch in turn
    // keeps this child.
    Sprite* child =
        Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), {0, 0, 32, 16}));
    batch->addChild(child);
    child->setFlashFrames(1);
    StreamRenderer stream;
    // The visit has to lie between these two calls, as they begin and finish the stream.
    stream.beginFrame({});
    batch->visit(stream, AffineTransform::identity(), 255, Color3B::WHITE);
    stream.endFrame();
    // One quad for the sprite and one for its silhouette, so the direct route into the array must
    // not leave out the flash.
    EXPECT_EQ(stream.getQuadCount(), 2u);
    EXPECT_EQ(child->getFlashFrames(), 0);
}

TEST_F(SpriteTest, ABatchDrawsItsSpritesAsAnyNodeDrawsThem) {
    // One tree under a batch node and under a plain node: children added out of drawing order,
    // below and above z 0, hidden, transparent, flipped, trimmed, turned and scaled, tinted with
    // cascading colour, a sprite with children of its own and a plain node holding one. The
    // batch writes into a vertex array; the plain node hands whole quads over one by one.
    auto build = [this](Node* root) {
        // The root is moved, turned, faded and tinted, so each quad below depends on values handed
        // down from it and not only on its own.
        root->setPosition(30, 40);
        root->setRotation(12.5f);
        root->setOpacity(200);
        root->setColor({250, 128, 64});
        root->setCascadeColorEnabled(true);
        auto sprite = [this](Rect rect, Vec2 at, float rotation) {
            Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), rect));
            s->setPosition(at);
            s->setRotation(rotation);
            return s;
        };
        // Added first but with z 2. The last sprite added below also has z 2, so the order among
        // equals is tested as well.
        root->addChild(sprite({0, 0, 8, 8}, {10, 10}, 33.3f), 2);
        root->addChild(sprite({8, 0, 8, 8}, {-20, 5}, -71), -1);
        Sprite* flipped = sprite({16, 0, 16, 8}, {0, 0}, 0);
        flipped->setFlippedX(true);
        flipped->setFlippedY(true);
        flipped->setScaleX(1.7f);
        // A negative scale on top of the texture flip: the first mirrors the corners, the second
        // the texture coordinates, and neither may be taken for the other.
        flipped->setScaleY(-0.4f);
        root->addChild(flipped);
        Sprite* hidden = sprite({0, 8, 8, 8}, {1, 1}, 0);
        hidden->setVisible(false);
        root->addChild(hidden);
        Sprite* clear = sprite({0, 8, 8, 8}, {2, 2}, 0);
        clear->setOpacity(0);
        root->addChild(clear);
        Sprite* trimmed = Sprite::createWithSpriteFrame(
            SpriteFrame::create(m_atlas.get(), {32, 0, 10, 12}, true, {1, -2}, {16, 16}));
        trimmed->setColor({10, 200, 90});
        trimmed->setOpacity(128);
        root->addChild(trimmed, 0);
        // One child lies below this sprite and one above, so its own quad has to come between
        // theirs.
        Sprite* parent = sprite({0, 16, 8, 8}, {50, -30}, 200);
        parent->addChild(sprite({8, 16, 8, 8}, {4, 4}, 10), -3);
        parent->addChild(sprite({16, 16, 8, 8}, {-4, 4}, 20), 1);
        root->addChild(parent, 1);
        // A plain node draws nothing itself, but its position must still reach the sprite inside,
        // and its z of -2 puts that sprite first of all.
        Node* holder = Node::create();
        holder->setPosition(-5, -60);
        holder->addChild(sprite({24, 16, 8, 8}, {3, 3}, 45));
        root->addChild(holder, -2);
        root->addChild(sprite({40, 16, 8, 8}, {70, 70}, 90.0f), 2);
    };
    SpriteBatchNode* batch = SpriteBatchNode::create("no/such/atlas.png");
    Node* plain = Node::create();
    // The same function builds both trees, so the type of the root is the only difference between
    // them.
    build(batch);
    build(plain);
    StreamRenderer streamed;
    streamed.beginFrame({640, 960});
    batch->visit(streamed, AffineTransform::identity(), 255, Color3B::WHITE);
    streamed.endFrame();
    RecordingRenderer recorded;
    plain->visit(recorded, AffineTransform::identity(), 255, Color3B::WHITE);

    // Four direct sprites (two with z 2, one with z -1 and the flipped one), the trimmed one, the
    // parent with its two children and the sprite in the holder make nine. The hidden and the
    // transparent one are left out.
    ASSERT_EQ(recorded.quads_.size(), 9u);
    ASSERT_EQ(streamed.stream.quadCount(), recorded.quads_.size());
    for (std::size_t q = 0; q < recorded.quads_.size(); ++q) {
        const Quad& whole = recorded.quads_[q];
        // The stream stores four vertices for each quad in this order. Corner 1 of quad 2, for
        // example, is vertex 2 * 4 + 1 = 9.
        const Vertex* corners[4] = {&whole.bl, &whole.br, &whole.tl, &whole.tr};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << "quad " << q << " corner " << k);
            const PackedVertex& v = streamed.stream.vertices()[q * 4 + static_cast<std::size_t>(k)];
            // To the bit: the positions come from the same transforms by the same sums.
            EXPECT_EQ(v.x, corners[k]->position.x);
            EXPECT_EQ(v.y, corners[k]->position.y);
            // The stream keeps texture coordinates in packed form, so the recorded ones go through
            // the same packing before they are compared.
            EXPECT_EQ(v.u, QuadStream::packTexCoord(corners[k]->texCoord.x));
            EXPECT_EQ(v.v, QuadStream::packTexCoord(corners[k]->texCoord.y));
            EXPECT_EQ(v.r, corners[k]->r);
            EXPECT_EQ(v.g, corners[k]->g);
            EXPECT_EQ(v.b, corners[k]->b);
            EXPECT_EQ(v.a, corners[k]->a);
        }
    }
}

// Takes a sibling out of its parent while it is drawn.
class SiblingRemover final : public Node {
public:
    Node* victim = nullptr;
    void draw(Renderer&, const AffineTransform&, std::uint8_t, const Color3B&) override {
        // Runs during the parent's own walk over its children, so the list gets shorter while it
        // is being read.
        if (victim) getParent()->removeChild(victim);
        // Cleared after the first draw, so the removal happens once and no pointer is kept to a
        // node that may be gone.
        victim = nullptr;
    }
};

TEST_F(SpriteTest, ABatchWhoseChildRemovesALaterSiblingWhileDrawingDrawsTheRest) {
    SpriteBatchNode* batch = SpriteBatchNode::create("no/such/atlas.png");
    auto sprite = [this] {
        return Sprite::createWithSpriteFrame(SpriteFrame::create(m_atlas.get(), {0, 0, 8, 8}));
    };
    batch->addChild(sprite());
    // Created with new and handed to the autorelease pool, as the class has no create(). The batch
    // then holds it as its child.
    auto* remover = new SiblingRemover();
    remover->autorelease();
    batch->addChild(remover);
    batch->addChild(sprite());
    Sprite* last = sprite();
    batch->addChild(last);
    remover->victim = last;
    StreamRenderer streamed;
    streamed.beginFrame({640, 960});
    batch->visit(streamed, AffineTransform::identity(), 255, Color3B::WHITE);
    streamed.endFrame();
    // The remover draws nothing, and the last sprite is gone before the walk gets to it. The first
    // and the third child remain as the two quads, and the batch keeps three of its four children.
    EXPECT_EQ(streamed.stream.quadCount(), 2u);
    EXPECT_EQ(batch->getChildrenCount(), 3u);
}

}  // namespace
}  // namespace engine
