#pragma once

#include <array>

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class CBulletManager;
class CEnemyManager;
class CGameMap;
class CGameMessage;
class CItemManager;
class CPlayerSprite;

/// The root layer of a battle. It starts the stage music, registers the shared animations,
/// creates the background, item, bullet and enemy layers, the player plane and the HUD as its
/// children and publishes them through six static pointers, which are null outside a battle.
/// It routes touches to the player, runs the wingman call, and raises the result layer when
/// the level is won.
class CGameManager : public engine::Layer {
public:
    /// Child tags (and z-orders) of the battle's parts.
    static constexpr int kMapTag = 0;
    static constexpr int kItemTag = 1;
    static constexpr int kBulletTag = 2;
    static constexpr int kEnemyTag = 3;
    static constexpr int kPlayerTag = 4;
    static constexpr int kMessageTag = 5;
    /// Tag of the menu holding the wingman button, and of the first wingman.
    static constexpr int kWingmanMenuTag = 10;
    /// Tag of the wingman button item in its menu.
    static constexpr int kWingmanButtonTag = 88;
    /// z-order of the result layer.
    static constexpr int kResultZOrder = 20;
    /// Seconds the wingmen stay, and the call's cooldown.
    static constexpr float kWingmanSeconds = 10.0f;

    /// An auto-released scene holding one battle layer (none when it cannot be built).
    static engine::Scene* scene();
    /// An auto-released battle layer, or null when the layer cannot be set up.
    static CGameManager* create();
    /// Prefer create(): layers are reference-counted and handed out auto-released.
    CGameManager();
    /// Clears the published pointers that still name this battle's parts.
    ~CGameManager() override;
    /// Music, shared animations, the six parts, the wingman button, the step and the touch
    /// listener on the player; fails only when the base layer's set-up does.
    bool init() override;
    /// Tears the battle down: removes its six parts and clears the static pointers.
    void onExit() override;

    /// Handler of the wingman button: five wingmen for 10 s, paid with one small plane.
    void shoot(engine::Ref* sender);
    /// One-shot timer handler that takes the wingmen away.
    void remove(float dt);
    /// The per-frame step: wingman cooldown, and the won state.
    void update(float dt) override;

    /// Touch handlers that forward to the player plane's, except while the game is paused.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    /// Seconds until the wingman call is ready again (below 0 when ready).
    [[nodiscard]] float getWingmanCooldown() const { return m_fWingmanCooldown; }
    /// Whether the wingman call is ready.
    [[nodiscard]] bool isWingmanReady() const { return m_bWingmanReady; }

    /// Whether `part` belongs to the screen the player sees, with no switch away from it under
    /// way. A battle that is leaving the stage keeps running through the cross-fade, but only
    /// a shown one may raise a panel or pause the game: a pause then would stop the fade
    /// itself, with touches already off.
    [[nodiscard]] static bool isShown(const engine::Node* part);

    /// The battle's parts; not owned (the scene graph owns them); null outside a battle.
    static CPlayerSprite* m_pPlayer;
    static CBulletManager* m_pBulletManager;
    static CEnemyManager* m_pEnemyManager;
    static CItemManager* m_pItemManager;
    static CGameMap* m_pGameMap;
    static CGameMessage* m_pGameMessage;

private:
    void removeWingmen();
    void clearPublishedParts();

    float m_fWingmanCooldown = 0.0f;
    bool m_bWingmanReady = true;
    // The wingmen on screen, held so that they are removed by reference and never confused
    // with the button's menu, which shares the first wingman's tag.
    std::array<engine::RefPtr<CPlayerSprite>, 5> m_wingmen;
};
