#pragma once

#include "engine/scene/Layer.h"

/// The result layer put over a battle when the level is won (by the battle layer) or the
/// player's plane is destroyed (by the plane). It shows the victory panel (with the score and the
/// level's best) and gives a win's rewards, or the defeat panel, which offers a paid revival while
/// the plane has lives left. The game, the music and the effects stand paused while it is shown,
/// and it owns the screen: every touch its buttons do not take ends at it, so nothing below it acts
/// (the pause and wingman buttons, the plane) and nothing resumes the battle under it.
class CGameOver : public engine::Layer {
public:
    /// Price of a revival in money, tried first.
    static constexpr int kReviveMoney = 200;
    /// Price of a revival in diamonds, tried when the money does not reach.
    static constexpr int kReviveDiamonds = 50;
    /// z-order of the coin shop opened over the battle when a revival cannot be paid.
    static constexpr int kShopZOrder = 21;
    /// Tag of the score line of both panels; the victory panel's best-score line has the next.
    static constexpr int kScoreLineTag = 30;

    /// An auto-released result layer; creation always succeeds unless allocation does not.
    static CGameOver* create();
    /// Builds the panel for the player's state, gives a win's rewards, pauses the game and
    /// audio and requests an advertisement; always succeeds.
    bool init() override;

    /// The back button and both continue buttons: resumes the game and audio, starts the title
    /// music, switches to the level map and removes this layer.
    void back(engine::Ref* sender);
    /// The relive button: pays 200 money, else 50 diamonds, and revives the plane; when neither
    /// can be paid it opens the coin shop over the battle and changes nothing else.
    void nextCallback(engine::Ref* sender);
    /// Asks the app's Java activity to show an interstitial advertisement, without waiting for
    /// it. Nothing happens when the activity or one of its methods cannot be found.
    static void showAdmob();
    /// Claims every touch that reaches the layer.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    /// The JNI name of the app's activity class that shows the advertisements (the build's
    /// WINGFIRE_ACTIVITY_CLASS setting); a static string.
    [[nodiscard]] static const char* activityClassName();

private:
    void buildVictoryPanel();
    void buildDefeatPanel(bool canRevive);
    void revive();
};
