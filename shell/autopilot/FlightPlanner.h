#pragma once

#include <optional>

#include "BattleView.h"

namespace wingfire::autopilot {

/// How the pilot flies. The finger's speed is bounded like a person's: the game itself puts
/// the plane wherever the finger is, so a pilot that jumped would dodge everything and say
/// nothing about how hard a level is.
struct FlightSettings {
    /// The farthest the finger moves in one frame, in design units (900 units/s at 60 fps).
    float maxStep = 15.0f;
    /// Frames looked ahead for enemy fire and enemies.
    int horizon = 30;
    /// Clearance kept around the plane's hit box, in design units; it grows with how far ahead
    /// a thing is, because what is far ahead is least certain.
    float margin = 5.0f;
    /// Where the plane likes to fly, as a share of the window height: low enough to see fire
    /// coming, high enough to leave room below.
    float preferredHeight = 0.2f;
    /// The highest the plane goes, as a share of the window height.
    float ceiling = 0.7f;
    /// Frames a bullet must have been in flight before the pilot reacts to it, as a person
    /// needs a moment to notice a new shot (0 reacts at once).
    int reactionFrames = 8;
    /// Whether items draw the plane to them.
    bool collectItems = true;
};

/// One frame's decision: where the finger goes next, and what it was after.
struct FlightPlan {
    /// The finger's next position (at most maxStep from where the plane is).
    engine::Vec2 next;
    /// The x the plane lines up with, when it has a target.
    std::optional<float> aim;
    /// The danger of the path chosen: 0 when no fire or enemy comes near it within the horizon.
    float danger = 0;
};

/// Chooses the plane's flight from a BattleView: many short paths at the finger's speed are
/// tried against the enemy fire and the enemies moved on in a straight line, and the path of
/// least danger wins, with being under a target, near the preferred height and over items as
/// the tie-breakers. A pure function of the view: the same view gives the same plan.
class FlightPlanner {
public:
    /// A planner flying by the settings.
    explicit FlightPlanner(FlightSettings settings = {});

    /// Where the finger goes next for a plane at `from`.
    [[nodiscard]] FlightPlan plan(const BattleView& view, engine::Vec2 from) const;
    /// The x to line up with so the guns hit: the boss when it is there, else the enemy above
    /// the plane that is nearest across and lowest, led by its motion over the bullets' flight.
    [[nodiscard]] std::optional<float> aimFor(const BattleView& view, engine::Vec2 from) const;

    /// The settings flown by.
    [[nodiscard]] const FlightSettings& getSettings() const { return m_settings; }

private:
    FlightSettings m_settings;
};

}  // namespace wingfire::autopilot
