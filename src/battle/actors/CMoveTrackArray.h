#pragma once

#include "engine/actions/CatmullRomTo.h"

/// Builds the control-point lists of the enemies' and the boss's flight tracks from the current
/// window size, for the spline action to fly. Every call computes its points afresh, so the
/// tracks follow the window.
class CMoveTrackArray {
public:
    CMoveTrackArray() = delete;

    /// The enemy track of a move type: 1, 2 and 3 their own, 4 and 6 the first rectangle, 5 and
    /// 7 the second; null for any other type. Auto-released; the spline action retains it.
    static engine::PointArray* getEnemyArray(int type);
    /// A closed loop from the top centre through both sides of the upper half. Auto-released.
    static engine::PointArray* getEnemyArray1();
    /// In from beyond the left edge, out past the middle and back beyond the left edge, lower
    /// down. The argument is not used. Auto-released.
    static engine::PointArray* getEnemyArray2(int scale);
    /// The mirror of track 2 on the right edge. The argument is not used. Auto-released.
    static engine::PointArray* getEnemyArray3(int scale);
    /// A closed rectangle high in the screen; `scale` multiplies the x of every point after
    /// the first. Auto-released.
    static engine::PointArray* getEnemyArray4(int scale);
    /// A closed rectangle over the upper half; `scale` multiplies the x of its right-hand
    /// corners. Auto-released.
    static engine::PointArray* getEnemyArray5(int scale);

    /// The boss track of a pattern 1 to 3 for a body of `height` x `width`; null for any other
    /// pattern. Auto-released; the spline action retains it.
    static engine::PointArray* getBossArray(int type, int height, int width);
    /// Three sweeps along the top line, then a dip through the middle (12 points). Auto-released.
    static engine::PointArray* getBossArray1(int height, int width);
    /// Two zigzags below the top line, then a deeper weave (13 points). Auto-released.
    static engine::PointArray* getBossArray2(int height, int width);
    /// A diamond through the middle, then the top line and the left side (10 points).
    /// Auto-released.
    static engine::PointArray* getBossArray3(int height, int width);
};
