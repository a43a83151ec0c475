/*
 * Builds aircraft sprites from tables of outline points, sizes and colours. The aircraft functions
 * fill an AircraftDesign and hand it to drawAircraft, so a plane's look is changed here by editing
 * numbers; fields left alone keep that type's defaults. The icon instead paints a disc pixel by
 * pixel and draws the type 1 plane over it, so a change to that plane also changes the icon.
 */
#include <algorithm>
#include <cmath>

#include "Aircraft.h"
#include "Art.h"

namespace assetgen::art {

namespace {

// Canopy and engine are fixed here for every caller; a design wanting others must overwrite them
// afterwards. Trim defaults to fully transparent black.
AircraftColors playerColors(Color body, Color wing, Color accent, Color flame,
                            Color trim = Color(0, 0, 0, 0)) {
    AircraftColors c;
    c.body = body;
    c.wing = wing;
    c.accent = accent;
    c.canopy = hex(0x39b8ff);
    c.engine = hex(0x5a6270);
    c.flame = flame;
    c.trim = trim;
    return c;
}

}  // namespace

// Types 1 to 5 have their own case and any other number gets the last design. Sizes grow from case
// to case, and outline x values stay within half the width: the type 1 wing reaches 44 of 48.
Canvas plane(int type) {
    AircraftDesign d;
    d.flameLength = 16;
    switch (type) {
        case 1:
            d.width = 96;
            d.height = 106;
            d.fuselage = {{1.5f, 0}, {6, 12}, {9, 28}, {10, 50}, {9.5f, 78}, {7, 92}, {5, 96}};
            d.wing = {{8, 40}, {44, 58}, {44, 67}, {8, 72}};
            d.tail = {{7, 80}, {22, 89}, {22, 95}, {7, 95}};
            d.nozzles = {{0, 97}};
            d.nozzleRadius = 4;
            d.cockpitY = 26;
            d.colors = playerColors(hex(0xd6dee8), hex(0x3f86d8), hex(0xf2f5f8), hex(0x49b6ff));
            break;
        case 2:
            d.width = 108;
            d.height = 114;
            d.fuselage = {{1.5f, 0}, {7, 14}, {10, 32}, {11, 60}, {10, 90}, {8, 104}};
            d.wing = {{9, 44}, {50, 74}, {50, 83}, {10, 86}};
            d.tail = {{9, 90}, {26, 101}, {26, 107}, {9, 106}};
            d.pods = {{17, 52, 100, 6}};
            // Shares x = 17 with the pod above and sits at 101, just past the pod's 100, so moving
            // one means moving the other.
            d.nozzles = {{17, 101}};
            d.nozzleRadius = 4.5f;
            d.cockpitY = 28;
            d.colors = playerColors(hex(0xeef0f2), hex(0xc8323a), hex(0xffffff), hex(0xff9b3d));
            break;
        case 3:
            d.width = 114;
            d.height = 118;
            d.fuselage = {{1.5f, 0}, {7, 16}, {10, 34}, {12, 70}, {11, 100}, {8, 110}};
            d.wing = {{10, 46}, {55, 96}, {55, 103}, {12, 105}};
            d.canard = {{9, 28}, {25, 39}, {25, 44}, {9, 43}};
            d.fin = {{0.5f, 70}, {2.5f, 88}, {2.5f, 108}, {0.5f, 108}};
            d.nozzles = {{0, 111}};
            d.nozzleRadius = 6.5f;
            d.cockpitY = 24;
            d.colors = playerColors(hex(0xc9d3c8), hex(0x2f8f6e), hex(0xf4d03f), hex(0x6cff9a));
            d.stripes = 2;
            break;
        case 4:
            d.width = 124;
            d.height = 124;
            d.fuselage = {{2, 0}, {9, 16}, {13, 36}, {15, 70}, {14, 104}, {11, 116}};
            d.wing = {{13, 50}, {58, 74}, {60, 90}, {14, 92}};
            d.tail = {{12, 98}, {36, 108}, {36, 116}, {12, 116}};
            d.fin = {{17, 92}, {20, 96}, {21, 118}, {18, 118}};
            d.pods = {{23, 56, 112, 7.5f}, {40, 54, 76, 2.0f, true}};
            d.nozzles = {{23, 114}};
            d.nozzleRadius = 6;
            d.cockpitY = 30;
            d.colors = playerColors(hex(0x7d8590), hex(0x4a525e), hex(0xff8a1f), hex(0xffa040));
            d.stripes = 2;
            break;
        case 5:
            d.width = 132;
            d.height = 130;
            d.fuselage = {{2, 0}, {9, 16}, {13, 38}, {15, 80}, {13, 112}, {10, 122}};
            d.wing = {{13, 46}, {62, 100}, {62, 112}, {14, 112}};
            d.canard = {{11, 32}, {31, 44}, {31, 50}, {11, 49}};
            d.pods = {{21, 68, 118, 7}, {61, 80, 118, 3.5f, true}};
            d.nozzles = {{21, 120}, {0, 123}};
            d.nozzleRadius = 5.5f;
            d.cockpitY = 30;
            d.colors = playerColors(hex(0xf4efe1), hex(0xd9a521), hex(0xffffff), hex(0xffd34a),
                                    hex(0xffe9a0));
            d.stripes = 2;
            break;
        default:
            d.width = 140;
            d.height = 138;
            d.fuselage = {{2, 0}, {10, 18}, {15, 40}, {18, 80}, {16, 118}, {12, 130}};
            d.wing = {{14, 36}, {68, 104}, {68, 114}, {54, 112}, {46, 122}, {30, 116}, {16, 128}};
            d.canard = {{13, 28}, {32, 46}, {32, 52}, {13, 50}};
            d.pods = {{27, 74, 124, 7}};
            d.nozzles = {{27, 126}, {0, 132}};
            d.nozzleRadius = 5.5f;
            d.cockpitY = 32;
            d.colors = playerColors(hex(0x3b3550), hex(0x4b3a78), hex(0x38e8ff), hex(0x5ee6ff),
                                    hex(0x38e8ff));
            // These two must follow playerColors, whose result replaces the whole colour set,
            // including its fixed canopy and engine.
            d.colors.canopy = hex(0xb05cff);
            d.colors.engine = hex(0x2e2a3a);
            d.stripes = 1;
            break;
    }
    return drawAircraft(d);
}

// About half the size of the type 1 plane, so the flame length is halved to 8, and the cockpit
// radii are set here where plane() leaves the defaults.
Canvas wingman() {
    AircraftDesign d;
    d.width = 50;
    d.height = 52;
    d.top = 2;
    d.fuselage = {{1, 0}, {3.5f, 7}, {5, 16}, {5, 30}, {4, 40}, {3, 43}};
    d.wing = {{4.5f, 18}, {23, 27}, {23, 32}, {4.5f, 34}};
    d.tail = {{3.5f, 36}, {11, 40}, {11, 43}, {3.5f, 43}};
    d.nozzles = {{0, 44}};
    d.nozzleRadius = 2.8f;
    d.flameLength = 8;
    d.cockpitY = 13;
    d.cockpitRx = 2.8f;
    d.cockpitRy = 5;
    d.colors = playerColors(hex(0xd6dee8), hex(0x2fa7c8), hex(0xffffff), hex(0x49b6ff));
    return drawAircraft(d);
}

Canvas icon() {
    // A round badge of night sky with the first plane on it: small in a menu, it still reads as
    // the game's plane.
    constexpr int kSize = 256;
    constexpr float kCentre = kSize / 2.0f;
    constexpr float kRadius = 124.0f;
    Canvas out(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d = std::hypot(x + 0.5f - kCentre, y + 0.5f - kCentre);
            // A one-pixel ramp centred on the radius smooths the rim: d = 124 gives 0.5, and from
            // 124.5 outward the pixel is left untouched.
            const float coverage = std::clamp(kRadius + 0.5f - d, 0.0f, 1.0f);
            if (coverage > 0)
                out.blend(x, y, mix(hex(0x2a5a9c), hex(0x0b1830), d / kRadius), coverage);
        }
    }
    const Canvas jet = plane(1);
    // Fits the plane to 190 pixels high whatever its own size: 106 rows give a scale of about 1.79
    // and a width near 172, inside the 248-pixel disc.
    const float scale = 190.0f / static_cast<float>(jet.height());
    // Subtracting half the scaled size centres the plane, and the extra 6 lowers it slightly,
    // putting its top at 128 - 95 + 6 = 39.
    out.draw(jet, kCentre - jet.width() * scale / 2, kCentre - jet.height() * scale / 2 + 6, scale,
             scale);
    return out;
}

}  // namespace assetgen::art
