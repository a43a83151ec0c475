#pragma once

#include "engine/scene/Node.h"

/// How to steer, shown over the first battle of a new profile: a text in the lower middle of
/// the battle for a few seconds, or until the plane first moves. Once shown it is remembered
/// in the store ("hint"), so it never comes again on that profile. It takes no touches and
/// draws nothing from the random generator: the battle plays the same with or without it.
class CFirstBattleHint {
public:
    CFirstBattleHint() = delete;

    /// Tag of the hint's label under the battle layer, clear of the parts' tags and of the
    /// wingmen's (10 and up).
    static constexpr int kTag = 900;
    /// z-order of the hint's label: over the HUD and the wingman button, under the overlays.
    static constexpr int kZOrder = 7;
    /// Seconds the hint stays before it fades, and the fade.
    static constexpr float kShownSeconds = 4.0f;
    static constexpr float kFadeSeconds = 0.5f;
    /// The store key that says the hint has been shown on this profile.
    static constexpr const char* kShownKey = "hint";

    /// Adds the hint to `battle` when this profile has never been shown it and has won no
    /// level yet, and stores that it has been; returns the label (owned by the battle), or
    /// null when the hint is not due.
    static engine::Node* showIfDue(engine::Node* battle);
    /// Takes the hint off `battle` at once, if it is there (the plane has moved).
    static void dismiss(engine::Node* battle);

    /// Whether the player steers with a mouse, keys or a gamepad (the desktop) rather than a
    /// finger; picks the hint's text. Off until a shell says so; process-wide.
    static void setDesktopControls(bool desktop);
    [[nodiscard]] static bool hasDesktopControls();
};
