/*
 * Draws the collectable items: capsules with a symbol, a crystal and a turning coin. The item
 * function maps a number to one of them, while crystalFrame and coinFrame give numbered animation
 * frames starting at 1. Each picture is painted from back to front on a fresh canvas, with the
 * glow first and the details last, so the order of the paint calls decides what stays visible.
 */
#include "Art.h"
#include "Paint.h"
#include "Text.h"

namespace assetgen::art {

namespace {

using namespace shapes;

Canvas capsuleItem(Color colour, const std::string& letter) {
    Canvas c(54, 54);
    const Vec2 m(27, 27);
    glow(c, circle(m, 20), colour, 4, 0.55f, false);
    Material shell;
    shell.fill =
        paints::radial(m + Vec2(-6, -8), 30, lighter(colour, 0.55f), darker(colour, 0.35f));
    shell.bevel = 10;
    shell.relief = 0.8f;
    shell.outlineWidth = 2;
    shell.outlineColor = darker(colour, 0.8f);
    shell.specular = 0.7f;
    paint(c, circle(m, 20), shell);
    stroke(c, circle(m, 16.5f), Color(1, 1, 1, 0.45f), 1.2f);
    Shape sym;
    // "+" and "bolt" select drawn shapes; any other string is set as text, so a misspelt keyword
    // would be printed on the capsule.
    if (letter == "+") {
        sym = unite(roundBox(m, 11, 3.8f, 1.5f), roundBox(m, 3.8f, 11, 1.5f));
    } else if (letter == "bolt") {
        // These points are absolute canvas positions, unlike the other symbols, which follow m.
        // Moving the centre means editing them too.
        sym = polygon({{31, 12}, {20, 29}, {27, 29}, {23, 42}, {35, 24}, {28, 24}});
    } else {
        sym = fitText(letter, 26, 24, 24, m + Vec2(0, 0.5f));
    }
    Material text;
    text.fill = paints::vertical(12, Color(1, 1, 1), 42, lighter(colour, 0.7f));
    text.outlineWidth = 2;
    text.outlineColor = darker(colour, 0.85f);
    text.bevel = 2;
    paint(c, sym, text);
    // Glossy top highlight.
    fillShape(c, intersect(ellipse(m + Vec2(0, -9), 14, 8), circle(m, 18)),
              paints::vertical(3, Color(1, 1, 1, 0.55f), 17, Color(1, 1, 1, 0.0f)));
    return c;
}

Canvas gem(int frame) {
    Canvas c(44, 48);
    const Vec2 m(22, 25);
    const Color violet = hex(0x8a5aff);
    glow(c, circle(m, 14), hex(0xb07aff), 4, 0.5f, false);
    // The facets below repeat these corners and add creases at x = 14 and x = 30 on the line y =
    // 17, so a new outline needs new facets.
    const Shape outlineShape = polygon({{22, 5}, {37, 17}, {22, 44}, {7, 17}});
    Material base;
    base.fill = paints::linear({8, 8}, hex(0xd8c8ff), {36, 42}, darker(violet, 0.3f));
    base.outlineWidth = 2;
    base.outlineColor = hex(0x2a1460);
    base.bevel = 2;
    paint(c, outlineShape, base);
    // Facets.
    fillShape(c, polygon({{22, 5}, {30, 17}, {22, 17}}), Color(1, 1, 1, 0.45f));
    fillShape(c, polygon({{7, 17}, {14, 17}, {22, 44}}), Color(0.2f, 0.05f, 0.5f, 0.35f));
    fillShape(c, polygon({{30, 17}, {37, 17}, {22, 44}}), Color(0.15f, 0.0f, 0.4f, 0.45f));
    stroke(c, polygon({{14, 17}, {30, 17}, {22, 44}}), Color(1, 1, 1, 0.25f), 1);
    // The sparkle moves from facet to facet.
    static const Vec2 kSpark[3] = {{16, 13}, {28, 22}, {20, 31}};
    // Frames 1, 2 and 3 use entries 0, 1 and 2, and frame 4 starts over.
    const Vec2 s = kSpark[(frame - 1) % 3];
    fillShape(c, star(s, 4, 7, 1.3f, 0), Color(1, 1, 1, 0.95f), Blend::Add);
    glow(c, circle(s, 1.5f), Color(1, 1, 1), 2, 0.7f);
    return c;
}

}  // namespace

Canvas coinFrame(int frame) {
    Canvas c(40, 40);
    const Vec2 m(20, 20);
    // Steps of 36 degrees: frames 1 to 5 cover 0 to 144 degrees, and frame 6 would be as wide as
    // frame 1.
    const float angle = static_cast<float>(frame - 1) * kPi / 5;
    // The width follows the cosine: 1, 0.81, 0.31, 0.31, 0.81 for frames 1 to 5. The floor of 0.14
    // would matter only with other steps; it keeps the division by sx further down away from zero.
    const float sx = std::max(0.14f, std::abs(std::cos(angle)));
    // True for frames 4 and 5, which get a darker face and the rim on the other side.
    const bool back = std::cos(angle) < 0;
    const Color gold = hex(0xf4b81e);
    glow(c, ellipse(m, 16 * sx, 16), hex(0xffd050), 3, 0.4f, false);
    // The rim thickness shows as the coin turns.
    const float rim = 3.5f * (1 - sx);
    if (rim > 0.3f) {
        fillShape(c, ellipse(m + Vec2(back ? -rim : rim, 0), 16 * sx, 16), darker(gold, 0.45f));
    }
    Material face;
    face.fill = paints::radial(m + Vec2(-5 * sx, -6), 22, lighter(gold, 0.5f),
                               darker(gold, back ? 0.35f : 0.15f));
    face.bevel = 4 * sx + 1;
    face.outlineWidth = 1.5f;
    face.outlineColor = hex(0x6a4000);
    face.specular = 0.8f;
    paint(c, ellipse(m, 16 * sx, 16), face);
    // Leaves the narrow frames 3 and 4, at 0.31, without a star.
    if (sx > 0.35f) {
        // An embossed star, squashed with the turn.
        const Shape s = star({0, 0}, 5, 8, 3.5f, -kPi / 2);
        // Looks each point up in the unsquashed star by stretching its x offset: with sx = 0.81, a
        // point 4.05 from the centre is read at 5. Multiplying the result by sx shrinks the
        // distance to match, so bevel and outline do not come out too thin across the squashed
        // direction. The box leaves 1 unit around the star's radius of 8.
        const Shape squashed{[s, m, sx](Vec2 p) {
                                 return s({(p.x - m.x) / sx, p.y - m.y}) * sx;
                             },
                             {m.x - 9 * sx, m.y - 9, m.x + 9 * sx, m.y + 9}};
        Material emb;
        emb.fill = paints::solid(lighter(gold, 0.25f));
        emb.bevel = 2;
        emb.outlineWidth = 1;
        emb.outlineColor = darker(gold, 0.5f);
        paint(c, squashed, emb);
    }
    return c;
}

Canvas crystalFrame(int frame) { return gem(frame); }

// Kind 6 is the coin and has no case of its own; any unknown number ends there as well.
Canvas item(int kind) {
    switch (kind) {
        case 0:
            return gem(1);
        case 1:
            return capsuleItem(hex(0xff5a2a), "P");
        case 2:
            return capsuleItem(hex(0x2a8aff), "S");
        case 3:
            return capsuleItem(hex(0x2ac85a), "+");
        case 4:
            return capsuleItem(hex(0xa04aff), "M");
        case 5:
            return capsuleItem(hex(0xf0b000), "bolt");
        default:
            return coinFrame(1);
    }
}

}  // namespace assetgen::art
