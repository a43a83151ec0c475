#pragma once

/// Builds the frame animations that several actors play and registers them by name in the
/// engine's animation cache ("Explosion", "shuijing", "coin").
class CEffect {
public:
    CEffect() = delete;

    /// Loads "explosion.plist" and registers "Explosion": frames "explosion_01.png" to
    /// "explosion_34.png", 0.04 s each, played once. Replaces an earlier entry.
    static void sharedExplosion();
    /// Loads "item.plist" over "item.png" and registers "shuijing" ("shuijing1.png" to
    /// "shuijing3.png") and "coin" ("money1.png" to "money5.png"), 0.2 s a frame, played once.
    static void sharedGold();
};
