#pragma once

#include "battle/actors/CRoleSprite.h"

class CEnemyManager;

/// One ordinary enemy plane. Its kind (1 to 5) picks its row of the level's enemy table and
/// where it enters: it flies for 2 s to the start of its track, then small kinds (1 to 3) fly
/// the track once and leave, big kinds (4 and 5) loop it until destroyed. It fires on a timer,
/// rams the player, and when destroyed scores and sometimes drops an item. Its body lies in the
/// enemy layer's batch node under the enemy's own tag.
class CEnemySprite : public CRoleSprite {
public:
    /// An auto-released enemy of the kind, with its body placed at its spawn point and its
    /// entry started; null when the layer cannot be set up. The caller adds the body to the
    /// enemy layer's batch node and the enemy to the layer.
    static CEnemySprite* create(int kind);

    using CRoleSprite::init;
    /// Builds the body from "enemy<level + 1>-<kind>.png", takes the attributes, and schedules
    /// the entry, the fire, the direction tracker and the per-frame ramming test.
    bool init(int kind);
    /// Takes the kind's row of the enemy table (zeros without one), picks the placement, puts
    /// the body at its spawn point and starts the 2 s move to the track's start.
    void setAttr();
    /// Starts the flight along the track: one 8 s pass for small kinds, 10 s loops for big.
    void setRun(float dt);

    /// One shot; every third uses the second bullet set.
    void shoot(float dt) override;
    /// The ramming test: while the bodies overlap and the player has no shield and can be hit,
    /// 50 damage to both sides every frame.
    void update(float dt) override;
    /// End of the explosion: score to the player, out of the live list, and the item drop.
    void destroy(engine::Node* sender) override;
    /// A hit that leaves the enemy alive flashes its body white.
    void onHit(bool destroyed) override;
    /// End of a small enemy's track: it leaves play without score or drop.
    void setDelFunc(engine::Node* sender);

    /// Damage each side takes per frame of ramming.
    static constexpr int kRamDamage = 50;

    /// Shots fired so far.
    int m_iShootCount = 0;
    /// Score for destroying this enemy.
    int m_iScoreValue = 0;
    /// Track number (1 to 5) of the placement.
    int m_iMoveType = 0;
    /// Shot patterns of the first and second shot.
    int m_iShootType = 0;
    int m_iShootType2 = 0;
    /// Bullets and bullet type of the second shot.
    int m_iBulletCount2 = 0;
    int m_iBulletType2 = 0;

protected:
    /// The ramming test shared with the boss.
    void ram();
    /// The enemy layer this enemy is on, or null.
    [[nodiscard]] CEnemyManager* manager() const;
};
