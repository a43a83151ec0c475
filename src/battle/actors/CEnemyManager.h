#pragma once

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

class CEnemySprite;

/// The enemy layer of a battle. It spawns the waves (small enemies every second, big ones
/// every 5 s) up to a cap that rises with the level, shows the warning and brings in the boss,
/// and sweeps destroyed and departed enemies away each frame. Enemies are its children under
/// tags below `m_iTagCount` (their bodies lie in `m_pBatch` under the same tags) and the boss is
/// its child under tag 100; the player's bullets find them there.
class CEnemyManager : public engine::Layer {
public:
    /// The boss's tag on this layer.
    static constexpr int kBossTag = 100;
    /// Seconds from the start of a normal battle to the warning and the boss.
    static constexpr float kBossSeconds = 100.0f;
    /// Seconds from the start of a boss-mode battle to the warning, and to the boss.
    static constexpr float kBossModeWarningSeconds = 2.0f;
    static constexpr float kBossModeBossSeconds = 5.0f;

    /// An auto-released enemy layer, or null when the layer cannot be set up.
    static CEnemyManager* create();
    /// Makes the batch node over "enemy.png", loads "enemy.plist", and schedules the sweep and
    /// the waves of the game mode (none in boss mode) with the warning and the boss.
    bool init() override;
    /// Releases the live list: the layer's children go with the layer in any case.
    void onExit() override;

    /// Timer: asks for a small or big enemy, kind 1 to 4.
    void createNewEnemys(float dt);
    /// Timer: asks for a big enemy, kind 4 or 5.
    void createBigEnemys(float dt);
    /// One-shot timer: adds the boss of the current level under tag 100 and stops the waves.
    void createBoss(float dt);
    /// One-shot timer: the warning sound and the blinking "warning.png" above the centre.
    void Warning(float dt);
    /// Spawns an enemy of the kind unless the live list is at the level's cap; the 20th to
    /// 25th, 50th to 55th and 75th to 80th spawns are kinds 1, 2 and 3 whatever was asked.
    void addEnemy(int kind);
    /// Takes an enemy out of the live list, so that it no longer counts against the cap.
    void removeEnemy(CEnemySprite* enemy);
    /// The lowest tag no enemy body holds; a new tag above all others when every one is held.
    int getFreeTag();

    /// Removes enemies that have left play (`m_bRemoved`), body and enemy, freeing their tags.
    void update(float dt) override;

    /// Whether the boss has come and its hit points have run out (its body is hidden from
    /// then on): from that moment the battle is won.
    [[nodiscard]] bool isBossDestroyed() const;

    /// How many enemies may be alive at once on a level.
    [[nodiscard]] static int getEnemyCap(int level);
    /// The live enemies, in the order they were spawned; owned by this layer.
    [[nodiscard]] const std::vector<engine::RefPtr<CEnemySprite>>& getEnemies() const {
        return m_pEnemies;
    }

    /// Number of enemies spawned in this battle.
    float m_fSpawnCount = 0.0f;
    /// Batch node over "enemy.png" holding the enemies' bodies; a child of this layer.
    engine::SpriteBatchNode* m_pBatch = nullptr;
    /// Tag high-water mark: every enemy has a tag below it; never lowered.
    int m_iTagCount = 0;

private:
    // The live enemies, retained: the ones that count against the cap.
    std::vector<engine::RefPtr<CEnemySprite>> m_pEnemies;
};
