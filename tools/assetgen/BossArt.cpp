/*
 * Draws the boss sprite of one level from a hull design, a colour palette and a growth tier. boss
 * splits the level into tier and variant, lays down extra armour for higher tiers, then builds the
 * variant from back to front, roughly flames, wings, hulls, turrets and glowing core. The helpers
 * share armorMaterial, so the plating has one finish. y grows downward and the bosses face down
 * the picture, hence engines sit at the top, guns point to larger y, and shapes are mirrored about
 * the centre line cx.
 */
#include "Art.h"
#include "Paint.h"

namespace assetgen::art {

namespace {

using namespace shapes;

// 0xRRGGBB colours of one boss. core also colours the trim, bridge windows and eyes, so these
// match the glowing orb.
struct BossPalette {
    std::uint32_t hull;
    std::uint32_t armor;
    std::uint32_t accent;
    std::uint32_t core;
};

// Indexed by level, 0 to 14. Bosses of the same design are five entries apart: the saucer uses
// entries 2, 7 and 12.
constexpr BossPalette kBossPalettes[15] = {
    {0x7d8a5a, 0x55623a, 0xf0c040, 0xff7a2a}, {0xb59a66, 0x7d6440, 0xc0402a, 0xffb03a},
    {0x7a879c, 0x46546c, 0xe03a3a, 0xff4a4a}, {0x6a8a6e, 0x3a5a44, 0xff9a2a, 0x7aff5a},
    {0x9a5a60, 0x6a2a32, 0xf0c24a, 0xffd04a}, {0x5a8e96, 0x2a5a62, 0xffe03a, 0x5af0ff},
    {0x7e64a0, 0x4a2e6a, 0xb7f03a, 0xd0ff4a}, {0x5e626c, 0x33363e, 0xff3a2a, 0xff3a2a},
    {0xa03a44, 0x6a1a24, 0xffc02a, 0xffe05a}, {0x4e60a0, 0x22326a, 0xff4ad8, 0xff6ae0},
    {0x9a7c4a, 0x62481e, 0x3ae8ff, 0x3ae8ff}, {0x40604a, 0x1a3424, 0x7aff3a, 0x9aff5a},
    {0x5e4280, 0x321a50, 0xff8a1a, 0xffa03a}, {0x444852, 0x24272f, 0xff2a2a, 0xff3a3a},
    {0x34343f, 0x16161d, 0xc02aff, 0xff3a8a},
};

// Callers fit bevel to the size of the part, from 3 for spikes to 24 for the crab's shell. The
// fill copies base because the returned material outlives this call.
Material armorMaterial(Color base, float bevel) {
    Material m;
    m.fill = [base](Vec2 p) {
        // Armour plates: each 14 px cell a slightly different tone.
        const int cx = static_cast<int>(std::floor(p.x / 14.0f));
        // Cells are 14 px wide and 12 px tall; floor, unlike a plain cast, keeps cells left of or
        // above 0 from merging with cell 0.
        const int cy = static_cast<int>(std::floor(p.y / 12.0f));
        // The tone depends on the cell alone, so overlapping parts of one colour share a plate
        // pattern. The + 1000 keeps both products positive for cells slightly outside the canvas.
        const std::uint64_t h = hashName("plate") ^ static_cast<std::uint64_t>(
                                                        (cx + 1000) * 7919 + (cy + 1000) * 104729);
        const float v = static_cast<float>(h % 1000) / 1000.0f;
        return base.scaled(0.9f + 0.16f * v);
    };
    m.bevel = bevel;
    m.relief = 0.85f;
    m.outlineWidth = 2.0f;
    m.outlineColor = Color(0.04f, 0.04f, 0.06f, 0.92f);
    m.ambient = 0.4f;
    m.specular = 0.5f;
    m.shininess = 14;
    return m;
}

// Seams between the armour plates, drawn inside a part.
void plateLines(Canvas& c, const Shape& part, float spacingX, float spacingY) {
    // Lines are cut to the part shrunk by 3 px, so they end short of its painted outline. The
    // first line lies one spacing from the edge, hence a spacing wider than the part draws none in
    // that direction.
    const Shape inner = offset(part, -3.0f);
    const Box b = part.bounds;
    for (float y = b.y0 + spacingY; y < b.y1; y += spacingY) {
        fillShape(c, intersect(capsule({b.x0, y}, {b.x1, y}, 0.5f), inner), Color(0, 0, 0, 0.3f));
    }
    for (float x = b.x0 + spacingX; x < b.x1; x += spacingX) {
        fillShape(c, intersect(capsule({x, b.y0}, {x, b.y1}, 0.45f), inner), Color(0, 0, 0, 0.18f));
    }
}

// Barrels go down before the dome so that it covers their roots. The spacing is symmetric for one
// or two barrels: with r = 10 a pair sits at -3.5 and +3.5 and reaches 19 px towards the front.
void turret(Canvas& c, Vec2 at, float r, Color base, int barrels) {
    for (int i = 0; i < barrels; ++i) {
        const float dx = barrels == 1 ? 0.0f : (static_cast<float>(i) - 0.5f) * r * 0.7f;
        const Shape barrel = capsule(at + Vec2(dx, 0), at + Vec2(dx, r * 1.9f), r * 0.22f);
        Material bm = armorMaterial(Color(0.2f, 0.21f, 0.24f), r * 0.22f);
        paint(c, barrel, bm);
    }
    shadow(c, circle(at, r), {2, 3}, 2.5f, 0.35f);
    Material tm = armorMaterial(lighter(base, 0.1f), r * 0.9f);
    paint(c, circle(at, r), tm);
    fillShape(c, circle(at + Vec2(0, r * 0.15f), r * 0.35f), Color(0.08f, 0.08f, 0.1f, 0.7f));
}

// Layers from back to front: halo, metal ring 4 px wider than the orb, the orb and a hot spot. The
// orb's gradient is centred up and to the left, which makes it look round.
void core(Canvas& c, Vec2 at, float r, Color glowColor) {
    glow(c, circle(at, r * 0.8f), glowColor, r * 0.45f, 0.8f);
    Material ring = armorMaterial(Color(0.28f, 0.29f, 0.33f), 4);
    paint(c, circle(at, r + 4), ring);
    Material orb;
    orb.fill = paints::radial(at + Vec2(-r * 0.3f, -r * 0.35f), r * 1.5f, lighter(glowColor, 0.85f),
                              darker(glowColor, 0.35f));
    orb.bevel = r;
    orb.relief = 0.7f;
    orb.ambient = 0.85f;
    orb.specular = 0.9f;
    orb.shininess = 26;
    orb.outlineWidth = 1.5f;
    orb.outlineColor = darker(glowColor, 0.7f);
    paint(c, circle(at, r), orb);
    glow(c, circle(at, r * 0.35f), lighter(glowColor, 0.5f), r * 0.3f, 0.7f);
}

// The flame runs from the nozzle towards smaller y. Call it before painting the hull or nozzle
// block at the same place, which then hides the flame's root; the white inner part covers 45% of
// the length.
void engineGlow(Canvas& c, Vec2 nozzle, float r, float length, Color flame) {
    const Shape f = capsule(nozzle, nozzle - Vec2(0, length), r * 0.7f);
    glow(c, f, flame, r * 0.8f, 0.9f);
    fillShape(c, capsule(nozzle, nozzle - Vec2(0, length * 0.45f), r * 0.4f),
              Color(1, 1, 0.9f, 0.9f), Blend::Add);
}

void nozzleBlock(Canvas& c, Vec2 at, float r, Color base) {
    Material m = armorMaterial(darker(base, 0.3f), r * 0.8f);
    paint(c, roundBox(at, r, r * 1.3f, r * 0.5f), m);
    fillShape(c, roundBox(at - Vec2(0, r * 0.9f), r * 0.65f, r * 0.35f, r * 0.3f),
              Color(0.08f, 0.05f, 0.04f, 0.9f));
}

// Takes points on the right side and adds their mirror images: with cx = 113, a point at x = 200
// also lights x = 26.
void lights(Canvas& c, const std::vector<Vec2>& at, float cx) {
    for (const Vec2& p : at) {
        for (const float side : {1.0f, -1.0f}) {
            const Shape l = circle({cx + (p.x - cx) * side, p.y}, 1.8f);
            glow(c, l, Color(1, 0.25f, 0.2f), 2.0f, 0.9f);
        }
    }
}

Shape mirrorPts(const std::vector<Vec2>& right, float cx) { return mirrored(right, cx); }

}  // namespace

// level must lie in 0..14, as it indexes the palettes unchecked. Level 7 gives tier 1 and variant
// 2, the saucer with its first upgrade.
Canvas boss(int level) {
    const int tier = level / 5;
    const int variant = level % 5;
    const BossPalette& pal = kBossPalettes[level];
    const Color hull = hex(pal.hull);
    const Color armor = hex(pal.armor);
    const Color accent = hex(pal.accent);
    const Color coreColor = hex(pal.core);
    const Color flame(1.0f, 0.5f, 0.2f);
    // Sprites grow with the level, from 226 x 190 to 296 x 246; the width cap is just reached at
    // level 14. Outlines use fractions of w and h, so they grow along.
    const int W = std::min(296, 226 + 5 * level);
    const int H = 190 + 4 * level;
    Canvas c(W, H);
    const float cx = static_cast<float>(W) / 2;
    const float w = static_cast<float>(W);
    const float h = static_cast<float>(H);

    // Paints a horizontal band clipped to the part's inside, 3 px from its edge. Call it after
    // painting the part, or the paint would cover the stripe.
    auto accentStripe = [&](const Shape& part, float y0, float y1) {
        fillShape(c, intersect(offset(part, -3.0f), rect(0, y0, w, y1 - y0)),
                  accent.withAlpha(0.85f));
    };
    // Glowing edge line on both sides. Levels 0 to 4 return early and go without it, so variants
    // can call it unconditionally.
    auto trim = [&](Vec2 a, Vec2 b) {
        if (tier == 0) {
            return;
        }
        const Shape s = withMirror(capsule(a, b, 1.0f), cx);
        glow(c, s, coreColor, 2.0f, 0.8f);
        fillShape(c, s, lighter(coreColor, 0.5f));
    };

    // Later tiers grow extra armour that changes the outline, drawn under the main hull.
    if (tier >= 1) {
        const Shape winglets = mirrorPts({{cx + w * 0.08f, h * 0.02f},
                                          {cx + w * 0.46f, h * 0.1f},
                                          {cx + w * 0.44f, h * 0.2f},
                                          {cx + w * 0.06f, h * 0.24f}},
                                         cx);
        shadow(c, winglets, {3, 4}, 4, 0.3f);
        paint(c, winglets, armorMaterial(darker(armor, 0.15f), 5));
        accentStripe(winglets, h * 0.12f, h * 0.15f);
    }
    if (tier >= 2) {
        // From level 10 on, and in addition to the winglets, prongs reach down to 2 px above the
        // lower edge.
        const Shape prongs = mirrorPts({{cx + 8, h * 0.62f},
                                        {cx + w * 0.2f, h * 0.72f},
                                        {cx + w * 0.12f, h - 2},
                                        {cx + 6, h * 0.86f}},
                                       cx);
        shadow(c, prongs, {3, 4}, 4, 0.3f);
        paint(c, prongs, armorMaterial(darker(armor, 0.2f), 4));
        accentStripe(prongs, h * 0.8f, h * 0.84f);
    }
    switch (variant) {
        case 0: {
            // Delta dreadnought: one vast arrow-head wing around a long hull.
            for (const float x : {0.16f, 0.3f}) {
                // Flames start at y = 26 and the nozzle blocks later sit at y = 34 with the same
                // x, so the blocks cover the flame roots.
                engineGlow(c, {cx + w * x, 26}, 7, 22, flame);
                engineGlow(c, {cx - w * x, 26}, 7, 22, flame);
            }
            const Shape wing = mirrorPts({{cx + 20, 18},
                                          {w - 4, h * 0.55f},
                                          {w - 6, h * 0.68f},
                                          {cx + w * 0.3f, h * 0.6f},
                                          {cx + w * 0.18f, h * 0.74f},
                                          {cx + 18, h * 0.7f}},
                                         cx);
            shadow(c, wing, {3, 4}, 4, 0.3f);
            paint(c, wing, armorMaterial(armor, 7));
            plateLines(c, wing, 22, 18);
            accentStripe(wing, h * 0.52f, h * 0.56f);
            for (const float x : {0.16f, 0.3f}) {
                nozzleBlock(c, {cx + w * x, 34}, 8, hull);
                nozzleBlock(c, {cx - w * x, 34}, 8, hull);
            }
            const Shape hullShape = offset(mirrorPts({{cx + 10, 6},
                                                      {cx + 30, 30},
                                                      {cx + 34, h * 0.6f},
                                                      {cx + 16, h * 0.9f},
                                                      {cx + 4, h - 4}},
                                                     cx),
                                           2);
            shadow(c, hullShape, {3, 4}, 4, 0.35f);
            paint(c, hullShape, armorMaterial(hull, 22));
            // A column spacing of 100 exceeds the hull's width of roughly 72 px, so only cross
            // seams appear.
            plateLines(c, hullShape, 100, 16);
            turret(c, {cx + w * 0.24f, h * 0.5f}, 10, hull, 2);
            turret(c, {cx - w * 0.24f, h * 0.5f}, 10, hull, 2);
            if (tier > 0) {
                turret(c, {cx + w * 0.38f, h * 0.58f}, 8, hull, 1);
                turret(c, {cx - w * 0.38f, h * 0.58f}, 8, hull, 1);
            }
            core(c, {cx, h * 0.42f}, 15 + 2.0f * static_cast<float>(tier), coreColor);
            trim({cx + 22, 22}, {w - 8, h * 0.56f});
            lights(c, {{w - 8, h * 0.62f}, {cx + w * 0.2f, h * 0.7f}}, cx);
            break;
        }
        case 1: {
            // Twin-hull carrier: two long hulls joined by a bridge that carries the core.
            const float hx = w * 0.25f;
            for (const float side : {1.0f, -1.0f}) {
                engineGlow(c, {cx + side * hx, 24}, 9, 22, flame);
            }
            const Shape wing = mirrorPts(
                {{cx + 10, h * 0.3f}, {w - 4, h * 0.42f}, {w - 6, h * 0.54f}, {cx + 10, h * 0.62f}},
                cx);
            shadow(c, wing, {3, 4}, 4, 0.3f);
            paint(c, wing, armorMaterial(armor, 6));
            plateLines(c, wing, 20, 100);
            auto hullAt = [&](float x) {
                return offset(polygon({{x - 20, 30},
                                       {x - 4, 10},
                                       {x + 4, 10},
                                       {x + 20, 30},
                                       {x + 22, h * 0.7f},
                                       {x + 8, h - 6},
                                       {x - 8, h - 6},
                                       {x - 22, h * 0.7f}}),
                              2);
            };
            const Shape hulls = unite(hullAt(cx + hx), hullAt(cx - hx));
            shadow(c, hulls, {3, 4}, 4, 0.35f);
            for (const float side : {1.0f, -1.0f}) {
                nozzleBlock(c, {cx + side * hx, 30}, 10, hull);
            }
            paint(c, hulls, armorMaterial(hull, 18));
            plateLines(c, hulls, 100, 18);
            accentStripe(hulls, h * 0.78f, h * 0.82f);
            // Goes over both hulls and reaches to their axes, which ties them together; the large
            // turrets are then set on those ends.
            const Shape bridge = offset(mirrorPts({{cx + 6, h * 0.26f},
                                                   {cx + hx, h * 0.34f},
                                                   {cx + hx, h * 0.6f},
                                                   {cx + 10, h * 0.78f}},
                                                  cx),
                                        2);
            shadow(c, bridge, {3, 4}, 4, 0.3f);
            paint(c, bridge, armorMaterial(lighter(hull, 0.08f), 10));
            turret(c, {cx + hx, h * 0.5f}, 11, hull, 2);
            turret(c, {cx - hx, h * 0.5f}, 11, hull, 2);
            if (tier > 0) {
                turret(c, {w - 16, h * 0.47f}, 7, hull, 1);
                turret(c, {16, h * 0.47f}, 7, hull, 1);
            }
            core(c, {cx, h * 0.5f}, 14 + 2.0f * static_cast<float>(tier), coreColor);
            trim({cx + hx + 20, 32}, {cx + hx + 21, h * 0.68f});
            lights(c, {{w - 8, h * 0.5f}, {cx + hx, h - 12}}, cx);
            break;
        }
        case 2: {
            // Saucer fortress: a ring of armour with turrets around a central dome.
            const Vec2 mid(cx, h * 0.48f);
            // The height is the smaller side at these levels: level 2 has 236 x 198 and R = 89,
            // which leaves the disc about 6 px from the top.
            const float R = std::min(w, h) * 0.45f;
            for (const float a : {-0.35f, 0.35f}) {
                // The nozzles lie 0.9 R above the middle, still inside the disc, so the disc
                // painted later covers the flame roots without any nozzle blocks.
                engineGlow(c, {cx + std::sin(a) * R * 0.8f, mid.y - R * 0.9f}, 8, 18, flame);
            }
            const Shape fins = mirrorPts({{cx + R * 0.5f, mid.y - R * 0.2f},
                                          {w - 3, mid.y + R * 0.3f},
                                          {w - 8, mid.y + R * 0.55f},
                                          {cx + R * 0.6f, mid.y + R * 0.5f}},
                                         cx);
            paint(c, fins, armorMaterial(armor, 5));
            const Shape disc = circle(mid, R);
            shadow(c, disc, {3, 5}, 5, 0.4f);
            paint(c, disc, armorMaterial(hull, 16));
            // Radial seams.
            for (int i = 0; i < 12; ++i) {
                // Twelve seams 30 degrees apart, from 0.55 R to 3 px inside the rim, which leaves
                // the middle free for the core of 0.3 R.
                const float a = static_cast<float>(i) * kPi / 6.0f;
                const Vec2 dir(std::cos(a), std::sin(a));
                fillShape(c, capsule(mid + dir * (R * 0.55f), mid + dir * (R - 3), 0.6f),
                          Color(0, 0, 0, 0.35f));
            }
            const Shape ring = outline(circle(mid, R * 0.72f), 3.5f);
            paint(c, ring, armorMaterial(accent, 3));
            const Shape jaw =
                mirrorPts({{cx + 12, mid.y + R * 0.6f}, {cx + 26, h - 16}, {cx + 10, h - 4}}, cx);
            paint(c, jaw, armorMaterial(armor, 4));
            // 4, 6 or 8 turrets by tier. Dividing by count - 1 puts turrets at both ends of the
            // arc, from 27 to 153 degrees; with y downward that is the front rim.
            const int count = 4 + 2 * tier;
            for (int i = 0; i < count; ++i) {
                const float a =
                    kPi * (0.15f + 0.7f * static_cast<float>(i) / static_cast<float>(count - 1));
                turret(c, mid + Vec2(std::cos(a), std::sin(a)) * (R * 0.86f), 8, hull, 1);
            }
            core(c, mid, R * 0.3f, coreColor);
            lights(c, {{cx + R * 0.98f, mid.y}, {w - 8, mid.y + R * 0.45f}}, cx);
            break;
        }
        case 3: {
            // Crab: a broad carapace with two great claws reaching forward.
            for (const float x : {0.14f}) {
                engineGlow(c, {cx + w * x, 22}, 8, 20, flame);
                engineGlow(c, {cx - w * x, 22}, 8, 20, flame);
            }
            const Shape claws = withMirror(offset(polygon({{cx + w * 0.2f, h * 0.45f},
                                                           {w - 6, h * 0.55f},
                                                           {w - 14, h * 0.85f},
                                                           {cx + w * 0.14f, h - 4},
                                                           {cx + w * 0.24f, h * 0.8f},
                                                           {cx + w * 0.3f, h * 0.62f}}),
                                                  2),
                                           cx);
            shadow(c, claws, {3, 4}, 4, 0.3f);
            paint(c, claws, armorMaterial(armor, 8));
            plateLines(c, claws, 18, 20);
            const Shape wings = mirrorPts(
                {{cx + 20, h * 0.16f}, {w - 2, h * 0.26f}, {w - 10, h * 0.4f}, {cx + 20, h * 0.5f}},
                cx);
            paint(c, wings, armorMaterial(darker(armor, 0.1f), 6));
            accentStripe(wings, h * 0.3f, h * 0.34f);
            // The shell painted below overlaps these blocks; at level 3 its edge crosses near y =
            // 31 while they are centred at y = 30, so about half of each stays visible.
            nozzleBlock(c, {cx + w * 0.14f, 30}, 9, hull);
            nozzleBlock(c, {cx - w * 0.14f, 30}, 9, hull);
            // An offset of 0 leaves the ellipse's size as it is. Painted after the wings, the
            // shell hides their inner edges at cx + 20.
            const Shape shell = offset(ellipse({cx, h * 0.46f}, w * 0.24f, h * 0.38f), 0);
            shadow(c, shell, {3, 5}, 4, 0.35f);
            paint(c, shell, armorMaterial(hull, 24));
            plateLines(c, shell, 18, 18);
            for (const float side : {1.0f, -1.0f}) {
                turret(c, {cx + side * w * 0.4f, h * 0.3f}, 9, hull, 2);
            }
            if (tier > 0) {
                turret(c, {cx + w * 0.36f, h * 0.66f}, 7, hull, 1);
                turret(c, {cx - w * 0.36f, h * 0.66f}, 7, hull, 1);
            }
            core(c, {cx, h * 0.5f}, 16 + 2.0f * static_cast<float>(tier), coreColor);
            // Eyes at the front of the carapace.
            for (const float side : {1.0f, -1.0f}) {
                const Shape eye = ellipse({cx + side * 12, h * 0.76f}, 5, 3.5f);
                glow(c, eye, coreColor, 3, 0.9f);
                fillShape(c, eye, lighter(coreColor, 0.4f));
            }
            trim({cx + w * 0.3f, h * 0.62f}, {w - 14, h * 0.85f});
            break;
        }
        default: {
            // Cross dreadnought: four armoured arms with engine pods at their ends.
            const Vec2 mid(cx, h * 0.5f);
            // Only the two right arms are built, from the middle to the rear and front corners;
            // mirroring completes the cross. The hull painted later hides the crossing.
            const Shape arms = withMirror(
                unite(capsule(mid, {w - 20, h * 0.2f}, 16), capsule(mid, {w - 22, h * 0.8f}, 14)),
                cx);
            for (const float side : {1.0f, -1.0f}) {
                // w / 2 - 20 from the centre equals the x of the rear arm's end, w - 20 on the
                // right and 20 on the left, so engines and pods meet the arms.
                engineGlow(c, {cx + side * (w / 2 - 20), h * 0.2f - 14}, 8, 18, flame);
            }
            shadow(c, arms, {3, 4}, 4, 0.3f);
            paint(c, arms, armorMaterial(armor, 10));
            plateLines(c, arms, 16, 16);
            for (const float side : {1.0f, -1.0f}) {
                nozzleBlock(c, {cx + side * (w / 2 - 20), h * 0.2f}, 10, hull);
                turret(c, {cx + side * (w / 2 - 22), h * 0.8f}, 10, hull, 2);
            }
            const Shape hullShape = offset(
                mirrorPts(
                    {{cx + 8, 6}, {cx + 26, h * 0.25f}, {cx + 30, h * 0.6f}, {cx + 12, h - 6}}, cx),
                2);
            shadow(c, hullShape, {3, 4}, 4, 0.35f);
            paint(c, hullShape, armorMaterial(hull, 20));
            plateLines(c, hullShape, 100, 15);
            accentStripe(hullShape, h * 0.7f, h * 0.74f);
            const Shape spikes = withMirror(
                polygon({{cx + 24, h * 0.4f}, {cx + 48, h * 0.44f}, {cx + 26, h * 0.5f}}), cx);
            paint(c, spikes, armorMaterial(accent, 3));
            if (tier > 0) {
                turret(c, {cx + w * 0.22f, h * 0.34f}, 8, hull, 1);
                turret(c, {cx - w * 0.22f, h * 0.34f}, 8, hull, 1);
            }
            core(c, mid, 17 + 2.0f * static_cast<float>(tier), coreColor);
            trim({cx + 30, h * 0.56f}, {w - 30, h * 0.78f});
            lights(c, {{w - 10, h * 0.2f}, {w - 10, h * 0.8f}}, cx);
            break;
        }
    }
    // Bridge windows near the front, on every boss.
    for (int i = -1; i <= 1; ++i) {
        // Three windows at cx - 7, cx and cx + 7, the outer two 3 px higher. Coming after the
        // switch, they lie over whatever the variant painted there.
        const Shape win = roundBox(
            {cx + static_cast<float>(i) * 7, h * 0.82f - static_cast<float>(std::abs(i)) * 3}, 2.5f,
            4, 1.5f);
        glow(c, win, coreColor, 2, 0.6f);
        fillShape(c, win, lighter(coreColor, 0.3f));
    }
    return c;
}

}  // namespace assetgen::art
