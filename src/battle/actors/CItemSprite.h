#pragma once

#include "battle/actors/CUnitSprite.h"

/// One pick-up of a battle. Its kind (0 to 6) fixes its picture, its score value and how it
/// moves: crystals (0) and gold coins (6) fall off the bottom of the screen, power-ups (1 to 5)
/// drift and change kind every 5 s. When its body touches the player's, it is picked up: the
/// body is hidden and the player gains the item. The body lies in the item layer's batch node
/// under the item's own tag.
class CItemSprite : public CUnitSprite {
public:
    /// Item kinds.
    static constexpr int kCrystal = 0;
    static constexpr int kWeapon = 1;
    static constexpr int kShield = 2;
    static constexpr int kRepair = 3;
    static constexpr int kMissiles = 4;
    static constexpr int kRapidFire = 5;
    static constexpr int kGoldCoin = 6;
    /// How many draws randomMove makes at most in search of a point 100 units away.
    static constexpr int kMaxMoveDraws = 16;

    /// An auto-released item of the kind with its body at (x, y) and its motion started; null
    /// when the layer cannot be set up. The caller adds the body to the item layer's batch
    /// node and the item to the layer.
    static CItemSprite* create(int kind, float x, float y);

    using CUnitSprite::init;
    /// Builds the body and starts the kind's fall or drift.
    bool init(int kind, float x, float y);
    /// Sets the picture name and score value of the kind; kinds outside 0 to 6 change nothing.
    void setAttr();
    /// Timer (kinds 1 to 5): cuts off the current drift and starts one toward the lower right,
    /// to a random offset at least 100 units from the body when one is found.
    void randomMove(float dt);
    /// Timer (kinds 1 to 5): the next kind of the cycle 1, 2, 3, 4 (a 5 becomes 1) with its
    /// picture and score value.
    void changeType(float dt);
    /// Shows the current kind's picture as a looping four-frame animation (action tag 0).
    void setAnimation();
    /// Hides the body: the end of a fall.
    void setDelFunc(engine::Node* sender);
    /// Pick-up test against the body of the player, while it is shown.
    void update(float dt) override;

    /// Item kind.
    int m_iKind = 0;
    /// Score value given on pick-up.
    int m_iValue = 0;
};
