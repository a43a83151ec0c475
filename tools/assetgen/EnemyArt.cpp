/*
 * Builds the picture of one enemy craft from a level and a kind. The level picks a colour row, the
 * kind picks the outline and engine layout in a switch, and a random generator seeded from both
 * numbers adds small variations. All of it is gathered in one AircraftDesign, which drawAircraft
 * turns into the finished canvas. The random draws form one sequence, so adding, removing or
 * reordering a draw changes the draws that follow it.
 */
#include "Aircraft.h"
#include "Art.h"

namespace assetgen::art {

namespace {

// Colours are packed as 0xRRGGBB and unpacked by hex(). Because trim uses 0 as its "none" mark, a
// pure black trim cannot be asked for; a near black such as 0x010101 can.
struct EnemyPalette {
    std::uint32_t body;
    std::uint32_t wing;
    std::uint32_t accent;
    std::uint32_t canopy;
    std::uint32_t trim;  // 0: none
};

// One palette per level, from the olive drab of the first sorties to the black and glowing
// alien-looking craft of the last ones.
constexpr EnemyPalette kPalettes[15] = {
    {0x9aa06a, 0x6b7d3a, 0xe8c440, 0xff6a3d, 0},
    {0xcdb27a, 0xa8894e, 0x8a3324, 0xff7a2e, 0},
    {0x8894a8, 0x4c5f7a, 0xd8343a, 0xff5a4a, 0},
    {0x7f9a7a, 0x3f6b4a, 0xff8a1f, 0xffb03a, 0},
    {0xa8686c, 0x7a2f35, 0xf0c24a, 0xffd04a, 0},
    {0x6fa0a6, 0x2f6f77, 0xffe03a, 0xff6a3d, 0x9af7ff},
    {0x8d72aa, 0x5a3a7a, 0xb7f03a, 0xd7ff5a, 0xb7f03a},
    {0x6d717a, 0x3a3d44, 0xff3a2a, 0xff3a2a, 0xff5a3a},
    {0xb04048, 0x8a1f2a, 0x222222, 0xffe03a, 0xffb02a},
    {0x5a6cae, 0x253a7a, 0xff3ad8, 0xff6ae0, 0xff5ae0},
    {0xaa8a56, 0x7a5a2a, 0x3ae8ff, 0x3ae8ff, 0x3ae8ff},
    {0x4a6a52, 0x1f3a2a, 0x7aff3a, 0x9aff5a, 0x7aff3a},
    {0x6a4a8a, 0x3a1f5a, 0xff8a1a, 0xffa03a, 0xff8a1a},
    {0x4a4e5a, 0x2a2e38, 0xff2a2a, 0xff2a2a, 0xff3a3a},
    {0x3a3a48, 0x1a1a22, 0xc02aff, 0xff2a6a, 0xd04aff},
};

// Levels count from 1: level 1 reads row 0, level 15 reads row 14, and level 16 wraps round to row
// 0 again. Level 0 would give index -1, so callers must start at 1.
AircraftColors enemyColors(int level, int kind) {
    const EnemyPalette& p = kPalettes[(level - 1) % 15];
    AircraftColors c;
    c.body = hex(p.body);
    c.wing = hex(p.wing);
    // Big enemies wear the darker tone so the small ones read as lighter, quicker craft.
    if (kind >= 4) {
        c.body = darker(c.body, 0.12f);
    }
    c.accent = hex(p.accent);
    c.canopy = hex(p.canopy);
    // Derived from the wing tone, so a palette row needs no engine colour of its own.
    c.engine = darker(hex(p.wing), 0.45f);
    c.flame = Color(1.0f, 0.45f, 0.15f);
    // No trim becomes a colour with zero alpha; sending 0 through hex() would ask for black
    // instead.
    c.trim = p.trim != 0 ? hex(p.trim) : Color(0, 0, 0, 0);
    return c;
}

}  // namespace

Canvas enemy(int level, int kind) {
    // The sum differs for each level and kind as long as the kinds span fewer than 31 numbers:
    // level 1 kind 5 gives 36, level 2 kind 1 gives 63. Changing this formula redraws every enemy
    // with new variations.
    Rng rng(hashName("enemy") ^ static_cast<std::uint64_t>(level * 31 + kind));
    AircraftDesign d;
    d.pointsDown = true;
    d.enemyMarks = true;
    d.colors = enemyColors(level, kind);
    // Stripes, spine and sweep are drawn for every kind before the switch, even where a case later
    // overrides the value, so the draws inside the cases start from the same place.
    d.stripes = rng.irange(0, 2);
    d.spine = rng.chance(0.6f);
    // One percent per level: 1.0 at level 1 and 1.14 at level 15, where a 64 pixel width becomes
    // 72 after truncation.
    const float grow = 1.0f + 0.01f * static_cast<float>(level - 1);
    // Added to the wing tips as a fraction of the hull length. Positive values move the tips
    // towards the tail; in kind 1 the front of the tip lies between 0.50 and 0.68 of the length.
    const float sweep = rng.range(-0.06f, 0.12f);
    switch (kind) {
        case 1: {
            d.width = static_cast<int>(64 * grow);
            d.height = static_cast<int>(62 * grow);
            // L is the hull length, with y running from the nose at 0 to the tail at L. At level 1
            // it is 62 - 8 = 54, and the nozzle at 55 plus a flame of 7 uses up the remaining
            // height.
            const float L = static_cast<float>(d.height) - 8;
            // Half the wingspan, since x is measured outwards from the centre line. The cap keeps
            // the tip 3 pixels inside the canvas: at level 1 it is 64 / 2 - 3 = 29, so a draw of
            // 29.5 is cut to 29.
            const float span =
                std::min(rng.range(24, 30) * grow, static_cast<float>(d.width) / 2 - 3);
            d.fuselage = {{1, 0},         {4, L * 0.18f},    {6, L * 0.4f},
                          {6, L * 0.75f}, {4.5f, L * 0.95f}, {3, L}};
            d.wing = {{5, L * 0.36f},
                      {span, L * (0.56f + sweep)},
                      {span, L * (0.66f + sweep)},
                      {5, L * 0.78f}};
            d.tail = {{4, L * 0.84f}, {12, L * 0.95f}, {12, L}, {4, L}};
            d.nozzles = {{0, L + 1}};
            d.nozzleRadius = 3;
            d.flameLength = 7;
            d.cockpitY = L * 0.26f;
            d.cockpitRx = 3.2f;
            d.cockpitRy = 6;
            break;
        }
        case 2: {
            d.width = static_cast<int>(70 * grow);
            d.height = static_cast<int>(64 * grow);
            const float L = static_cast<float>(d.height) - 9;
            const float span =
                std::min(rng.range(26, 32) * grow, static_cast<float>(d.width) / 2 - 3);
            const bool forward = rng.chance(0.5f);
            d.fuselage = {{1, 0}, {4, L * 0.2f}, {5.5f, L * 0.45f}, {5.5f, L * 0.8f}, {4, L}};
            // Forward wings put the tip at 0.36 of the length, ahead of the root at 0.5, and
            // ignore the sweep.
            if (forward) {
                d.wing = {{5, L * 0.5f}, {span, L * 0.36f}, {span, L * 0.46f}, {5, L * 0.72f}};
            } else {
                d.wing = {{5, L * 0.38f},
                          {span, L * (0.6f + sweep)},
                          {span, L * (0.7f + sweep)},
                          {5, L * 0.74f}};
            }
            d.pods = {{11, L * 0.34f, L * 0.96f, 4.2f}};
            d.tail = {{9, L * 0.86f}, {17, L * 0.95f}, {17, L}, {9, L}};
            // Shares x = 11 with the pod and sits just behind its end at 0.96, so the two must
            // move together.
            d.nozzles = {{11, L * 0.97f}};
            d.nozzleRadius = 3;
            d.flameLength = 7;
            d.cockpitY = L * 0.25f;
            d.cockpitRx = 3.2f;
            d.cockpitRy = 6;
            break;
        }
        case 3: {
            d.width = static_cast<int>(74 * grow);
            d.height = static_cast<int>(58 * grow);
            const float L = static_cast<float>(d.height) - 8;
            // This kind takes the full half width without a random draw, so its size varies with
            // level alone.
            const float span = static_cast<float>(d.width) / 2 - 3;
            d.fuselage = {{1.5f, 0}, {5, L * 0.2f}, {8, L * 0.5f}, {7, L * 0.85f}, {5, L}};
            d.wing = {
                {6, L * 0.12f},           {span, L * (0.7f + sweep * 0.5f)}, {span, L * 0.86f},
                {span * 0.62f, L * 0.8f}, {span * 0.45f, L * 0.95f},         {6, L * 0.9f}};
            d.nozzles = {{5, L + 1}};
            d.nozzleRadius = 2.6f;
            d.flameLength = 6;
            d.cockpitY = L * 0.3f;
            d.cockpitRx = 3.6f;
            d.cockpitRy = 6;
            // Replaces the random stripe count drawn before the switch.
            d.stripes = 1;
            break;
        }
        case 4: {
            d.width = static_cast<int>(120 * grow);
            d.height = static_cast<int>(100 * grow);
            const float L = static_cast<float>(d.height) - 12;
            const float span = static_cast<float>(d.width) / 2 - 3;
            d.fuselage = {{2, 0},           {6.5f, L * 0.12f}, {9, L * 0.3f},
                          {9.5f, L * 0.7f}, {7, L * 0.92f},    {5, L}};
            d.wing = {{8, L * 0.28f},
                      {span, L * (0.4f + sweep * 0.4f)},
                      {span * 0.97f, L * (0.53f + sweep * 0.4f)},
                      {8, L * 0.62f}};
            d.tail = {{6, L * 0.82f}, {26, L * 0.9f}, {26, L * 0.98f}, {6, L * 0.98f}};
            // Levels 1 to 4 never reach the draw, because && stops at the first false. At later
            // levels about six in ten of these craft get the second engine pod per side.
            const bool four = level > 4 && rng.chance(0.6f);
            d.pods = {{span * 0.4f, L * 0.22f, L * 0.6f, 5.5f}};
            d.nozzles = {{span * 0.4f, L * 0.61f}};
            if (four) {
                d.pods.push_back({span * 0.7f, L * 0.3f, L * 0.58f, 4.5f});
                d.nozzles.push_back({span * 0.7f, L * 0.59f});
            } else {
                // Without the second engine this slot holds a thin pod, which gets no nozzle.
                d.pods.push_back({span * 0.72f, L * 0.26f, L * 0.44f, 1.6f, true});
            }
            d.nozzleRadius = 3.6f;
            d.flameLength = 9;
            d.cockpitY = L * 0.17f;
            d.cockpitRx = 4.2f;
            d.cockpitRy = 7;
            // Raises a draw of 0 to 1 and leaves 2 alone.
            d.stripes = std::max(d.stripes, 1);
            break;
        }
        // Serves kind 5 and also any number outside 1 to 4, so an unknown kind still yields a
        // picture.
        default: {
            d.width = static_cast<int>(134 * grow);
            d.height = static_cast<int>(112 * grow);
            const float L = static_cast<float>(d.height) - 12;
            const float span = static_cast<float>(d.width) / 2 - 3;
            d.fuselage = {{2.5f, 0},         {7, L * 0.12f}, {10, L * 0.34f},
                          {10.5f, L * 0.7f}, {8, L * 0.9f},  {6, L}};
            // After the tip the trailing edge steps through 0.74, 0.7, 0.86, 0.8 and 0.94 of the
            // length, which gives it a saw-tooth outline.
            d.wing = {{11, L * 0.1f},
                      {span, L * (0.62f + sweep * 0.5f)},
                      {span, L * (0.74f + sweep * 0.5f)},
                      {span * 0.72f, L * 0.7f},
                      {span * 0.52f, L * 0.86f},
                      {span * 0.32f, L * 0.8f},
                      {11, L * 0.94f}};
            d.canard = {};
            d.tail = {};
            d.pods = {{span * 0.36f, L * 0.3f, L * 0.84f, 5.5f},
                      {span * 0.62f, L * 0.42f, L * 0.7f, 4.2f},
                      {span * 0.2f, L * 0.02f, L * 0.3f, 1.8f, true}};
            // Only the first two pods have nozzles, each 0.01 of the length behind the pod's end;
            // the thin third pod near the nose has none.
            d.nozzles = {{span * 0.36f, L * 0.85f}, {span * 0.62f, L * 0.71f}};
            d.nozzleRadius = 4.0f;
            d.flameLength = 10;
            d.cockpitY = L * 0.2f;
            d.cockpitRx = 5;
            d.cockpitRy = 8.5f;
            d.stripes = std::max(d.stripes, 1);
            break;
        }
    }
    return drawAircraft(d);
}

}  // namespace assetgen::art
