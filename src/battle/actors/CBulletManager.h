#pragma once

#include <cstdint>
#include <vector>

#include "battle/actors/CHitGrid.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

class CEnemyManager;
class CRoleSprite;

/// The bullet layer: fires volleys, draws every bullet body through one batch node over
/// "bullet.png", and sweeps spent (hidden) bullets away each frame. Every live bullet uses one
/// tag twice: its body is the batch node's child and the bullet this layer's child under it.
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

    [[nodiscard]] const char* getClassName() const override { return "CBulletManager"; }

    /// Batch node of every bullet body; a child of this layer (null once the layer has left
    /// the stage).
    engine::SpriteBatchNode* m_pBatch = nullptr;
    /// Number of tags handed out so far; never decreases.
    int m_iTagCount = 0;

private:
    std::vector<engine::RefPtr<CRoleSprite>> m_targets;
    CHitGrid m_grid;
    std::vector<int> m_spentTags;
    // The lowest tag that may be free (all below are held), and the batch node's child count
    // as this layer last left it.
    int m_iFirstMaybeFree = 0;
    std::size_t m_batchChildren = 0;
    const CEnemyManager* m_pTargetsLayer = nullptr;
    std::uint64_t m_targetsFrame = 0;
    int m_targetsTagCount = -1;
    std::size_t m_targetsChildCount = 0;
};
