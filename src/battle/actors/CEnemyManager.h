#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

/// The enemy layer of a battle. Enemies are its children under tags below `m_iTagCount` (their
/// bodies lie in `m_pBatch` under the same tags) and the boss is its child under tag 100; the
/// player's bullets find them there.
class CEnemyManager : public engine::Layer {
public:
    /// An auto-released enemy layer, or null when the layer cannot be set up.
    static CEnemyManager* create();
    /// Makes the batch node over "enemy.png" and loads "enemy.plist".
    bool init() override;

    [[nodiscard]] const char* getClassName() const override { return "CEnemyManager"; }

    /// Number of enemies spawned in this battle.
    float m_fSpawnCount = 0.0f;
    /// Batch node over "enemy.png" holding the enemies' bodies; a child of this layer.
    engine::SpriteBatchNode* m_pBatch = nullptr;
    /// Tag high-water mark: every enemy has a tag below it; never lowered.
    int m_iTagCount = 0;
};
