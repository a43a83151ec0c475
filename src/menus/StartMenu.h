#pragma once

#include "engine/core/Types.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

/// The main menu (scene 1): background and title, the start, boss-mode and abilities buttons,
/// the reward button that pays idle income since the last claim, the two balances, and a plane
/// that keeps flying up the screen.
class StartMenu : public engine::Layer {
public:
    /// Tag of the two menus (the button column and the reward button).
    static constexpr int kMenuTag = 2;
    /// Tag of the flying plane.
    static constexpr int kPlaneTag = 4;
    /// The payout limits of one claim.
    static constexpr int kMaxDiamonds = 200;
    static constexpr int kMaxGold = 2000;

    /// What one claim pays.
    struct Reward {
        int diamonds = 0;
        int gold = 0;
    };

    /// An auto-released scene holding one start menu.
    static engine::Scene* scene();
    /// An auto-released start menu, or null when the layer cannot be set up.
    static StartMenu* create();
    /// Builds the whole screen; the balances shown are read here.
    bool init() override;

    /// The start button: normal mode, then the hangar.
    void newGame(engine::Ref* sender);
    /// The boss-mode button: boss mode, then the hangar.
    void menuCallback(engine::Ref* sender);
    /// The abilities button: the upgrade screen; the mode is left as it is.
    void Store(engine::Ref* sender);
    /// The reward button: pays the idle income since the last claim and stores the claim time.
    void OnGetMoney(engine::Ref* sender);
    /// The 0.1 s step of the flying plane: back to the bottom once it has passed the top.
    void movePlane(float dt);

    /// The payout for the minutes between two claims, cut to whole numbers; nothing for a
    /// negative time, and the limits together when either is passed.
    [[nodiscard]] static Reward rewardFor(double minutes);

    /// The flying plane, money and diamond labels; owned by the layer.
    [[nodiscard]] engine::Sprite* getPlane() const { return m_pPlane; }
    [[nodiscard]] engine::LabelTTF* getMoneyLabel() const { return m_pMoneyLabel; }
    [[nodiscard]] engine::LabelTTF* getCoinLabel() const { return m_pCoinLabel; }

private:
    engine::Size m_winSize;
    engine::Sprite* m_pPlane = nullptr;
    engine::LabelTTF* m_pMoneyLabel = nullptr;
    engine::LabelTTF* m_pCoinLabel = nullptr;
};
