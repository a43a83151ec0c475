#pragma once

#include "battle/actors/CUnitSprite.h"
#include "engine/core/Types.h"

/// An actor that flies, has hit points, fires and explodes: the planes of both sides.
class CRoleSprite : public CUnitSprite {
public:
    /// The automatic-fire step the role schedules on itself; the argument is not used.
    virtual void shoot(float dt) = 0;
    /// Called when the explosion animation has ended, with the explosion sprite.
    virtual void destroy(engine::Node* sender) = 0;

    /// Applies damage; a role whose hit points fall below 1 dies (body hidden, actions and
    /// timers stopped, explosion). Hits on a role that is not hittable are ignored; a hidden
    /// body is never hittable, so a role dies once.
    void hurt(int damage);
    /// Whether hits count: the body is shown.
    [[nodiscard]] virtual bool isHittable() const;
    /// What a hit that counted shows besides the damage (a flash, a shake); `destroyed` when it
    /// was the last. Nothing by default; it changes no figure of the battle.
    virtual void onHit(bool destroyed);
    /// Starts the death animation at the body's position; calls destroy() when it ends.
    virtual void explosion();
    /// Horizontal motion of the body since the previous call: 0 left, 1 none, 2 right.
    int getDirection();
    /// Direction tracker: on a change of direction, stops the body action tagged with the
    /// previous direction and records the new one.
    void changeFlyAnimation(float dt);

    /// Full hit points.
    int m_iMaxHp = 0;
    /// Current hit points; may go below zero.
    int m_iHp = 0;
    /// Attack value; the player's is added to the damage of every player bullet.
    int m_iAttack = 0;
    /// Plane type of the player, enemy kind of enemies, level of the boss.
    int m_iType = 0;
    /// Set once the role has left play; cleared when the player is revived.
    bool m_bRemoved = false;
    /// Seconds between two calls of shoot().
    float m_fShootInterval = 0.0f;
    /// Body position seen by the previous getDirection() call.
    engine::Vec2 m_lastPos;
    /// Bullet type of the main gun.
    int m_iBulletType = 0;
    /// Bullet type of the second gun (the player's side guns).
    int m_iWingBulletType = 0;
    /// Frame counts taken over from the type tables; nothing reads them.
    int m_iFlyFrames = 0;
    int m_iTurnFrames = 0;
    /// Remaining lives (player); 0 for enemies.
    int m_iLives = 0;
    /// Last recorded flight direction: 0 left, 1 straight, 2 right.
    int m_iDirection = 0;
    /// Bullets per volley of the main gun.
    int m_iBulletCount = 0;
    /// Bullets per volley of the second gun.
    int m_iWingBulletCount = 0;
    /// The explosion sprite while the death animation runs; a child of this layer.
    engine::Sprite* m_pExplosion = nullptr;
};
