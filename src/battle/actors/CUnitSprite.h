#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

/// The plain battle actor: a layer at the origin that owns one visible body sprite. Position,
/// visibility, hit boxes and actions of the actor all live on the body.
class CUnitSprite : public engine::Layer {
public:
    /// Distance in points from the body's position to (x, y), each offset truncated toward
    /// zero before squaring; 0 for an actor without a body.
    [[nodiscard]] float getDist(float x, float y) const;

    /// Makes `body` the actor's body (the caller adds it to the scene graph) and notes its
    /// content size in m_iWidth and m_iHeight.
    void setBody(engine::Sprite* body);

    /// Sprite-frame name of the body, filled before the body is made.
    char m_szImage[32] = {};
    /// Body content height, truncated toward zero.
    int m_iHeight = 0;
    /// Body content width, truncated toward zero.
    int m_iWidth = 0;
    /// The body; owned by the scene graph (this layer or a batch node of the managing layer).
    engine::Sprite* m_pSprite = nullptr;
    /// Optional side sprites (the player's two wingman images), children of the body; or null.
    engine::Sprite* m_pLeftWing = nullptr;
    engine::Sprite* m_pRightWing = nullptr;
};
