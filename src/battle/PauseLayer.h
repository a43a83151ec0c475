#pragma once

#include "engine/scene/Layer.h"

/// The pause panel put over a battle by the HUD's pause button, with a continue and a back
/// button. The game is already paused when it is created. It takes every touch that its
/// buttons do not, so that nothing below it (the pause button, the wingman button, the plane)
/// acts while the game is paused: one pause at a time.
class PauseLayer : public engine::Layer {
public:
    /// An auto-released pause layer, or null when the layer cannot be set up.
    static PauseLayer* create();
    /// Builds the panel and requests an advertisement; fails only when the base layer's set-up
    /// does.
    bool init() override;

    /// The continue button: removes this layer and resumes the game, the effects and the music.
    void nextCallback(engine::Ref* sender);
    /// The back button: resumes the game, the effects and the music (the stage music plays on
    /// into the level map), switches to the level map and removes this layer.
    void back(engine::Ref* sender);
    /// Asks the app's Java activity to show an interstitial advertisement; the same request as
    /// the result layer's.
    static void showAdmob();
    /// Claims every touch that reaches the layer.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
};
