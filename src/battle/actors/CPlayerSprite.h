#pragma once

#include "battle/actors/CBulletManager.h"
#include "battle/actors/CRoleSprite.h"
#include "data/PlaneType.h"
#include "engine/core/RefPtr.h"

/// The plane the player flies, built from a row of the plane table (types 1 to 6), or the small
/// wingman plane (type 11). Its body follows the finger, it fires its type's pattern on a
/// timer, has lives, and flies off the top of the screen when the level is won. Hangar and
/// upgrade screens show a live, firing copy that makes its own bullet layer.
class CPlayerSprite : public CRoleSprite {
public:
    /// The plane type of the wingman form.
    static constexpr int kWingmanType = 11;

    /// An auto-released plane of the type, or null when the layer cannot be set up. A type
    /// that is neither in the plane table nor 11 gets an empty body.
    static CPlayerSprite* create(int planeType);

    using CRoleSprite::init;
    /// Builds the body (and for types 1 to 3 the two wingman images), gives three lives and
    /// puts the plane at its start with fire scheduled.
    bool init(int planeType);

    /// Takes over the figures of the player's owned record of this plane, as the hangar shows
    /// them: hit points (full), attack and the six upgrade levels, of which the power-ups read
    /// `index2`, `index4` and `index5`. The battle's plane flies with them.
    void setOwnedFigures(const PlaneType& owned);

    /// Claims the touch so that its moves and end reach the plane.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    /// Puts the body's centre on the finger, with no offset and no clamping.
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    /// One volley of the main gun by plane type, then the side guns. A plane that is not
    /// shown is out of play and fires nothing.
    void shoot(float dt) override;
    /// Adds the animated muzzle flash at the body's top centre (body child, tag 2).
    void setShoot();
    /// Removes the muzzle flash.
    void clearShoot();
    /// Applies a pick-up: adds its points to the score, then the kind's effect (crystal,
    /// double fire, shield, repair, missiles, rapid fire, gold coin) with its sound. A timed
    /// power-up picked up while it runs starts its full time again from now.
    void gainItem(int kind, int points);
    /// Switches the shield on for `index2` + 10 seconds: two shield images over the body
    /// (children 0 and 1), the upper one animated.
    void setShield();
    /// Switches the shield off if it is on, removing its images (body children 0 and 1).
    void clearShield(float dt);
    /// End of double fire: both bullet counts drop by what double fire added to them.
    void changShootType(float dt);
    /// One missile volley: three heavy bullets from each side of the body.
    void shootMissile(float dt);
    /// End of rapid fire: normal automatic fire again.
    void setSpeed(float dt);
    /// Adds to the battle score.
    void addScore(int points);
    /// End of the explosion: ends double fire, takes a life and puts the result layer over the
    /// battle.
    void destroy(engine::Node* sender) override;
    /// The hit that destroys the battle's plane (a life lost) shakes the view.
    void onHit(bool destroyed) override;
    /// Whether hits count: the body is shown and the battle is not yet won. From the moment the
    /// boss is destroyed, through the victory flight, nothing hurts the plane.
    [[nodiscard]] bool isHittable() const override;
    /// Revives the plane: body shown, full hit points, back at the start and firing.
    void initAttrWithDie();
    /// Puts the body back at (W/2, H/5) facing straight and restarts fire.
    void initAttrWithWin();
    /// Starts the victory flight off the top of the screen at 300 points per second.
    void setWinMove();
    /// End of the victory flight: shield off, `m_bWin` set.
    void win(engine::Node* sender);
    /// Plays a sound effect when the audio setting is on.
    void playSound(const char* file);

    /// Layer that receives this plane's bullets: the battle's, or one of its own made on the
    /// first volley (a child of this plane, tag 2). Held, so that it never outlives the plane's
    /// reach; the battle's layer is given up for one of its own once the plane no longer flies
    /// in that battle.
    engine::RefPtr<CBulletManager> m_pBulletLayer;
    /// Battle score; not reset on revival.
    int m_iScore = 0;
    /// Shield active: enemy bullets and rams do not hurt the plane.
    bool m_bShield = false;
    /// Set when the victory flight has ended; enemy bullets ignore the plane then.
    bool m_bWin = false;
    /// Copy of the plane table row of this type; in a battle with the owned record's hit
    /// points, attack and upgrade levels (setOwnedFigures).
    PlaneType m_plane;
    /// What the running double fire added to the main and side counts (0 without one).
    int m_iDoubleFireMain = 0;
    int m_iDoubleFireSide = 0;

private:
    // The layer for this volley: the battle's while the plane flies in it, else its own.
    CBulletManager* bulletLayer();
};
