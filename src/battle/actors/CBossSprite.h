#pragma once

#include "battle/actors/CEnemySprite.h"

namespace engine {
class ProgressTimer;
}

/// The boss of a level: one big enemy with a health bar under its body, three kinds of fire, a
/// slow looping flight, an item dropped every 10 s and, when destroyed, a shower of gold coins
/// and the start of the player's victory flight. The enemy layer holds it under tag 100; its
/// body is a child of the boss itself.
class CBossSprite : public CEnemySprite {
public:
    /// An auto-released boss of the level, entering from above the top edge; null when the
    /// layer cannot be set up.
    static CBossSprite* create(int level);

    using CEnemySprite::init;
    /// Builds the body from the image "boss<level>-1.png" with its health bar, takes the
    /// attributes and schedules the fire, the flight and the drops.
    bool init(int level);
    /// Takes the row 100 + level of the enemy table (zeros without one; hit points doubled in
    /// boss mode) and starts the 3 s entry to (W/2, 7H/8).
    void setAttr();
    /// Timer: shows the hit points as the health bar's percentage (0 when the full hit points
    /// are 0).
    void healthBarLogic(float dt);
    /// One-shot timer after the entry: loops a random one of the three boss tracks, 20 s a
    /// pass, for good.
    void setRun(float dt);

    /// The first shot, from the body's centre.
    void shoot(float dt) override;
    /// The second shot: two volleys a quarter of the body's width left and right of its centre.
    virtual void shoot2(float dt);
    /// The third shot: kind 21 for fewer than three bullets, 24 otherwise.
    void shoot3(float dt);
    /// Timer: drops the next item of the process-wide drop cycle 1, 2, 3, 4, 5, 0 at the body.
    void createItem(float dt);
    /// Ramming, the health bar, and from level 5 on the third shot's burst every 8 s.
    void update(float dt) override;
    /// The death of a body this big: the explosion that ends the boss is stretched over the
    /// body, and smaller bursts go off across it one after another.
    void explosion() override;
    /// End of the explosion: 20 gold coins, the score, and the player's victory flight.
    void destroy(engine::Node* sender) override;
    /// A hit flashes the body as an enemy's; the last one shakes the view.
    void onHit(bool destroyed) override;

    /// The last item kind the bosses of this process dropped (0 before any drop).
    [[nodiscard]] static int getDropCounter() { return s_iDropCounter; }
    /// Puts the drop cycle back to its start, as in a new process. Tests only.
    static void resetDropCounter() { s_iDropCounter = 0; }

    /// Shot pattern of the first and second shot.
    int m_iBossShootType = 0;
    int m_iBossShootType2 = 0;
    /// Bullets and bullet type of the second shot.
    int m_iBossBulletCount2 = 0;
    int m_iBossBulletType2 = 0;
    /// Seconds between second shots, truncated to a whole number.
    int m_iShootSpace2 = 0;
    /// Bullets and bullet type of the third shot.
    int m_iBulletCount3 = 0;
    int m_iBulletType3 = 0;
    /// Reserved flags; cleared on set-up, read by nothing.
    bool m_bReserved1 = false;
    bool m_bReserved2 = false;
    /// The health bar, a child of the body (the scene graph owns it).
    engine::ProgressTimer* m_pHpBar = nullptr;
    /// Seconds since the third shot's burst was last rescheduled.
    float m_fBurstTimer = 0.0f;

private:
    void scheduleBurst(float delay);

    static int s_iDropCounter;
};
