/*
 * Turns the window size, and for a boss also its body size, into lists of points in the order they
 * are to be flown. getEnemyArray() and getBossArray() pick a builder by number; the builder reads
 * the window, works out its points and passes them to makeTrack(). The boss builders take their
 * side margins and heights from a BossFrame made for the call. Nothing is kept between calls.
 */
#include "battle/actors/CMoveTrackArray.h"

#include <initializer_list>

#include "engine/app/Director.h"

namespace {

engine::PointArray* makeTrack(std::initializer_list<engine::Vec2> points) {
    engine::PointArray* track = engine::PointArray::create(points.size());
    for (const engine::Vec2& point : points) track->addControlPoint(point);
    return track;
}

engine::Size window() { return engine::Director::getInstance().getWinSize(); }

// The geometry every boss track shares: the body's integer half sizes keep it on screen, and
// m(f) is a height between the lowest line that shows the whole body (0) and the top line (1).
struct BossFrame {
    // Both arguments are ints, height first, so swapping them still compiles but gives the wrong
    // margins.
    BossFrame(int height, int width) : W(window().width), H(window().height) {
        // The integer division drops an odd unit before the conversion: a height of 75 gives 37,
        // not 37.5.
        h = static_cast<float>(height / 2);
        w = static_cast<float>(width / 2);
        top = 7 * H / 8;
    }
    // For a body 100 high in a window 800 high, h is 50 and top is 700, so m(1/2) is 50 + 325 =
    // 375. This rises with f only while h is below top.
    [[nodiscard]] float m(float f) const { return h + f * (top - h); }

    float W;
    float H;
    float h = 0;
    float w = 0;
    float top = 0;
};

}  // namespace

engine::PointArray* CMoveTrackArray::getEnemyArray(int type) {
    switch (type) {
        case 1:
            return getEnemyArray1();
        case 2:
            return getEnemyArray2(1);
        case 3:
            return getEnemyArray3(1);
        case 4:
        case 6:
            return getEnemyArray4(1);
        case 5:
        case 7:
            return getEnemyArray5(1);
        default:
            return nullptr;
    }
}

engine::PointArray* CMoveTrackArray::getEnemyArray1() {
    const engine::Size win = window();
    const float W = win.width;
    const float H = win.height;
    // The last point repeats the first, which closes the loop; change the two together.
    return makeTrack({{W / 2, 7 * H / 8},
                      {4 * W / 5, 4 * H / 5},
                      {W / 5, 3 * H / 5},
                      {2 * W / 5, H / 2},
                      {W / 2, 7 * H / 8}});
}

engine::PointArray* CMoveTrackArray::getEnemyArray2(int /*scale*/) {
    const engine::Size win = window();
    const float W = win.width;
    const float H = win.height;
    // In a window 480 wide the track starts and ends at x = -60 and turns at 288.
    return makeTrack({{-W / 8, 4 * H / 5}, {3 * W / 5, H / 2}, {-W / 8, H / 4}});
}

engine::PointArray* CMoveTrackArray::getEnemyArray3(int /*scale*/) {
    const engine::Size win = window();
    const float W = win.width;
    const float H = win.height;
    // Not an exact reflection of track 2: the ends lie W / 5 beyond the edge rather than W / 8,
    // and the turn comes W / 5 from the far side rather than 2 * W / 5.
    return makeTrack({{6 * W / 5, 4 * H / 5}, {W / 5, H / 2}, {6 * W / 5, H / 4}});
}

engine::PointArray* CMoveTrackArray::getEnemyArray4(int scale) {
    const engine::Size win = window();
    const float W = win.width;
    const float H = win.height;
    const float s = static_cast<float>(scale);
    // The first point is not scaled but the last one is, so they meet only at a scale of 1, the
    // value getEnemyArray() passes.
    return makeTrack({{W / 5, 9 * H / 10},
                      {s * 4 * W / 5, 9 * H / 10},
                      {s * 4 * W / 5, 7 * H / 10},
                      {s * W / 5, 7 * H / 10},
                      {s * W / 5, 9 * H / 10}});
}

engine::PointArray* CMoveTrackArray::getEnemyArray5(int scale) {
    const engine::Size win = window();
    const float W = win.width;
    const float H = win.height;
    const float s = static_cast<float>(scale);
    // The left-hand corners are not scaled, so this loop closes at any scale.
    return makeTrack({{W / 6, 7 * H / 8},
                      {s * 7 * W / 8, 7 * H / 8},
                      {s * 7 * W / 8, H / 2},
                      {W / 6, H / 2},
                      {W / 6, 7 * H / 8}});
}

engine::PointArray* CMoveTrackArray::getBossArray(int type, int height, int width) {
    switch (type) {
        case 1:
            return getBossArray1(height, width);
        case 2:
            return getBossArray2(height, width);
        case 3:
            return getBossArray3(height, width);
        default:
            return nullptr;
    }
}

engine::PointArray* CMoveTrackArray::getBossArray1(int height, int width) {
    const BossFrame f(height, width);
    const float W = f.W;
    const float H = f.H;
    const float w = f.w;
    const float top = f.top;
    // w and W - w put the body's centre half its width from a side: a body 100 wide in a window
    // 480 wide sweeps from 50 to 430.
    return makeTrack({{W / 2, top},
                      {w, top},
                      {W - w, top},
                      {w, top},
                      {W - w, top},
                      {w, top},
                      {W - w, top},
                      {W / 2, top},
                      {W / 2, 2 * H / 3},
                      {w, f.m(1.0f / 2)},
                      {W - w, f.m(2.0f / 3)},
                      {W / 2, top}});
}

engine::PointArray* CMoveTrackArray::getBossArray2(int height, int width) {
    const BossFrame f(height, width);
    const float W = f.W;
    const float H = f.H;
    const float w = f.w;
    const float top = f.top;
    // Heights given as fractions of H ignore the body, while those from m() rise with its height.
    // With H = 800 and a body 100 high, 2 * H / 3 is about 533 but m(2/3) is about 483.
    return makeTrack({{W / 2, top},
                      {w, 2 * H / 3},
                      {W / 2, top},
                      {W - w, 2 * H / 3},
                      {w, 2 * H / 3},
                      {W / 2, top},
                      {W - w, 2 * H / 3},
                      {w, f.m(2.0f / 3)},
                      {W - w, f.m(1.0f / 2)},
                      {W / 2, H / 2},
                      {w, f.m(1.0f / 3)},
                      {W - w, f.m(2.0f / 3)},
                      {W / 2, top}});
}

engine::PointArray* CMoveTrackArray::getBossArray3(int height, int width) {
    const BossFrame f(height, width);
    const float W = f.W;
    const float H = f.H;
    const float w = f.w;
    const float top = f.top;
    // For a body less than a quarter of the window high, m(1/2) lies below H / 2: with H = 800 and
    // a height of 100, the side points are at 375 and the middle one at 400.
    return makeTrack({{W / 2, top},
                      {w, f.m(1.0f / 2)},
                      {W / 2, H / 2},
                      {W - w, f.m(1.0f / 2)},
                      {W / 2, top},
                      {W - w, top},
                      {w, top},
                      {w, H / 2},
                      {w, top},
                      {W / 2, top}});
}
