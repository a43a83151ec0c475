#pragma once

#include <optional>

#include "engine/core/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

/// Crops a quad to an axis-aligned rectangle, texture coordinates cropped alike, so the picture
/// is cut rather than squeezed. A quad whose edges are not axis-aligned (turned by other than a
/// multiple of 90 degrees) cannot be cut into one quad: it is kept whole when it overlaps the
/// rectangle at all. Returns nothing when no part of the quad lies inside.
std::optional<Quad> cropQuad(const Quad& quad, const Rect& rect);

/// A progress bar over a sprite: it shows the part of the sprite that the percentage uncovers.
/// The bar grows from the midpoint (in units of the content size) along the axes whose change
/// rate is 1; an axis with rate 0 is always shown whole. A midpoint on an edge makes the bar
/// fill from that edge. The percentage is stored as given, and drawn clamped to 0..100. The
/// anchor is the centre and the content size that of the sprite.
class ProgressTimer : public Node {
public:
    /// The kinds of progress display; only the bar is drawn by this engine.
    enum class Type { Bar };

    /// An auto-released bar over `sprite` (retained; null makes an empty bar). Starts at 0 %.
    static ProgressTimer* create(Sprite* sprite);
    using Node::init;
    bool init(Sprite* sprite);

    /// Sets the kind of display (the bar).
    void setType(Type type) { m_type = type; }
    /// The kind of display.
    [[nodiscard]] Type getType() const { return m_type; }
    /// The sprite shown, owned by the bar; a new one sets the content size.
    void setSprite(Sprite* sprite);
    /// The sprite shown, owned by the bar; null when empty.
    [[nodiscard]] Sprite* getSprite() const { return m_sprite.get(); }
    /// Where the bar grows from, (0, 0) bottom left to (1, 1) top right.
    void setMidpoint(Vec2 midpoint) { m_midpoint = midpoint; }
    /// Where the bar grows from.
    [[nodiscard]] Vec2 getMidpoint() const { return m_midpoint; }
    /// Per axis, 1 when the bar grows along it and 0 when that axis is always whole.
    void setBarChangeRate(Vec2 rate) { m_barChangeRate = rate; }
    /// The axes the bar grows along.
    [[nodiscard]] Vec2 getBarChangeRate() const { return m_barChangeRate; }
    /// Stores the percentage unclamped; drawing clamps it to 0..100.
    void setPercentage(float percentage) { m_percentage = percentage; }
    /// The percentage as it was set, unclamped.
    [[nodiscard]] float getPercentage() const { return m_percentage; }
    /// The part of the content rectangle the bar shows right now.
    [[nodiscard]] Rect getShownRect() const;

    /// Draws the shown part of the sprite, cropped with its texture coordinates.
    void draw(Renderer& renderer, const AffineTransform& transform, std::uint8_t opacity,
              const Color3B& color) override;

private:
    RefPtr<Sprite> m_sprite;
    Type m_type = Type::Bar;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1, 1};
    float m_percentage = 0;
};

}  // namespace engine
