#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class Texture;

/// A node that shows one sprite frame (a rectangle of a texture). A sprite asked for a missing
/// image or frame is still made: it is empty, of size 0, and draws nothing. Its visit and draw
/// are final, so that a batch node can draw its sprites without virtual calls: a node that
/// draws something else derives from Node.
class Sprite : public Node {
public:
    /// Prefer the create functions.
    Sprite() { setIsSprite(); }

    /// An auto-released sprite with no picture.
    static Sprite* create();
    /// An auto-released sprite of a whole image file, found through the search paths.
    static Sprite* create(const std::string& filename);
    /// An auto-released sprite of a frame from the frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    /// An auto-released sprite of a frame object (which it retains).
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);

    /// Shows another frame; the content size becomes the frame's original size. Null empties
    /// the sprite.
    void setSpriteFrame(SpriteFrame* frame);
    /// Shows a frame of the frame cache by name (an unknown name empties the sprite).
    void setSpriteFrame(const std::string& frameName);
    /// The frame shown, or null; the sprite owns a reference.
    [[nodiscard]] SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    /// The texture of the frame shown, or null for an empty sprite.
    [[nodiscard]] Texture* getTexture() const;
    /// The frame or file name the picture came from ("" when made from an object).
    [[nodiscard]] const std::string& getPictureName() const { return m_pictureName; }

    /// Mirrors the picture left to right (the geometry stays).
    void setFlippedX(bool flipped) {
        m_flippedX = flipped;
        m_localQuadDirty = true;
    }
    /// Mirrors the picture top to bottom (the geometry stays).
    void setFlippedY(bool flipped) {
        m_flippedY = flipped;
        m_localQuadDirty = true;
    }
    [[nodiscard]] bool isFlippedX() const { return m_flippedX; }
    [[nodiscard]] bool isFlippedY() const { return m_flippedY; }

    /// Draws the sprite flashed white (its picture, then its white silhouette over it) in the
    /// next `frames` frames drawn, at most 255; 0 ends a flash. Only the drawing changes.
    void setFlashFrames(int frames) {
        m_flashFrames = static_cast<std::uint8_t>(frames < 0 ? 0 : frames > 255 ? 255 : frames);
    }
    /// Frames drawn flashed still to come.
    [[nodiscard]] int getFlashFrames() const { return m_flashFrames; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               std::uint8_t parentOpacity, const Color3B& parentColor) final;
    void draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
              const Color3B& color) final;

private:
    friend class SpriteBatchNode;

    // visit() and draw() with the renderer's vertex array (null: through the renderer), inline
    // for a batch node's loop.
    void visitWith(Renderer& renderer, QuadStream* stream, const AffineTransform& parentTransform,
                   std::uint8_t parentOpacity, const Color3B& parentColor);
    void drawWith(Renderer& renderer, QuadStream* stream, const AffineTransform& transform,
                  std::uint8_t opacity, const Color3B& color);
    void updateLocalQuad();
    void drawFlash(Renderer& renderer, QuadStream* stream, const AffineTransform& transform,
                   std::uint8_t opacity);

    // Right after the node's fields a visit reads, and in the order a draw reads them.
    RefPtr<SpriteFrame> m_frame;
    bool m_localQuadDirty = true;
    bool m_flippedX = false;
    bool m_flippedY = false;
    std::uint8_t m_flashFrames = 0;
    // The picture's corners in the sprite's own space with their texture coordinates; frames
    // never change, so this is rebuilt only when the frame or a flip does.
    SpriteQuad m_localQuad;
    std::string m_pictureName;
};

/// A container for sprites of one texture. Consecutive quads of one texture cost one draw
/// call in every backend, so the sprites under a batch node are drawn together.
class SpriteBatchNode : public Node {
public:
    /// An auto-released batch node over an image file, with room for `capacity` children.
    static SpriteBatchNode* create(const std::string& filename, std::size_t capacity = 29);
    using Node::init;
    bool init(const std::string& filename, std::size_t capacity);
    /// The batch's texture, or null when the image was missing.
    [[nodiscard]] Texture* getTexture() const;
    [[nodiscard]] std::size_t getCapacity() const { return m_capacity; }
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;
    /// Draws as any node does, its sprites in one tight loop.
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               std::uint8_t parentOpacity, const Color3B& parentColor) override;

private:
    // Visits the children from `from` up to `to` (or the last).
    void visitChildren(Renderer& renderer, QuadStream* stream, const AffineTransform& transform,
                       std::uint8_t opacity, Color3B color, std::size_t from, std::size_t to);

    RefPtr<Texture> m_texture;
    std::size_t m_capacity = 0;
};

}  // namespace engine
