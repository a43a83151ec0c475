#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"

namespace wingfire::autopilot {

/// Something that moves in a straight line as far as one frame shows: a body's centre, its
/// size (0 for a bullet, whose centre alone hits) and its motion per frame.
struct Mover {
    /// Centre in battle coordinates (design units, origin bottom left).
    engine::Vec2 pos;
    /// Size of the bounding box around the centre.
    engine::Size size;
    /// Motion in the last frame; unknown for a thing seen for the first time.
    engine::Vec2 velocity;
    bool velocityKnown = false;

    /// Frames it has been seen for.
    int age = 0;

    /// Where it will be `frames` frames from now if it keeps going; a thing of unknown motion
    /// is taken to fall like most enemy fire, at `guess` per frame.
    [[nodiscard]] engine::Vec2 at(float frames, engine::Vec2 guess = {0, -11}) const {
        return pos + (velocityKnown ? velocity : guess) * frames;
    }
};

/// An enemy plane or the boss.
struct Foe {
    Mover body;
    /// Hit points left.
    int hp = 0;
    /// Whether this is the boss.
    bool boss = false;
};

/// What the pilot sees of a battle in one frame, read from the scene graph only: its own plane,
/// the enemy fire, the enemies and the boss, the items, and the buttons on the screen.
struct BattleView {
    /// The window in design units.
    engine::Size win{640, 960};
    /// Whether the player's plane is flying (its body shown and not yet won).
    bool playerFlying = false;
    /// The plane's body: centre and the size of its bounding box, which enemy fire must hit.
    engine::Vec2 player;
    engine::Size playerSize{60, 60};
    /// Whether the shield is up.
    bool shield = false;
    /// Enemy bullets in flight.
    std::vector<Mover> bullets;
    /// Enemies and the boss that are shown.
    std::vector<Foe> foes;
    /// Items to pick up.
    std::vector<Mover> items;
    /// Whether the boss has come and gone (its body hidden): the victory flight follows.
    bool bossDown = false;
    /// Whether the boss is on the stage.
    bool bossPresent = false;
    /// The wingman button's box, when it is on the screen.
    std::optional<engine::Rect> wingmanButton;
    /// Whether the wingman call is ready, and how many calls are left.
    bool wingmanReady = false;
    int smallPlanes = 0;
    /// Boxes of the other buttons on the battle screen (pause): a finger put down there would
    /// press them.
    std::vector<engine::Rect> buttons;
};

/// Reads the running battle into a BattleView each frame. It remembers where each thing was in
/// the previous frame to tell its motion; it holds no reference to any node, so it changes
/// nothing in the game, not even how long a node lives.
class BattleObserver {
public:
    /// The battle as it stands; none when no battle is running.
    [[nodiscard]] std::optional<BattleView> observe();
    /// Forgets the motion seen so far (a new battle).
    void reset();

private:
    Mover track(const void* key, engine::Vec2 pos, engine::Size size);

    struct Seen {
        engine::Vec2 pos;
        int age = 0;
    };
    std::unordered_map<const void*, Seen> m_previous;
    std::unordered_map<const void*, Seen> m_current;
};

}  // namespace wingfire::autopilot
