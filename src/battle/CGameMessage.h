#pragma once

#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"

/// The battle's heads-up display, above the actors: the player's hit points as a bar at the
/// bottom centre, the wingman calls left as digits in the bottom-left corner and the pause
/// button in the bottom-right corner. It reads its figures from their owners every frame;
/// nothing pushes values into it.
class CGameMessage : public engine::Layer {
public:
    /// Glyph cell width of the digit strip "greennum.png", which holds "0123456789" in order.
    static constexpr int kDigitWidth = 21;
    /// Glyph cell height of the digit strip.
    static constexpr int kDigitHeight = 30;
    /// Tag of the menu holding the pause button.
    static constexpr int kPauseMenuTag = 2;
    /// Tag of the HP frame.
    static constexpr int kHpFrameTag = 5;
    /// z-order of the HP frame and bar.
    static constexpr int kHpZOrder = 1000;
    /// z-order of the pause layer on the battle layer.
    static constexpr int kPauseLayerZOrder = 9999;

    /// An auto-released HUD layer, or null when the layer cannot be set up.
    static CGameMessage* create();
    /// Builds the counter, the pause button, the HP frame and bar, and schedules the refresh;
    /// fails only when the base layer's set-up does.
    bool init() override;

    /// The per-frame refresh: the counter, then the bar.
    void update(float dt) override;
    /// Writes the small-plane count of the game data into the counter.
    void showScore();
    /// Sets the bar to the player's hit points as a percentage of their full value, unclamped.
    void showHp();
    /// Handler of the pause button: pauses the game, the music and the effects, and puts a pause
    /// layer over the battle. The sender is not used.
    void pause(engine::Ref* sender);
    // The node's own pause() stays callable beside the button's handler.
    using engine::Layer::pause;
    /// Presses the pause button of the battle on the stage, when there is one that runs
    /// unpaused (not in a scene cross-fade, not under its pause or result layer); true when it
    /// was pressed.
    static bool pauseRunningBattle();

    /// The HP bar over "blood.png"; owned by this layer.
    engine::ProgressTimer* m_pHpBar = nullptr;
    /// The small-plane counter over "greennum.png"; owned by this layer.
    engine::LabelAtlas* m_pSmallPlaneLabel = nullptr;
};
