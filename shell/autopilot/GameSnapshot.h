#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace wingfire::autopilot {

/// The state a run ends in, as far as a player could ever notice it: where the game stands, the
/// battle's figures, and everything that persists (the store and the save file).
struct GameSnapshot {
    /// Frames run.
    std::uint64_t frames = 0;
    /// The class of the screen layer on the stage ("StartMenu", "CGameManager", ...), or of the
    /// transition while one runs; "" with no scene.
    std::string screen;
    /// Whether a battle was running, and if so its player's figures.
    bool inBattle = false;
    int score = 0;
    int hp = 0;
    int lives = 0;
    /// The store's entries, sorted by key.
    std::vector<std::pair<std::string, int>> store;
    /// The save file's text; none when there is no save file.
    std::optional<std::string> save;

    bool operator==(const GameSnapshot&) const = default;
};

/// The state of the running game after `frames` frames. Reads the running scene, the battle's
/// player through the battle's published pointer, the store and the save file; changes
/// nothing.
[[nodiscard]] GameSnapshot captureSnapshot(std::uint64_t frames);

/// What differs between the state a recording ended in and the state a replay ended in, one
/// line per difference ("score: recorded 120, replayed 90"); empty when they are the same.
[[nodiscard]] std::vector<std::string> compareSnapshots(const GameSnapshot& recorded,
                                                        const GameSnapshot& replayed);

/// The snapshot as a JSON object.
[[nodiscard]] Json::Value snapshotToJson(const GameSnapshot& snapshot);
/// A snapshot read back from snapshotToJson's form; none when the object is not one.
[[nodiscard]] std::optional<GameSnapshot> snapshotFromJson(const Json::Value& value,
                                                           std::string& error);

/// Store entries as a JSON object, and back (none for anything but an object of integers).
[[nodiscard]] Json::Value storeToJson(const std::vector<std::pair<std::string, int>>& store);
[[nodiscard]] std::optional<std::vector<std::pair<std::string, int>>> storeFromJson(
    const Json::Value& value);

/// The save file's text as JSON: a string when it is UTF-8, {"hex": ...} for other bytes, null
/// for no file; and back (false for anything else).
[[nodiscard]] Json::Value saveToJson(const std::optional<std::string>& save);
[[nodiscard]] bool saveFromJson(const Json::Value& value, std::optional<std::string>& save);

/// The save file's text in the writable directory; none when there is no such file.
[[nodiscard]] std::optional<std::string> readSaveFile();

}  // namespace wingfire::autopilot
