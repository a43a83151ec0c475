#pragma once

#include "battle/actors/CUnitSprite.h"
#include "engine/core/Types.h"

class CBulletManager;

/// One shot of either side. Its type gives picture and damage, its track kind the flight and
/// the side (kinds 1 to 10 are the player's, above 10 the enemies'). The body lives in the
/// bullet layer's batch node; hiding it marks the bullet spent.
class CBulletSprite : public CUnitSprite {
public:
    /// An auto-released bullet with its body at (x, y) and its track started; `index` is its
    /// 1-based place in a volley of `count`. Null when the layer cannot be set up.
    static CBulletSprite* create(int kind, int type, int count, int index, float x, float y);

    using CUnitSprite::init;
    /// Sets type, picture, damage and track; the body is left for the bullet layer to add.
    bool init(int kind, int type, int count, int index, float x, float y);

    /// Fills the frame name and damage from the bullet type; a type outside 1 to 41 gives
    /// neither.
    void setAttr();
    /// Sets the flight of the track kind for place `index` of a volley of `count`, which the
    /// bullet layer flies and ends in setDelFunc(); some kinds first turn the body to face
    /// their move.
    void setMoveTrack(int count, int index);
    /// Clockwise heading in degrees from straight up for the way from `from` to `to`.
    [[nodiscard]] static float CalDirection(engine::Vec2 from, engine::Vec2 to);
    /// Hides the body; the bullet layer removes the bullet in its next sweep.
    void setDelFunc(engine::Node* sender);

    /// Hit tests against the player (enemy bullets) or the enemies and the boss (player
    /// bullets).
    void update(float dt) override;

    /// Bullet type, a row of the type table.
    int m_iBulletType = 0;
    /// Track kind; above 10 means an enemy bullet.
    int m_iTrackKind = 0;
    /// Damage from the type table.
    int m_iDamage = 0;
    /// The flight set by setMoveTrack(): from the body's place at its first step, a move by
    /// m_flightMove in m_flightSeconds.
    engine::Vec2 m_flightMove;
    float m_flightSeconds = 0.0f;

private:
    friend class CBulletManager;

    void hitPlayer();
    void hitEnemies();

    // The bullet layer that fired this bullet; it gathers the enemies for all its bullets.
    CBulletManager* m_pOwner = nullptr;
};
