#pragma once

#include <map>

#include "data/EnemyType.h"
#include "data/PlaneType.h"
#include "engine/core/Ref.h"

/// The process-wide holder of the type tables and the sound switch: the built-in plane table,
/// the enemy table of the level chosen last, and the audio flag.
class Config : public engine::Ref {
public:
    /// The one instance, created on first use; the engine's list of singletons owns it.
    static Config* sharedConfig();
    /// Drops the instance so that the next sharedConfig() builds a fresh one. Tests only.
    static void purge();

    /// A copy of the plane table, keyed by plane type (1 to 6).
    [[nodiscard]] std::map<int, PlaneType> getPlaneType() const { return m_planeTypes; }
    /// A copy of the enemy table of the level file read last, keyed by row type.
    [[nodiscard]] std::map<int, EnemyType> getEnemyType() const { return m_enemyTypes; }
    /// Replaces the enemy table with the rows of a level file found through the search paths.
    /// A missing, unreadable or malformed file leaves the table empty; the first row of a type
    /// wins.
    void readJson(const char* file);

    /// Whether sounds and music may play.
    [[nodiscard]] bool getAudioState() const { return m_bAudioState; }
    /// Turns sounds and music on or off for the rest of the process.
    void updateAudioState(bool on) { m_bAudioState = on; }

private:
    Config() = default;
    bool init();

    std::map<int, EnemyType> m_enemyTypes;
    std::map<int, PlaneType> m_planeTypes;
    bool m_bAudioState = true;
};
