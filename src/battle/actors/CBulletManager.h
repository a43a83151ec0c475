#pragma once

#include <cstdint>
#include <vector>

#include "battle/actors/CHitGrid.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

class CEnemyManager;
class CRoleSprite;

class CBulletSprite;

/// The bullet layer: fires volleys, flies every bullet, draws every bullet body through one
/// batch node over "bullet.png", and sweeps spent (hidden) bullets away each frame. Every live
/// bullet uses one tag twice: its body is the batch node's child and the bullet this layer's
/// child under it.
///
/// The flights move in one pass among the frame's actions, each as a move-then-call sequence
/// would (the same progress arithmetic, a first step in the frame after the bullet was made,
/// standing still while the body is off the stage), rather than through one action each.
/// No other action reads or changes a bullet body, and a flight reads nothing but itself, so
/// where among the actions the pass runs cannot be seen.
class CBulletManager : public engine::Layer {
public:
    /// An auto-released bullet layer, or null when the layer cannot be set up.
    static CBulletManager* create();
    /// Loads "bullet.plist", makes the batch node (room for 29) and schedules the sweep.
    bool init() override;

    /// Fires `count` bullets of `type` on track kind `kind` from (x, y) in this layer's
    /// coordinates; kind 11 with an even count starts them in two columns 40 apart, rows 80
    /// apart going up.
    void createBullet(int kind, int type, int count, float x, float y);
    /// The most bullets one volley makes; larger counts are cut to it.
    static constexpr int kMaxVolley = 100;
    /// The lowest tag no live bullet holds; a new tag above all others when every one is held.
    int getFreeTag();

    /// Removes hidden bullets, body and bullet, freeing their tags.
    void update(float dt) override;
    /// Moves every flying bullet by `dt` seconds of its flight and hides the ones that end;
    /// the layer's own action calls it where the frame's actions are stepped.
    void flyBullets(float dt);
    /// Number of flights not yet seen ended (for tests).
    [[nodiscard]] std::size_t getFlightCount() const { return m_flights.size(); }
    /// Takes the batch node, and the bullets with it, away with the layer.
    void onExit() override;

    /// The roles the player's bullets test, in order: the enemy layer's children under tags
    /// 0 to its `m_iTagCount` - 1, then the boss under tag 100. Gathered once a frame for all
    /// bullets of this layer, and anew whenever the enemy layer's children or tag count have
    /// changed since; a role taken off the layer since is skipped by the caller through its
    /// parent. Owned by this layer until the next gathering.
    [[nodiscard]] const std::vector<engine::RefPtr<CRoleSprite>>& getEnemyTargets(
        const CEnemyManager* enemies);
    /// The broad phase over the targets of the last getEnemyTargets(), built with them: which
    /// of them a bullet's box may overlap. Owned by this layer.
    [[nodiscard]] const CHitGrid& getEnemyGrid() const { return m_grid; }

    /// Batch node of every bullet body; a child of this layer (null once the layer has left
    /// the stage).
    engine::SpriteBatchNode* m_pBatch = nullptr;
    /// Number of tags handed out so far; never decreases.
    int m_iTagCount = 0;

private:
    // A bullet's flight: its move over its duration, then setDelFunc().
    struct Flight {
        engine::RefPtr<CBulletSprite> bullet;
        engine::RefPtr<engine::Sprite> body;
        engine::Vec2 start;
        engine::Vec2 delta;
        double elapsed = 0;
        float duration = 0;
        // The action manager's update in which the flight began; it first moves in the next.
        std::uint64_t addedInTick = 0;
        bool started = false;
    };

    void fly(CBulletSprite* bullet);
    // Whether a live bullet's body holds the tag, by walking the batch node's children afresh
    // when they changed behind this layer's back.
    void noteHeldTags();

    std::vector<Flight> m_flights;
    // Per tag below m_iTagCount: whether a body in the batch node holds it.
    std::vector<std::uint8_t> m_tagHeld;
    std::vector<std::uint8_t> m_tagSpent;
    std::vector<engine::Node*> m_spentBodies;
    std::vector<engine::Node*> m_spentBullets;
    std::vector<engine::RefPtr<CRoleSprite>> m_targets;
    CHitGrid m_grid;
    // The lowest tag that may be free (all below are held), and the batch node's child count
    // as this layer last left it.
    int m_iFirstMaybeFree = 0;
    std::size_t m_batchChildren = 0;
    // Whether anything but this layer has changed the batch node's children.
    bool m_foreignBodies = false;
    const CEnemyManager* m_pTargetsLayer = nullptr;
    std::uint64_t m_targetsFrame = 0;
    int m_targetsTagCount = -1;
    std::size_t m_targetsChildCount = 0;
};
