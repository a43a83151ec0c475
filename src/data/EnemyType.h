#pragma once

#include <string>

/// One enemy kind of a level (types 1 to 5) or its boss (100 + level number), a row of the
/// level file. Each field is named as its key in the file.
struct EnemyType {
    /// Row key.
    int type = 0;
    /// Picture named in the file; battles take their pictures from name patterns instead.
    std::string picture;
    /// Always "bullet1.png"; not read from the file.
    std::string bulletpicture;
    /// Hit points.
    int hp = 0;
    /// Track number given in the file.
    int movetype = 0;
    /// Score for destroying this enemy.
    int scorevalue = 0;
    /// Bullet types of the first, second and (boss only) third shot.
    int bullettype = 0;
    int bullettype2 = 0;
    int bullettype3 = 0;
    /// Shot patterns of the first and second shot.
    int shootType = 0;
    int shootType2 = 0;
    /// Bullets of the first, second and third shot.
    int bulletnum = 0;
    int bulletnum2 = 0;
    int bulletnum3 = 0;
    /// Seconds between first shots, and between the boss's second shots.
    float shootspace = 0.0f;
    float shootspace2 = 0.0f;

    bool operator==(const EnemyType&) const = default;
};
