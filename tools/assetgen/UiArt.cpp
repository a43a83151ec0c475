/*
 * Draws the interface pictures: buttons, panels, bars, counters, badges, the logo and the level
 * buttons. ui() takes a file name, reads the pressed state from its ending and hands over to a
 * builder, which fills a Canvas and returns it. Builders paint from back to front (shadow or glow,
 * body, well, then text or icon), so the order of calls decides what covers what. Lettering is
 * sized by fitText and mostly painted by label; plates come from buttonBody or panel. Coordinates
 * are pixels with y downwards, and many gradients and insets repeat the numbers of the shape they
 * fill, so these have to change together.
 */
#include "Art.h"
#include "Paint.h"
#include "Text.h"

namespace assetgen::art {

namespace {

using namespace shapes;

const Color kInk = hex(0x0b1422);       // outlines of every interface element
const Color kNavy = hex(0x1b3252);      // panel fill, top
const Color kNavyDeep = hex(0x0c1a2e);  // panel fill, bottom
const Color kSteel = hex(0x9fb3c8);     // metal frames
const Color kGold = hex(0xffc23a);      // highlights and money

// Base colours for buttons, badges and labels. buttonBody derives the lit top, the dark bottom and
// the outline from one of them, so a change here shifts the whole plate.
const Color kOrange = hex(0xff8a1a);
const Color kRed = hex(0xe0343a);
const Color kBlue = hex(0x2f86e8);
const Color kGreen = hex(0x36b04a);
const Color kGray = hex(0x667a92);
const Color kYellow = hex(0xf0b020);
const Color kCyan = hex(0x26b8e0);

// Words on buttons and panels: white to pale tint, dark rim, soft drop shadow.
void label(Canvas& c, const Shape& text, Color tint, Color rim, float rimWidth = 2.5f) {
    shadow(c, text, {0, 2.5f}, 2.0f + rimWidth, 0.45f);
    Material m;
    // The gradient spans the shape's own bounds, which for textShape is the ink box, so letters of
    // any size show the full run of it. Icons pass through here too, as nothing in this function
    // depends on the shape being text.
    m.fill = paints::vertical(text.bounds.y0, Color(1, 1, 1), text.bounds.y1, lighter(tint, 0.55f));
    m.outlineWidth = rimWidth;
    m.outlineColor = rim;
    m.bevel = 1.5f;
    m.relief = 0.6f;
    m.specular = 0.3f;
    paint(c, text, m);
}

// The plate under every button: shaded, outlined, with a glossy upper half.
void buttonBody(Canvas& c, const Shape& body, Color base, bool pressed) {
    // Pressed, the top is no longer lighter than the base, so the face loses its light from above.
    const Color top = pressed ? darker(base, 0.1f) : lighter(base, 0.35f);
    const Color bottom = pressed ? darker(base, 0.45f) : darker(base, 0.28f);
    // The pressed offset is 1.5 less, matching the 1.5 px by which callers lower the body: a top
    // edge at 2 with offset 3 and one at 3.5 with offset 1.5 both put the shadow at 5, so it stays
    // put while the plate sinks.
    shadow(c, body, {0, pressed ? 1.5f : 3.0f}, 2.5f, 0.45f);
    Material m;
    m.fill = paints::verticalStops(body.bounds.y0, body.bounds.y1, {top, base, bottom});
    m.outlineWidth = 2.5f;
    m.outlineColor = darker(base, 0.78f);
    m.bevel = 6;
    m.relief = 0.7f;
    m.ambient = 0.55f;
    m.specular = 0.35f;
    paint(c, body, m);
    stroke(c, offset(body, -3.5f), Color(1, 1, 1, pressed ? 0.12f : 0.28f), 1.2f);
    const Box b = body.bounds;
    // The ellipse is centred at 18 % of the height with a half height of 42 %, so the gloss ends
    // at 60 %. It is wider than the body; the inset copy cuts it 4 px short of the edge at the top
    // and sides.
    const Shape gloss =
        intersect(offset(body, -4.0f), ellipse({(b.x0 + b.x1) / 2, b.y0 + b.height() * 0.18f},
                                               b.width() * 0.62f, b.height() * 0.42f));
    fillShape(c, gloss,
              paints::vertical(b.y0, Color(1, 1, 1, pressed ? 0.18f : 0.42f),
                               b.y0 + b.height() * 0.55f, Color(1, 1, 1, 0.02f)));
}

// For 300 by 84 the body is 294 by 76 at (3, 2), which leaves 6 rows below it for the shadow. The
// text starts at size 35.28 and must fit 264 by 42. dy is added to both the body and the text
// centre, so the word sinks with the plate.
Canvas textButton(int w, int h, Color base, const std::string& text, bool pressed) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const float dy = pressed ? 1.5f : 0.0f;
    const Shape body = rect(3, 2 + dy, fw - 6, fh - 8, (fh - 8) * 0.38f);
    buttonBody(c, body, base, pressed);
    const Shape t = fitText(text, fh * 0.42f, fw - 36, fh * 0.5f, {fw / 2, (fh - 6) / 2 + dy});
    label(c, t, base, darker(base, 0.8f));
    return c;
}

// The icon callback gets the centre after the pressed shift, so what it draws relative to that
// point moves with the plate. At size 56 the radius is 24 and the centre (28, 26.5), or (28, 28)
// when pressed.
Canvas roundButton(int size, Color base, bool pressed,
                   const std::function<void(Canvas&, Vec2, float)>& icon) {
    Canvas c(size, size);
    const float r = static_cast<float>(size) / 2 - 4;
    const float dy = pressed ? 1.5f : 0.0f;
    const Vec2 m(static_cast<float>(size) / 2, static_cast<float>(size) / 2 - 1.5f + dy);
    buttonBody(c, circle(m, r), base, pressed);
    icon(c, m, r);
    return c;
}

void iconShape(Canvas& c, const Shape& s, Color tint = Color(1, 1, 1)) {
    label(c, s, tint, kInk, 2.0f);
}

// Two overlapping circles form the lobes and a triangle the point. The blend size of 2 is in
// pixels and does not scale with s; it fills the notches where the triangle meets the circles.
Shape heartShape(Vec2 m, float s) {
    const Shape lobes = unite(circle(m + Vec2(-s * 0.5f, -s * 0.25f), s * 0.55f),
                              circle(m + Vec2(s * 0.5f, -s * 0.25f), s * 0.55f));
    const Shape point = polygon(
        {m + Vec2(-s * 1.02f, -s * 0.08f), m + Vec2(s * 1.02f, -s * 0.08f), m + Vec2(0, s * 1.0f)});
    return smoothUnite(lobes, point, 2);
}

Shape shieldShape(Vec2 m, float s) {
    return offset(
        polygon({m + Vec2(0, -s), m + Vec2(s * 0.85f, -s * 0.62f), m + Vec2(s * 0.75f, s * 0.2f),
                 m + Vec2(0, s), m + Vec2(-s * 0.75f, s * 0.2f), m + Vec2(-s * 0.85f, -s * 0.62f)}),
        1.5f);
}

Shape boltShape(Vec2 m, float s) {
    return polygon({m + Vec2(s * 0.25f, -s), m + Vec2(-s * 0.55f, s * 0.12f),
                    m + Vec2(-s * 0.02f, s * 0.12f), m + Vec2(-s * 0.3f, s),
                    m + Vec2(s * 0.55f, -s * 0.15f), m + Vec2(s * 0.04f, -s * 0.15f)});
}

// k mirrors the x coordinates for the left arrow. That also reverses the winding, which polygon()
// accepts. With s = 19 and left set, the tip is 19 px left of m and the shaft ends 16.15 px right
// of it, before the 1 px rounding.
Shape arrowShape(Vec2 m, float s, bool left) {
    const float k = left ? -1.0f : 1.0f;
    return offset(
        polygon({m + Vec2(k * s, 0), m + Vec2(k * s * 0.05f, -s * 0.85f),
                 m + Vec2(k * s * 0.05f, -s * 0.35f), m + Vec2(-k * s * 0.85f, -s * 0.35f),
                 m + Vec2(-k * s * 0.85f, s * 0.35f), m + Vec2(k * s * 0.05f, s * 0.35f),
                 m + Vec2(k * s * 0.05f, s * 0.85f)}),
        1.0f);
}

// A framed, slightly translucent navy panel with a steel rim and corner rivets.
Canvas panel(int w, int h, Color rim, float alpha = 0.93f) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // 4 px stay free on three sides and 6 at the bottom, where the shadow falls. resultPanel
    // repeats these numbers to clip its rays.
    const Shape outer = rect(4, 4, fw - 8, fh - 10, 22);
    shadow(c, outer, {0, 5}, 5, 0.45f);
    Material frame;
    frame.fill = paints::vertical(0, lighter(rim, 0.3f), fh, darker(rim, 0.35f));
    frame.outlineWidth = 2.5f;
    frame.outlineColor = kInk;
    frame.bevel = 5;
    frame.relief = 0.8f;
    frame.specular = 0.5f;
    paint(c, outer, frame);
    const Shape inner = offset(outer, -9.0f);
    fillShape(c, inner,
              paints::vertical(inner.bounds.y0, kNavy.withAlpha(alpha), inner.bounds.y1,
                               kNavyDeep.withAlpha(alpha)));
    stroke(c, inner, kInk.withAlpha(0.9f), 2.0f);
    stroke(c, offset(inner, -3.0f), Color(1, 1, 1, 0.08f), 1.0f);
    // Diagonal sheen across the glass.
    fillShape(c, intersect(inner, polygon({{0, 0}, {fw * 0.55f, 0}, {fw * 0.25f, fh}, {0, fh}})),
              Color(1, 1, 1, 0.035f));
    // Rivets come last because they can overlap the inner line. The top left one at (16, 15) is
    // 14.9 px from the corner's centre (26, 26), within its 22 px radius.
    for (const Vec2 p :
         {Vec2(16, 15), Vec2(fw - 16, 15), Vec2(16, fh - 21), Vec2(fw - 16, fh - 21)}) {
        Material rivet;
        rivet.fill = paints::solid(lighter(rim, 0.2f));
        rivet.bevel = 2.5f;
        rivet.outlineWidth = 1;
        rivet.outlineColor = kInk;
        paint(c, circle(p, 3), rivet);
    }
    return c;
}

void title(Canvas& c, const std::string& text, Vec2 centre, float maxW, float maxH, Color tint,
           Color rim) {
    const Shape t = fitText(text, maxH, maxW, maxH, centre, 1.0f);
    glow(c, t, tint, 6, 0.35f, false);
    label(c, t, tint, rim, 3.0f);
}

void starIcon(Canvas& c, Vec2 m, float r, bool lit) {
    const Shape s = star(m, 5, r, r * 0.45f, -kPi / 2);
    if (lit) {
        glow(c, s, kGold, 4, 0.5f, false);
    }
    Material mat;
    mat.fill = paints::vertical(m.y - r, lit ? hex(0xfff1a0) : hex(0x6a7488), m.y + r,
                                lit ? hex(0xf09a10) : hex(0x3a4256));
    mat.outlineWidth = 2.5f;
    mat.outlineColor = kInk;
    mat.bevel = 4;
    mat.specular = 0.6f;
    paint(c, s, mat);
}

// The gradient ends follow from the circles: 27 - 24 = 3 to 27 + 24 = 51 for the ring, 27 - 19 = 8
// to 27 + 19 = 46 for the well. The icon is drawn last, around the centre passed to it, and has a
// radius of 19 before it touches the ring.
Canvas badge(Color ring, const std::function<void(Canvas&, Vec2)>& icon) {
    Canvas c(56, 56);
    const Vec2 m(28, 27);
    shadow(c, circle(m, 24), {0, 2.5f}, 2, 0.4f);
    Material rim;
    rim.fill = paints::vertical(3, lighter(ring, 0.35f), 51, darker(ring, 0.35f));
    rim.outlineWidth = 2;
    rim.outlineColor = kInk;
    rim.bevel = 4;
    rim.specular = 0.5f;
    paint(c, circle(m, 24), rim);
    fillShape(c, circle(m, 19), paints::vertical(8, kNavy, 46, kNavyDeep));
    stroke(c, circle(m, 19), kInk, 1.5f);
    icon(c, m);
    return c;
}

Canvas coinIcon(int size) { return coinFrame(1).resized(size, size); }

// The counters place each balance 30 units below its icon's centre; art in the upper 40 px of a
// 52 px picture lifts the label clear of the screen's bottom edge.
Canvas counterIcon(const Canvas& art) {
    Canvas c(art.width(), 52);
    c.draw(art, 0, 0);
    return c;
}

// Draws either the empty track with faint cells or, when filled, just the lit cells on a clear
// ground. Both use the same cell positions, so the two pictures line up when laid over each other.
// For 200 px and 10 cells a cell is 20 px with a 14 px block, 3 px in from each side. The colours
// are not used for the empty track.
Canvas barTrack(int w, int h, bool filled, Color from, Color to, int cells) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    if (!filled) {
        const Shape outer = rect(0.5f, 0.5f, fw - 1, fh - 1, fh * 0.35f);
        Material frame;
        frame.fill = paints::vertical(0, lighter(kSteel, 0.1f), fh, darker(kSteel, 0.45f));
        frame.bevel = 2.5f;
        frame.outlineWidth = 0;
        paint(c, outer, frame);
        fillShape(c, offset(outer, -2.5f), hex(0x0a1220));
    }
    const float cellW = fw / static_cast<float>(cells);
    for (int i = 0; i < cells; ++i) {
        const float x0 = static_cast<float>(i) * cellW;
        const Shape cell = rect(x0 + 3, 4, cellW - 6, fh - 8, 2);
        if (filled) {
            Material m;
            // Sampled at the middle of the cell: of 10 cells the first takes 0.05 and the last
            // 0.95 of the way.
            const Color col =
                mix(from, to, (static_cast<float>(i) + 0.5f) / static_cast<float>(cells));
            m.fill = paints::vertical(4, lighter(col, 0.45f), fh - 4, darker(col, 0.2f));
            m.bevel = 2;
            m.ambient = 0.8f;
            m.specular = 0.5f;
            glow(c, cell, col, 1.5f, 0.35f, false);
            paint(c, cell, m);
        } else {
            fillShape(c, cell, Color(1, 1, 1, 0.06f));
        }
    }
    return c;
}

Canvas fillBar(int w, int h, Color from, Color to) {
    Canvas c(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const Shape bar = rect(0, 0, fw, fh, fh * 0.35f);
    Material m;
    m.fill = [=](Vec2 p) {
        const Color base = mix(from, to, saturate(p.x / fw));
        return mix(lighter(base, 0.45f), darker(base, 0.25f), saturate(p.y / fh));
    };
    m.bevel = fh * 0.45f;
    m.relief = 0.6f;
    m.ambient = 0.75f;
    m.specular = 0.6f;
    paint(c, bar, m);
    // Gloss and fine segment ticks.
    fillShape(c, rect(2, 1.5f, fw - 4, fh * 0.35f, fh * 0.15f), Color(1, 1, 1, 0.35f));
    // Ticks at multiples of 14 split a 280 px bar into 20 segments with 19 ticks and a 196 px bar
    // into 14 with 13; the limit of fw - 4 leaves out a tick on the right edge.
    for (float x = 14; x < fw - 4; x += 14) {
        fillShape(c, rect(x, 1, 1, fh - 2), Color(0, 0, 0, 0.18f));
    }
    return c;
}

// Same plate geometry as textButton. The callback gets just dy and has to add it to its y
// coordinates, or its content would stay put while the plate sinks.
Canvas buttonWithIcon(int w, int h, Color base, bool pressed,
                      const std::function<void(Canvas&, float)>& content) {
    Canvas c(w, h);
    const float dy = pressed ? 1.5f : 0.0f;
    const Shape body = rect(3, 2 + dy, static_cast<float>(w) - 6, static_cast<float>(h) - 8,
                            (static_cast<float>(h) - 8) * 0.38f);
    buttonBody(c, body, base, pressed);
    content(c, dy);
    return c;
}

Canvas wingmanBadge() {
    Canvas c(92, 92);
    const Vec2 m(46, 44);
    buttonBody(c, circle(m, 40), kBlue, false);
    fillShape(c, circle(m, 31),
              paints::vertical(14, kNavy.withAlpha(0.9f), 76, kNavyDeep.withAlpha(0.9f)));
    stroke(c, circle(m, 31), kInk, 1.5f);
    const Canvas small = wingman();
    const Canvas icon = small.resized(30, 31);
    // Three copies in a triangle: the upper one is drawn first, spans y 17 to 48, and is
    // overlapped by the lower pair from y 38. The pair meets at the centre line x = 46.
    c.draw(icon, m.x - 15, m.y - 27);
    c.draw(icon, m.x - 30, m.y - 6);
    c.draw(icon, m.x, m.y - 6);
    return c;
}

Canvas logo() {
    Canvas c(560, 190);
    const Vec2 m(280, 88);
    // Steel wings spread behind the word.
    const Shape wing = withMirror(polygon({{300, 70},
                                           {548, 30},
                                           {530, 58},
                                           {500, 62},
                                           {520, 84},
                                           {470, 90},
                                           {486, 112},
                                           {300, 120}}),
                                  280);
    glow(c, wing, hex(0xff9a3a), 8, 0.25f, false);
    Material steel;
    steel.fill = paints::vertical(30, hex(0xe8eef5), 120, hex(0x6a7f98));
    steel.outlineWidth = 3;
    steel.outlineColor = kInk;
    steel.bevel = 5;
    steel.specular = 0.7f;
    shadow(c, wing, {0, 4}, 4, 0.4f);
    paint(c, wing, steel);
    // At most 470 wide around x = 280, so it ends by x = 515 at the latest and the wing tips at
    // 548 still show beside it. It also lies across the gap between the wing halves, which start
    // 20 px either side of the centre.
    const Shape word = fitText("WINGFIRE", 96, 470, 92, m, 2.0f);
    glow(c, word, hex(0xff6a1a), 10, 0.55f, false);
    shadow(c, word, {0, 5}, 6, 0.55f);
    Material fire;
    fire.fill = paints::verticalStops(word.bounds.y0, word.bounds.y1,
                                      {hex(0xfff6b0), hex(0xffc23a), hex(0xff7a1a), hex(0xd2321a)});
    fire.outlineWidth = 4.5f;
    fire.outlineColor = hex(0x2a0c04);
    fire.bevel = 4;
    fire.relief = 0.8f;
    fire.specular = 0.6f;
    fire.ambient = 0.6f;
    paint(c, word, fire);
    // Ribbon with the subtitle.
    const Shape ribbon = rect(170, 142, 220, 34, 10);
    Material rib;
    rib.fill = paints::vertical(142, hex(0x2f86e8), 176, hex(0x1a4a8a));
    rib.outlineWidth = 2.5f;
    rib.outlineColor = kInk;
    rib.bevel = 4;
    shadow(c, ribbon, {0, 3}, 3, 0.4f);
    paint(c, ribbon, rib);
    label(c, fitText("AIR COMBAT", 22, 190, 22, {280, 159}, 3.0f), kCyan, kInk, 2.0f);
    return c;
}

Canvas greenDigits() {
    Canvas c(210, 30);
    for (int i = 0; i < 10; ++i) {
        const std::string digit(1, static_cast<char>('0' + i));
        // Ten cells of 21 px, so digit i starts at 21 * i: the 7 is centred at 157.5 in the cell
        // from 147 to 168. A width of at most 17 leaves 2 px on either side for the outline.
        const Shape s = fitText(digit, 26, 17, 24, {static_cast<float>(i) * 21 + 10.5f, 15});
        Material m;
        m.fill = paints::vertical(3, hex(0xd8ffb0), 27, hex(0x2ec83a));
        m.outlineWidth = 2;
        m.outlineColor = hex(0x06320c);
        m.bevel = 1.5f;
        m.ambient = 0.7f;
        paint(c, s, m);
    }
    return c;
}

// Both states share the canvas size and the circle, so swapping them does not move the dot. The
// gradient centre 2 px up and left of the middle reads as a highlight.
Canvas dot(bool selected) {
    Canvas c(16, 16);
    const Vec2 m(8, 8);
    const Color base = selected ? hex(0xffb52a) : hex(0x5a6a80);
    if (selected) {
        glow(c, circle(m, 5), base, 1.5f, 0.5f, false);
    }
    Material mat;
    mat.fill = paints::radial(m + Vec2(-2, -2), 8, lighter(base, 0.6f), darker(base, 0.2f));
    mat.outlineWidth = 1.2f;
    mat.outlineColor = kInk;
    mat.bevel = 3;
    paint(c, circle(m, 5.5f), mat);
    return c;
}

Canvas warningBanner() {
    Canvas c(560, 140);
    const Shape band = rect(6, 22, 548, 96, 8);
    glow(c, band, hex(0xff2020), 8, 0.35f, false);
    fillShape(c, band,
              paints::vertical(22, Color(0.45f, 0.02f, 0.02f, 0.78f), 118,
                               Color(0.25f, 0.0f, 0.0f, 0.78f)));
    // Hazard stripes along both edges.
    for (const float y : {22.0f, 106.0f}) {
        const Shape strip = rect(6, y, 548, 12);
        fillShape(c, strip, [](Vec2 p) {
            // Lines of equal x + y run at 45 degrees, so the colour changes after each 14 units of
            // x + y: at (10, 22) the quotient is 2.3 and the stripe yellow, at (20, 30) it is 3.6
            // and dark.
            const bool yellow = static_cast<int>(std::floor((p.x + p.y) / 14.0f)) % 2 == 0;
            return yellow ? hex(0xffd020) : hex(0x1a1a1a);
        });
    }
    stroke(c, band, hex(0xff5a3a), 2.5f);
    // Up to 370 wide, thus within x 95 to 465, which keeps clear of the triangles that reach to x
    // = 70 and from x = 490.
    const Shape word = fitText("WARNING", 70, 370, 62, {280, 70}, 5.0f);
    glow(c, word, hex(0xff3020), 8, 0.7f, false);
    Material m;
    m.fill = paints::vertical(word.bounds.y0, hex(0xffffff), word.bounds.y1, hex(0xffb0a0));
    m.outlineWidth = 3.5f;
    m.outlineColor = hex(0x5a0000);
    m.bevel = 2;
    paint(c, word, m);
    for (const float x : {44.0f, 516.0f}) {
        const Shape tri = offset(polygon({{x, 46}, {x + 24, 92}, {x - 24, 92}}), 2);
        Material t;
        t.fill = paints::solid(hex(0xffd020));
        t.outlineWidth = 2.5f;
        t.outlineColor = hex(0x3a0000);
        t.bevel = 3;
        paint(c, tri, t);
        label(c, fitText("!", 30, 10, 30, {x, 74}), hex(0x3a0000), hex(0x3a0000), 0.5f);
    }
    return c;
}

Canvas resultPanel(bool win) {
    Canvas c = panel(480, 380, win ? hex(0xd8a030) : hex(0x8a6a6a));
    if (win) {
        const Shape rays = star({240, 84}, 12, 150, 40, 0);
        // The clip rectangle repeats the outer shape of panel() for 480 by 380, which is 472 by
        // 370 at (4, 4), and insets it by 12, 3 px further than the inner plate, so no ray touches
        // the rim. The fade reaches zero at 150, the length of the rays, so their tips have no
        // hard end.
        fillShape(c, intersect(rays, offset(rect(4, 4, 472, 370, 22), -12.0f)),
                  paints::radial({240, 84}, 150, Color(1, 0.85f, 0.4f, 0.18f),
                                 Color(1, 0.85f, 0.4f, 0.0f)));
        title(c, "VICTORY", {240, 66}, 380, 66, kGold, hex(0x3a1a00));
        starIcon(c, {166, 140}, 22, true);
        starIcon(c, {240, 132}, 28, true);
        starIcon(c, {314, 140}, 22, true);
        label(c, fitText("MISSION COMPLETE", 20, 300, 20, {240, 182}, 2.0f), kGold, kInk, 2.0f);
    } else {
        title(c, "DEFEAT", {240, 66}, 360, 64, hex(0xff5a4a), hex(0x3a0606));
        // A broken wing emblem.
        const Shape left = polygon({{236, 112}, {150, 150}, {158, 162}, {228, 146}});
        const Shape right = polygon({{248, 118}, {330, 136}, {322, 150}, {252, 150}});
        Material metal;
        metal.fill = paints::vertical(110, hex(0xb8c4d0), 165, hex(0x5a6676));
        metal.outlineWidth = 2.5f;
        metal.outlineColor = kInk;
        metal.bevel = 3;
        paint(c, left, metal);
        paint(c, right, metal);
        // Sits over the 12 px gap between the wing halves and is drawn after them so that it
        // lights their broken ends.
        glow(c, circle({242, 132}, 6), hex(0xff7a2a), 6, 0.8f);
        label(c, fitText("PLANE DOWN", 20, 300, 20, {240, 184}, 2.0f), hex(0xff7a6a), kInk, 2.0f);
    }
    return c;
}

Canvas headerPlate(const std::string& text, Color tint) {
    Canvas c(380, 76);
    const Shape plate = polygon({{24, 8}, {356, 8}, {376, 38}, {356, 68}, {24, 68}, {4, 38}});
    shadow(c, plate, {0, 3}, 3, 0.4f);
    Material m;
    m.fill = paints::verticalStops(8, 68, {lighter(tint, 0.3f), tint, darker(tint, 0.4f)});
    m.outlineWidth = 2.5f;
    m.outlineColor = kInk;
    m.bevel = 5;
    m.specular = 0.4f;
    paint(c, plate, m);
    stroke(c, offset(plate, -5.0f), Color(1, 1, 1, 0.25f), 1.2f);
    label(c, fitText(text, 34, 300, 34, {190, 38}, 2.0f), tint, kInk, 2.5f);
    return c;
}

// The upgrade rows write their ability's name 30 units above the row's centre, 120 left of the
// screen's centre: on this frame that is a band from x 110 to 210 at the top edge. The rim leaves
// a gap there, ended by two gold caps, so the name reads as the row's title instead of being
// struck through by the rim.
Canvas rowFrame() {
    Canvas c(560, 80);
    const Shape body = rect(3, 3, 554, 72, 14);
    // Centred at x = 160, which is the frame's middle, 280, less 120. It covers 98 to 222, 12 px
    // more than the name on both sides, and starts above the picture so that nothing is left at
    // the top edge. It is subtracted from the lines and not from the body, so the name keeps its
    // background.
    const Shape titleGap = rect(98, -4, 124, 20, 3);
    shadow(c, body, {0, 2}, 2, 0.3f);
    // Nearly opaque: the same frame backs the notices that the menus show over their buttons.
    fillShape(c, body, paints::vertical(3, hex(0x23406a, 0.96f), 75, hex(0x10203a, 0.96f)));
    fillShape(c, subtract(outline(body, 1.0f), titleGap), kSteel.withAlpha(0.9f));
    fillShape(c, subtract(outline(offset(body, -3.0f), 0.6f), titleGap), kInk.withAlpha(0.7f));
    fillShape(c, subtract(rect(18, 6, 524, 2, 1), titleGap), Color(1, 1, 1, 0.16f));
    // The caps span 94.5 to 98.5 and 221.5 to 225.5 and so cover the cut ends of the rim at 98 and
    // 222.
    for (const float x : {96.5f, 223.5f}) {
        Material cap;
        cap.fill = paints::vertical(0.5f, lighter(kGold, 0.3f), 9.5f, darker(kGold, 0.2f));
        cap.bevel = 1;
        cap.outlineWidth = 1;
        cap.outlineColor = kInk.withAlpha(0.8f);
        paint(c, rect(x - 2, 1, 4, 9, 2), cap);
    }
    for (const float x : {12.0f, 548.0f}) {
        fillShape(c, rect(x - 2, 26, 4, 28, 2), kGold.withAlpha(0.8f));
    }
    return c;
}

// The counter frame stands on the bottom edge of the screen (or on the frame below it), and the
// game centres each balance 30 units below its icon: the digits' ink then lies between 8 and 31
// units above the frame's bottom on every screen, the icon above 32. So the rim runs along the very
// edge of the picture and a dark readout well holds the digits, with the icon in the band above.
Canvas counterFrame() {
    Canvas c(150, 76);
    const Shape body = rect(2, 1.5f, 146, 73.5f, 14);
    shadow(c, body, {0, 1}, 1.5f, 0.3f);
    fillShape(c, body, paints::vertical(1.5f, hex(0x1d3a60, 0.92f), 75, hex(0x0c1a2e, 0.92f)));
    // Readout well: darkest at its top, where the frame would cast its shadow into it.
    const Shape well = intersect(offset(body, -3.5f), rect(6, 40, 138, 60, 9));
    fillShape(c, well, paints::vertical(40, hex(0x03080f, 0.92f), 72, hex(0x0b1828, 0.88f)));
    stroke(c, well, kInk.withAlpha(0.9f), 1.2f);
    fillShape(c, rect(14, 40.8f, 122, 1.0f, 0.5f), Color(0, 0, 0, 0.35f));
    stroke(c, body, kGold.withAlpha(0.95f), 2.0f);
    stroke(c, offset(body, -2.5f), kInk.withAlpha(0.8f), 1.2f);
    fillShape(c, rect(16, 5, 118, 1.6f, 0.8f), Color(1, 1, 1, 0.18f));
    return c;
}

// The shop draws its price tag 30 units right of this picture's centre, over most of a 64-wide
// pile; a wider picture with the pile in its left part keeps the coins in view beside the tag.
Canvas goldPile() {
    Canvas c(164, 56);
    const Canvas coin = coinFrame(1).resized(24, 24);
    // Listed from the bottom row up, since later coins cover earlier ones. With the shift of 3 the
    // pile takes x 9 to 61 of the 164 px.
    const Vec2 spots[] = {{6, 30}, {20, 31}, {34, 30}, {13, 20}, {27, 19}, {20, 8}};
    for (const Vec2& s : spots) {
        c.draw(coin, s.x + 3, s.y);
    }
    return c;
}

Canvas priceTag() {
    Canvas c(96, 96);
    // A ribbon from the lower left to the upper right, to carry the tilted price.
    const Shape band = rotated(rect(4, 34, 88, 28, 6), {48, 48}, -kPi / 4);
    shadow(c, band, {0, 3}, 2.5f, 0.4f);
    Material m;
    m.fill = paints::linear({20, 76}, hex(0xfff4c0), {76, 20}, hex(0xffd24a));
    m.outlineWidth = 2;
    m.outlineColor = hex(0x6a4a00);
    m.bevel = 3;
    paint(c, band, m);
    stroke(c, offset(band, -4.0f), Color(0.55f, 0.35f, 0.0f, 0.45f), 1.0f);
    fillShape(c, circle({76, 22}, 3.5f), hex(0x6a4a00));
    return c;
}

Canvas statsPanel() {
    Canvas c = panel(460, 330, kSteel);
    // Header band for the plane's name.
    const Shape header = rect(20, 18, 420, 36, 10);
    fillShape(c, header, paints::vertical(18, hex(0x2f86e8, 0.55f), 54, hex(0x1a4a8a, 0.55f)));
    stroke(c, header, kInk, 1.5f);
    // Slots for the six figures: two columns of three.
    for (int col = 0; col < 2; ++col) {
        for (int row = 0; row < 3; ++row) {
            const float x = col == 0 ? 34.0f : 238.0f;
            // Rows are centred at y 105, 185 and 265, and 24 is half the slot height: the last row
            // starts at 241 and ends at 289.
            const float y = 105.0f + 80.0f * static_cast<float>(row) - 24;
            const Shape slot = rect(x, y, col == 0 ? 184.0f : 188.0f, 48, 12);
            fillShape(c, slot, Color(0, 0, 0, 0.28f));
            stroke(c, slot, Color(1, 1, 1, 0.1f), 1.0f);
        }
    }
    return c;
}

Canvas platform() {
    Canvas c(420, 220);
    const Vec2 m(210, 120);
    glow(c, ellipse(m, 150, 40), hex(0x3ab8ff), 20, 0.25f);
    // Rings of 190 by 58, 152 by 46 and 114 by 34 with falling opacity 0.55, 0.43 and 0.31. The
    // last is nearly as large as the disc filled after the loop, 118 by 34, and lies just within
    // its edge.
    for (int i = 0; i < 3; ++i) {
        const float k = static_cast<float>(i);
        stroke(c, ellipse(m, 190 - 38 * k, 58 - 12 * k), hex(0x7ad8ff, 0.55f - 0.12f * k), 2.0f,
               Blend::Add);
    }
    fillShape(c, ellipse(m, 118, 34),
              paints::radial(m, 118, hex(0x2a5a8a, 0.55f), hex(0x0c1a2e, 0.2f)));
    stroke(c, ellipse(m, 118, 34), hex(0x9fd8ff, 0.7f), 2.0f);
    // Light columns.
    for (const float x : {30.0f, 390.0f}) {
        fillShape(c, rect(x - 3, 30, 6, 150, 3),
                  paints::vertical(30, hex(0x7ad8ff, 0.0f), 180, hex(0x7ad8ff, 0.5f)), Blend::Add);
    }
    return c;
}

Canvas rays() {
    Canvas c(560, 560);
    const Vec2 m(280, 280);
    for (int y = 0; y < 560; ++y) {
        for (int x = 0; x < 560; ++x) {
            // Pixel centres are at half units and m is at whole ones, so q is never zero and its
            // angle is defined. Pixels at or beyond the 280 px radius stay clear.
            const Vec2 q = Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - m;
            const float d = q.length() / 280.0f;
            if (d >= 1) {
                continue;
            }
            const float a = std::atan2(q.y, q.x);
            // The cosine of 12 times the angle gives 12 rays and, 12 being whole, joins without a
            // seam where atan2 jumps from pi to -pi. The 0.25 further down keeps a faint light
            // between the rays: at half radius the blend is 0.16 on a ray and 0.05 between two.
            const float ray = 0.5f + 0.5f * std::cos(a * 12);
            const float fall = (1 - d) * (1 - d);
            const float k = fall * (0.25f + 0.55f * smoothstep(0.3f, 0.9f, ray));
            c.blend(x, y, Color(0.75f, 0.9f, 1.0f), k * 0.8f);
        }
    }
    glow(c, circle(m, 40), Color(0.8f, 0.95f, 1), 50, 0.35f);
    return c;
}

// The game writes the price (up to six digits of a 24-unit bold mono face, about 88 wide) centred
// on this button, so the arrow keeps to a small well at the left end and the middle stays plain.
// A deeper green than the other buttons keeps the white digits readable over the gloss.
Canvas upButton(bool pressed) {
    return buttonWithIcon(176, 56, hex(0x24943c), pressed, [](Canvas& c, float dy) {
        // The well covers x 9 to 37. A price 88 wide centred on x = 88 begins at x = 44, so 7 px
        // stay between them.
        const Vec2 m(23, 25 + dy);
        fillShape(c, circle(m, 14), Color(0.0f, 0.12f, 0.04f, 0.45f));
        stroke(c, circle(m, 14), Color(1, 1, 1, 0.22f), 1.0f);
        const Shape chevron = offset(
            polygon({m + Vec2(-7.5f, 5), m + Vec2(0, -7.5f), m + Vec2(7.5f, 5), m + Vec2(0, 1)}),
            1.0f);
        iconShape(c, chevron);
    });
}

// The game writes the plane's price in white, centred 30 px left of this button's centre: a dark
// slot under it keeps the digits readable on the gold face.
Canvas buyPlaneButton(bool pressed) {
    return buttonWithIcon(280, 80, kYellow, pressed, [](Canvas& c, float dy) {
        const Canvas coin = coinIcon(30);
        c.draw(coin, 20, 23 + dy);
        // The slot's middle is x = 110, 30 less than the button's 140.
        const Shape slot = rect(56, 21 + dy, 108, 36, 11);
        fillShape(c, slot,
                  paints::vertical(21 + dy, Color(0.16f, 0.08f, 0.0f, 0.78f), 57 + dy,
                                   Color(0.3f, 0.16f, 0.0f, 0.62f)));
        stroke(c, slot, Color(0.25f, 0.12f, 0.0f, 0.6f), 1.2f);
        fillShape(c, rect(62, 56.2f + dy, 96, 1.2f, 0.6f), Color(1, 1, 1, 0.35f));
        // Divider between the price and the word.
        fillShape(c, rect(176, 14 + dy, 2, 44), Color(0.3f, 0.18f, 0.0f, 0.4f));
        fillShape(c, rect(178, 14 + dy, 1.5f, 44), Color(1, 1, 1, 0.35f));
        label(c, fitText("BUY", 34, 80, 32, {226, 36 + dy}, 1.0f), kYellow, darker(kYellow, 0.8f));
    });
}

Canvas nextArrow(bool pressed) {
    Canvas c(66, 96);
    const float dy = pressed ? 1.5f : 0.0f;
    const Shape arrow =
        offset(polygon({{8, 10 + dy}, {58, 46 + dy}, {8, 82 + dy}, {22, 46 + dy}}), 2.0f);
    glow(c, arrow, kCyan, 4, pressed ? 0.2f : 0.45f, false);
    buttonBody(c, arrow, pressed ? darker(kCyan, 0.15f) : kCyan, pressed);
    return c;
}

}  // namespace

// Levels up to 5 get a green ring, 6 to 10 orange and higher ones red. As in badge(), the gradient
// ends come from the circles around y = 48: 4 to 92 for radius 44 and 14 to 82 for radius 34.
Canvas levelButton(int n) {
    Canvas c(100, 100);
    const Vec2 m(50, 48);
    const Color ring = n <= 5 ? hex(0x3ac06a) : (n <= 10 ? hex(0xff9a2a) : hex(0xe0404a));
    shadow(c, circle(m, 44), {0, 3}, 3, 0.45f);
    Material rim;
    rim.fill = paints::vertical(4, lighter(ring, 0.4f), 92, darker(ring, 0.4f));
    rim.outlineWidth = 2.5f;
    rim.outlineColor = kInk;
    rim.bevel = 6;
    rim.specular = 0.6f;
    paint(c, circle(m, 44), rim);
    fillShape(c, circle(m, 34), paints::vertical(14, kNavy, 82, kNavyDeep));
    stroke(c, circle(m, 34), kInk, 2.0f);
    stroke(c, circle(m, 31), Color(1, 1, 1, 0.12f), 1.0f);
    label(c, fitText(std::to_string(n), 40, 48, 38, m + Vec2(0, 1), 0), ring, kInk, 2.5f);
    // Drawn over the number, but the fade is clear at y = 30, where the number's box begins: it is
    // centred at y = 49 and at most 38 high.
    fillShape(c, intersect(circle(m, 40), ellipse(m + Vec2(0, -26), 34, 18)),
              paints::vertical(4, Color(1, 1, 1, 0.35f), 30, Color(1, 1, 1, 0.0f)));
    return c;
}

Canvas ui(const std::string& name) {
    // The length must exceed the 6 characters of the suffix, which also keeps size() - 6 from
    // wrapping around for short names.
    const bool pressed = name.size() > 6 && name.compare(name.size() - 6, 6, "_2.png") == 0;
    // Cuts at the first underscore or, without one, at the first dot: start_1.png and start_2.png
    // both give start and differ in pressed. Names such as button_normal.png give button, match no
    // stem and are found by full name further down. Whole stems are compared, so buy and buyplane
    // do not clash.
    const std::string stem =
        name.substr(0, name.find('_') == std::string::npos ? name.find('.') : name.find('_'));
    if (stem == "start") return textButton(300, 84, kOrange, "START", pressed);
    if (stem == "bossmode") return textButton(300, 84, kRed, "BOSS MODE", pressed);
    if (stem == "abilities") return textButton(300, 84, kBlue, "ABILITIES", pressed);
    if (stem == "reward") return textButton(250, 76, kGreen, "REWARD", pressed);
    if (stem == "continue") return textButton(220, 68, kGreen, "CONTINUE", pressed);
    if (stem == "back") return textButton(200, 68, kGray, "BACK", pressed);
    if (stem == "relive") return textButton(200, 68, kOrange, "RELIVE", pressed);
    if (stem == "buy") return textButton(120, 56, kGreen, "BUY", pressed);
    if (stem == "buyplane") return buyPlaneButton(pressed);
    if (stem == "up") return upButton(pressed);
    if (stem == "nextplane") return nextArrow(pressed);
    if (stem == "add") {
        return roundButton(56, kGreen, pressed, [](Canvas& c, Vec2 m, float) {
            iconShape(c, unite(roundBox(m, 13, 4.5f, 2), roundBox(m, 4.5f, 13, 2)));
        });
    }
    if (stem == "backicon") {
        return roundButton(76, kGray, pressed,
                           [](Canvas& c, Vec2 m, float) { iconShape(c, arrowShape(m, 19, true)); });
    }
    if (name == "pause.png") {
        return roundButton(68, kGray, false, [](Canvas& c, Vec2 m, float) {
            iconShape(c, unite(roundBox(m + Vec2(-7, 0), 4.5f, 14, 1.5f),
                               roundBox(m + Vec2(7, 0), 4.5f, 14, 1.5f)));
        });
    }
    if (name == "buwinman.png") return wingmanBadge();
    if (name == "pausebg.png") {
        Canvas c = panel(420, 340, kSteel);
        title(c, "PAUSED", {210, 50}, 300, 46, kCyan, kInk);
        return c;
    }
    if (name == "win.png") return resultPanel(true);
    if (name == "fail.png") return resultPanel(false);
    if (name == "abil.png") return panel(600, 640, kSteel, 0.88f);
    if (name == "fighterbg.png") return statsPanel();
    if (name == "planebg3.png") return platform();
    if (name == "guang.png") return rays();
    if (name == "kuang.png") return rowFrame();
    if (name == "abilitys.png") return headerPlate("ABILITIES", kBlue);
    if (name == "purchase.png") return headerPlate("COIN SHOP", kYellow);
    if (name == "coinsbg.png") return counterFrame();
    if (name == "coins.png") return counterIcon(coinIcon(40));
    if (name == "diamond.png") return counterIcon(crystalFrame(1).resized(37, 40));
    if (name == "gold.png") return goldPile();
    if (name == "mark.png") return priceTag();
    if (name == "tile.png") return logo();
    if (name == "greennum.png") return greenDigits();
    if (name == "button_normal.png") return dot(false);
    if (name == "button_selected.png") return dot(true);
    if (name == "warning.png") return warningBanner();
    // The pair must agree in size and cell count for the lit cells to fall on the faint ones.
    if (name == "ge1.png") return barTrack(200, 24, false, Color(), Color(), 10);
    if (name == "ge2.png") return barTrack(200, 24, true, hex(0x2ad0ff), hex(0x6aff4a), 10);
    // Fits the 286 by 18 slot drawn for myhpbg.png with 3 px to spare at the ends and 2 above and
    // below; the boss bar has half a pixel in its 197 by 13 slot.
    if (name == "blood.png") return fillBar(280, 14, hex(0x2ad04a), hex(0xb8ff4a));
    if (name == "bossblood.png") return fillBar(196, 12, hex(0xd01a1a), hex(0xff8a2a));
    if (name == "myhpbg.png") {
        Canvas c(320, 52);
        const Shape plate = rect(3, 3, 314, 44, 14);
        shadow(c, plate, {0, 2}, 2, 0.4f);
        Material m;
        m.fill = paints::vertical(3, lighter(kSteel, 0.15f), 47, darker(kSteel, 0.5f));
        m.outlineWidth = 2;
        m.outlineColor = kInk;
        m.bevel = 4;
        m.specular = 0.5f;
        paint(c, plate, m);
        // The slot under the bar sits 8 px below the plate's centre.
        fillShape(c, rect(18, 25, 286, 18, 7), hex(0x0a1220));
        stroke(c, rect(18, 25, 286, 18, 7), kInk, 1.5f);
        label(c, fitText("HP", 13, 30, 12, {30, 14}), kGreen, kInk, 1.5f);
        for (const float x : {60.0f, 290.0f}) {
            fillShape(c, rect(x, 12, 20, 4, 2), Color(0, 0, 0, 0.3f));
        }
        return c;
    }
    if (name == "bosshpbg.png") {
        Canvas c(204, 20);
        const Shape plate = rect(0.5f, 0.5f, 203, 19, 8);
        Material m;
        m.fill = paints::vertical(0, hex(0x5a5a66), 20, hex(0x1a1a22));
        m.outlineWidth = 0;
        m.bevel = 2.5f;
        paint(c, plate, m);
        fillShape(c, rect(3.5f, 3.5f, 197, 13, 5), hex(0x140606));
        return c;
    }
    // True for names that start with head; the next character is taken as a digit, so head3.png
    // gives 3. Anything other than 0 to 4 ends in the default case.
    if (name.rfind("head", 0) == 0) {
        const int k = name[4] - '0';
        switch (k) {
            case 0:
                return badge(kRed, [](Canvas& c, Vec2 m) {
                    iconShape(c, heartShape(m + Vec2(0, -1), 12), kRed);
                });
            case 1:
                return badge(kOrange, [](Canvas& c, Vec2 m) {
                    // Cross-hairs: attack power.
                    Shape sight = outline(circle(m, 10), 2.2f);
                    // Four bars at right angles, from 5 to 15 px off the centre, cross the ring of
                    // radius 10. Their round ends start 3 px out and so stay clear of the centre
                    // dot of radius 2.5.
                    for (int i = 0; i < 4; ++i) {
                        const Vec2 dir = rotate({1, 0}, static_cast<float>(i) * kPi / 2);
                        sight = unite(sight, capsule(m + dir * 5.0f, m + dir * 15.0f, 2.0f));
                    }
                    iconShape(c, unite(sight, circle(m, 2.5f)), kOrange);
                });
            case 2:
                return badge(kBlue,
                             [](Canvas& c, Vec2 m) { iconShape(c, shieldShape(m, 14), kBlue); });
            case 3:
                return badge(kCyan, [](Canvas& c, Vec2 m) {
                    const Canvas w = wingman().resized(34, 35);
                    c.draw(w, m.x - 17, m.y - 18);
                });
            case 4:
                return badge(hex(0xa04aff), [](Canvas& c, Vec2 m) {
                    const Canvas missile = bullet(13).resized(14, 38);
                    c.draw(missile, m.x - 7, m.y - 20);
                });
            default:
                return badge(kYellow,
                             [](Canvas& c, Vec2 m) { iconShape(c, boltShape(m, 15), kYellow); });
        }
    }
    // An empty picture makes the pack writer report the name instead of shipping a blank.
    return Canvas();
}

}  // namespace assetgen::art
