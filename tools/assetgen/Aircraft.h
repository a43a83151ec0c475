#pragma once

#include <vector>

#include "Canvas.h"
#include "Color.h"

namespace assetgen {

/// Colours of one aircraft.
struct AircraftColors {
    Color body;    ///< Fuselage.
    Color wing;    ///< Wings, tail and canards.
    Color accent;  ///< Stripes and markings.
    Color canopy;  ///< Cockpit glass.
    Color engine;  ///< Nacelles and gun pods.
    Color flame;   ///< Exhaust light.
    Color trim;    ///< Glowing lines of advanced craft (alpha 0 for none).
    Color outline = Color(0.05f, 0.06f, 0.09f, 0.9f);  ///< Rim of every part.
};

/// An engine nacelle, pod or gun barrel along the flight axis, mirrored to both sides when x > 0.
struct AircraftPod {
    float x;           ///< Distance from the centre line.
    float y0;          ///< Front end, from the nose.
    float y1;          ///< Back end, from the nose.
    float radius;      ///< Half its thickness.
    bool gun = false;  ///< A thin dark barrel instead of a shaded nacelle.
};

/// A top-down aircraft in design coordinates: x is the distance from the centre line (right
/// half only, mirrored), y the distance from the nose backwards. One builder draws the player's
/// planes, the wingman and every enemy, so they share their construction and lighting.
struct AircraftDesign {
    int width = 100;                ///< Canvas width.
    int height = 100;               ///< Canvas height.
    bool pointsDown = false;        ///< Enemies fly towards the player, nose down.
    float top = 2;                  ///< Gap between the canvas edge and the nose.
    std::vector<Vec2> fuselage;     ///< (half width, y) from nose to tail.
    std::vector<Vec2> wing;         ///< Right wing outline, (x, y).
    std::vector<Vec2> tail;         ///< Right stabiliser outline.
    std::vector<Vec2> canard;       ///< Right fore-plane outline.
    std::vector<Vec2> fin;          ///< Right vertical fin seen from above (thin), if any.
    std::vector<AircraftPod> pods;  ///< Nacelles, pods and guns.
    std::vector<Vec2> nozzles;      ///< Exhaust centres, mirrored when x > 0.
    float nozzleRadius = 4;         ///< Size of each exhaust.
    float flameLength = 14;         ///< Length of the exhaust light behind the nozzle.
    float cockpitY = 20;            ///< Centre of the canopy, from the nose.
    float cockpitRx = 5;            ///< Half width of the canopy.
    float cockpitRy = 9;            ///< Half length of the canopy.
    int stripes = 1;                ///< Accent bands across each wing.
    bool spine = true;              ///< Accent stripe down the fuselage.
    bool enemyMarks = false;        ///< Red lights instead of navigation colours.
    AircraftColors colors;          ///< Paint scheme.
};

/// Draws the design onto a new canvas of its size.
[[nodiscard]] Canvas drawAircraft(const AircraftDesign& design);

}  // namespace assetgen
