#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

/// The battle's scrolling background: one picture chosen at random per battle, as two tiles
/// 1920 units apart that slide down 4 units a frame and leapfrog. It stands still while the
/// player's body is hidden.
class CGameMap : public engine::Layer {
public:
    /// Height of one tile as the tiles are stacked.
    static constexpr float kTileHeight = 1920.0f;

    /// An auto-released background, or null when the layer cannot be set up.
    static CGameMap* create();
    /// Seeds the process-wide generator with the clock's whole seconds, picks "bg1.png" or
    /// "bg2.png" by the parity of one draw, and places the two tiles.
    bool init() override;
    /// The scroll step; the frame time is not used.
    void update(float dt) override;

    /// The lower tile at the start (child tag 1); the scene graph owns it.
    engine::Sprite* m_pTile1 = nullptr;
    /// The upper tile at the start (child tag 2); the scene graph owns it.
    engine::Sprite* m_pTile2 = nullptr;
};
