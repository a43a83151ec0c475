#pragma once

#include <string>

/// The highest upgrade level of an ability; levels run from 0 to this.
constexpr int kMaxUpgradeLevel = 10;

/// One player plane: a row of the built-in plane table, or an owned copy of one with its
/// upgrade levels. Field names are the save file's keys where the plane is saved.
struct PlaneType {
    /// Plane type number, 1 to 6; the table key and the save key "type".
    int type = 0;
    /// Atlas frame name of the plane's body.
    std::string picture;
    /// Display name.
    std::string name;
    /// Hit points; owned copies carry the value raised by their "hp" upgrade level.
    int hp = 0;
    /// Attack power added to each of the player's bullets; owned copies carry the raised value.
    int ap = 0;
    /// Bullet type of the main gun.
    int bullettype = 0;
    /// Bullets per volley of the main gun.
    int bulletnum = 0;
    /// Bullet type of the wingmen's guns.
    int wingbullettype = 0;
    /// Bullets per volley of each wingman.
    int wingbulletnum = 0;
    /// Straight-flight frames of the banking animation (0 for every plane).
    int flyframes = 0;
    /// Turn frames of the banking animation (0 for every plane).
    int turnframes = 0;
    /// Seconds between two volleys of the main gun.
    float shootspace = 0.0f;
    /// Shot pattern of the left wingman.
    int leftwingshoot = 0;
    /// Shot pattern of the right wingman.
    int rightwingshoot = 0;
    /// Owned: stored under "exlevel"; nothing changes it.
    int exlevel = 0;
    /// Price in money in the hangar.
    int price = 0;
    /// Owned: slot marker, 1 for the starting plane and 0 for a bought one.
    int pos = 0;
    /// Owned: the record's place in the owned list.
    int index = 0;
    /// Owned: plane level, 1 for the starting plane and 0 for a bought one.
    int level = 0;
    /// Owned: upgrade levels of "hp", "ap", "defend", "wingman", "missile" and "speed".
    int index0 = 0;
    int index1 = 0;
    int index2 = 0;
    int index3 = 0;
    int index4 = 0;
    int index5 = 0;

    bool operator==(const PlaneType&) const = default;
};
