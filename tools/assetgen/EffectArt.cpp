/*
 * Draws the shots, explosion, shield, muzzle flash and level marker as sprites on fresh
 * transparent canvases. Each picture is built from back to front: a wide glow, then rims or body,
 * then bright cores and highlights, so the order of the drawing calls matters. `bullet` and
 * `bossBullet` turn a number into a size, colour and style for the shared bolt, orb and dart
 * helpers. The animated sprites take a frame number counted from 1 and derive everything from it;
 * nothing carries over between frames, and randomness comes from generators seeded afresh with
 * fixed names.
 */
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Paint.h"

namespace assetgen::art {

namespace {

using namespace shapes;

// A player's shot: an upward energy bolt, pointed at the top, with a white-hot core.
Canvas bolt(int w, int h, Color colour, float coreWidth) {
    Canvas c(w, h);
    const float cx = static_cast<float>(w) / 2;
    const float fh = static_cast<float>(h);
    // Keeps the tail clear of the bottom edge so the glow has room: a 22 pixel wide bolt leaves
    // 6.16 pixels for a glow sized at 3.52.
    const float margin = static_cast<float>(w) * 0.28f;
    // The ellipse gives the tapered head, reaching from 6% to 78% of the height, and the thinner
    // capsule extends it into a tail. The smooth union hides the joint between them.
    const Shape body =
        smoothUnite(ellipse({cx, fh * 0.42f}, coreWidth, fh * 0.36f),
                    capsule({cx, fh * 0.3f}, {cx, fh - margin}, coreWidth * 0.55f), 2);
    glow(c, body, colour, static_cast<float>(w) * 0.16f, 0.85f);
    fillShape(c, body, lighter(colour, 0.2f));
    // A negative offset shrinks the shape, leaving a coloured border of 0.45 core widths around
    // the white centre.
    fillShape(c, offset(body, -coreWidth * 0.45f), Color(1, 1, 1, 0.95f));
    return c;
}

// An enemy's shot: a round orb with a dark rim so it stands out on light and dark ground.
Canvas orb(int size, Color colour, int style) {
    Canvas c(size, size);
    const float r = static_cast<float>(size) / 2;
    const Vec2 m(r, r);
    // The ball takes only 56% of the half-size; the rest is room for the glow, the rims and the
    // star or ring of the heavier styles.
    const float core = r * 0.56f;
    glow(c, circle(m, core), colour, r * 0.2f, 0.8f);
    // These discs are stacked from large to small, so each shows only as a ring 1.3 pixels wide:
    // pale outside, dark inside, then the ball itself. Drawing them in another order would hide
    // the rims.
    fillShape(c, circle(m, core + 2.6f), Color(1, 0.92f, 0.9f, 0.85f));
    fillShape(c, circle(m, core + 1.3f), darker(colour, 0.65f));
    Material ball;
    // The gradient's centre is shifted up and to the left, as y grows downwards, so the ball looks
    // lit from that side.
    ball.fill = paints::radial(m + Vec2(-core * 0.3f, -core * 0.3f), core * 1.3f,
                               lighter(colour, 0.75f), colour);
    ball.bevel = core;
    ball.relief = 0.5f;
    ball.ambient = 0.9f;
    ball.specular = 0.6f;
    paint(c, circle(m, core), ball);
    if (style == 1) {
        // A spiked star marks the heavier shots.
        fillShape(c, star(m, 4, core * 1.55f, core * 0.5f, -kPi / 2),
                  lighter(colour, 0.3f).withAlpha(0.8f), Blend::Add);
    } else if (style == 2) {
        stroke(c, circle(m, core * 1.35f), lighter(colour, 0.4f).withAlpha(0.8f), 1.5f, Blend::Add);
    }
    // Drawn after the star or ring so that the white centre stays on top in each style.
    fillShape(c, circle(m, core * 0.42f), Color(1, 1, 1, 0.95f));
    return c;
}

// A heavy enemy dart drawn pointing down (the flight direction of enemy fire).
Canvas dart(int w, int h, Color colour) {
    Canvas c(w, h);
    const float cx = static_cast<float>(w) / 2;
    const float fh = static_cast<float>(h);
    // The widest points sit at 45% of the height, which makes the lower, leading point the longer
    // one. The few pixels kept free at both ends leave space for the rim.
    const Shape body = polygon({{cx, fh - 3},
                                {cx + static_cast<float>(w) * 0.3f, fh * 0.45f},
                                {cx, 4},
                                {cx - static_cast<float>(w) * 0.3f, fh * 0.45f}});
    glow(c, body, colour, static_cast<float>(w) * 0.15f, 0.8f);
    fillShape(c, offset(body, 1.5f), darker(colour, 0.65f));
    fillShape(c, body, colour);
    fillShape(c, offset(body, -static_cast<float>(w) * 0.12f), Color(1, 1, 1, 0.92f));
    return c;
}

Canvas missile() {
    Canvas c(16, 44);
    const float cx = 8;
    // The exhaust is drawn first, so the hull, which ends at y = 33, covers the top of the flame
    // and glow.
    glow(c, capsule({cx, 34}, {cx, 42}, 2.5f), Color(1, 0.6f, 0.2f), 3, 0.9f);
    fillShape(c, capsule({cx, 34}, {cx, 39}, 1.6f), Color(1, 1, 0.85f), Blend::Add);
    Material fin;
    fin.fill = paints::solid(hex(0xd03030));
    fin.bevel = 2;
    fin.outlineWidth = 1;
    // The fins begin 2 pixels from the centre line, inside the hull's half-width of 3, so painting
    // the hull afterwards hides their roots.
    paint(c, mirrored({{cx + 2, 22}, {cx + 7, 31}, {cx + 7, 35}, {cx + 2, 33}}, cx), fin);
    Material body;
    // The fill is chosen by position: above y = 9 the hull is red, which colours just the nose
    // cone.
    body.fill = [](Vec2 p) { return p.y < 9 ? hex(0xd03030) : hex(0xeef0f4); };
    body.bevel = 3;
    body.outlineWidth = 1;
    body.specular = 0.6f;
    paint(c, unite(ellipse({cx, 10}, 3, 8), rect(cx - 3, 10, 6, 23, 1)), body);
    return c;
}

}  // namespace

// Numbers 1 to 12 are player bolts, 13 is the missile, 14 to 24 are light enemy orbs and higher
// ones are heavy enemy shots. The type must be at least 1, since the heavy branch takes whatever
// is left and derives its table index from it.
Canvas bullet(int type) {
    // Player shots: upward bolts in cool and golden colours.
    static const Color kPlayer[6] = {hex(0xffd23a), hex(0x3ae0ff), hex(0x6aff4a),
                                     hex(0x5a8aff), hex(0xffa040), hex(0x9af8ff)};
    // Enemy shots: round orbs and darts in hot reds, magentas and violets.
    static const Color kEnemy[6] = {hex(0xff3a3a), hex(0xff3ac8), hex(0xff7a1a),
                                    hex(0xb04aff), hex(0xff4a8a), hex(0xff5a2a)};
    if (type >= 1 && type <= 12) {
        // Consecutive types share a tier and its colour: the odd one is the large bolt, the even
        // one a slim version. Type 5 is tier 2 and gives a 24 by 34 bolt with core width 4.0; type
        // 6 gives 14 by 24 with 2.5.
        const int tier = (type - 1) / 2;
        const Color colour = kPlayer[tier];
        if (type % 2 == 1) {
            const int w = 14 + tier;
            const int h = 30 + 2 * tier;
            return bolt(w + 8, h, colour, 3.2f + 0.4f * static_cast<float>(tier));
        }
        return bolt(14, 22 + tier, lighter(colour, 0.1f), 2.2f + 0.15f * static_cast<float>(tier));
    }
    if (type == 13) {
        return missile();
    }
    if (type >= 14 && type <= 24) {
        const int i = type - 14;
        // The colours repeat after six orbs, so the second round gets a ring to tell it apart.
        // Type 20 has the colour of type 14 but style 2.
        return orb(24 + (i % 3) * 2, kEnemy[i % 6], i / 6 == 1 ? 2 : 0);
    }
    // Heavy enemy shots, 25 to 30.
    const int i = type - 25;
    // Darts and starred orbs alternate while growing: type 25 is an 18 by 34 dart, type 26 a 31
    // pixel orb. The orbs' colour index is shifted by 2, so type 26 uses entry 3.
    if (i % 2 == 0) {
        return dart(18 + i, 34 + i, kEnemy[i % 6]);
    }
    return orb(30 + i, kEnemy[(i + 2) % 6], 1);
}

// Shapes cycle in threes: n = 1 is an orb with a star, 2 an orb with a ring, 3 a dart of 25 by 41.
// Counting starts at 1, as the colour index is n - 1, and colours wrap after 11.
Canvas bossBullet(int n) {
    static const Color kBoss[11] = {hex(0xff3a3a), hex(0xff3ac8), hex(0xff8a1a), hex(0xc04aff),
                                    hex(0xff4a6a), hex(0xff2a2a), hex(0xe02aff), hex(0xff6a1a),
                                    hex(0xff2a8a), hex(0xff3a3a), hex(0xd040ff)};
    const Color colour = kBoss[(n - 1) % 11];
    if (n % 3 == 0) {
        return dart(22 + n, 38 + n, colour);
    }
    return orb(30 + n, colour, n % 3 == 1 ? 1 : 2);
}

Canvas explosionFrame(int frame) {
    const int size = 160;
    Canvas c(size, size);
    // Frames 1 to 34 map to 0 to 1. Later frames would make the base of the power below negative,
    // which has no real result.
    const float t = static_cast<float>(frame - 1) / 33.0f;
    const Vec2 m(80, 80);
    const float R = 62;
    const PeriodicNoise noise(hashName("explosion"), 8, 8);
    // The fire grows quickly and slows, then cools and fades into smoke.
    const float grow = 1 - std::pow(1 - t, 2.6f);
    // Starts at 18% of full size, about 11 pixels, and ends at 62, leaving a margin in the 80
    // pixel half-width for the shock ring and sparks.
    const float radius = R * (0.18f + 0.82f * grow);
    const float fade = t < 0.55f ? 1.0f : 1.0f - smoothstep(0.55f, 1.0f, t);
    const float heat = 1 - smoothstep(0.0f, 0.75f, t);

    // The fireball is a cluster of puffs that drift outwards; the smoke they leave rises a little.
    Rng puffs(hashName("puffs"));
    struct Puff {
        Vec2 dir;
        float dist;
        float size;
    };
    std::vector<Puff> cluster;
    // The same seed gives the same nine puffs in each frame, so they appear to move rather than
    // flicker. The first sits in the middle and is the largest, which keeps the cluster from
    // having a hole.
    for (int i = 0; i < 9; ++i) {
        const float a = puffs.range(0, 2 * kPi);
        cluster.push_back({{std::cos(a), std::sin(a)},
                           i == 0 ? 0.0f : puffs.range(0.25f, 0.55f),
                           i == 0 ? 0.72f : puffs.range(0.42f, 0.58f)});
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const Vec2 rise(0, -10.0f * t);
            // Density is 1 at a puff's centre, 0 at its edge and negative outside. Taking the
            // maximum over the puffs merges them into one outline; the starting value only has to
            // lose to any puff nearby.
            float density = -10;
            for (const Puff& pf : cluster) {
                const Vec2 centre = m + rise + pf.dir * (pf.dist * radius);
                const float r = pf.size * radius;
                density = std::max(density, 1 - (p - centre).length() / r);
            }
            const float n = noise.fbm(p.x / 22 + t * 1.5f, p.y / 22 - t * 2.5f, 4);
            // Noise moves the edge in or out to make it ragged: n = 0.7 adds 0.09, so a point at
            // -0.05, just outside a puff, ends up inside the fire.
            density += (n - 0.5f) * 0.45f;
            if (density <= 0) {
                continue;
            }
            // Scaling by the radius turns relative density back into roughly pixels, so the edge
            // stays equally sharp as the fire grows. At radius 62 coverage is full from density
            // 0.032, which is 1 pixel inside a puff of radius 31.
            const float cov = saturate(density * radius * 0.5f);
            const float d = (p - m).length();
            const float inner = saturate(1 - d / (radius * 1.1f));
            const float temp =
                saturate(heat * (0.3f + 0.95f * inner) + 0.3f * (n - 0.5f) + 0.15f * density);
            Color fire;
            // Neighbouring bands share the colour at their common limit, so the ramp from smoke to
            // white heat has no visible steps. A temperature of 0.6 lies halfway between orange
            // and yellow.
            if (temp > 0.75f) {
                fire = mix(hex(0xffd060), Color(1, 1, 0.9f), (temp - 0.75f) / 0.25f);
            } else if (temp > 0.45f) {
                fire = mix(hex(0xff7a1a), hex(0xffd060), (temp - 0.45f) / 0.3f);
            } else if (temp > 0.2f) {
                fire = mix(hex(0x9a3216), hex(0xff7a1a), (temp - 0.2f) / 0.25f);
            } else {
                fire = mix(hex(0x4a423e), hex(0x9a3216), temp / 0.2f);
            }
            // Smoke is lighter in weight than flame: more transparent towards its edges.
            const float smoke = 1 - saturate(temp * 3);
            // Smoke starts to count below a temperature of one third. At 0.1 it is 0.7, which
            // lowers the base opacity from 0.95 to 0.67; low density near the edge thins it
            // further.
            const float alpha = fade * (0.95f - 0.4f * smoke) * saturate(0.55f + density);
            c.blend(x, y, fire.withAlpha(alpha), cov);
        }
    }
    // Bright additive core during the first flash.
    if (t < 0.35f) {
        const float k = 1 - t / 0.35f;
        glow(c, circle(m, radius * 0.35f), Color(1, 0.9f, 0.6f), radius * 0.3f, k * 0.9f);
    }
    // Shock ring.
    if (t > 0.03f && t < 0.5f) {
        const float rt = (t - 0.03f) / 0.47f;
        const float rr = R * (0.4f + 0.85f * rt);
        // The radius would reach 77.5 at the end, so it is capped at 76 to keep the stroke on the
        // canvas. Width and opacity shrink together as the ring spreads.
        stroke(c, circle(m, std::min(rr, 76.0f)), Color(1, 0.85f, 0.6f, 0.55f * (1 - rt)),
               3.0f * (1 - rt) + 1, Blend::Add);
    }
    // Sparks flying outwards.
    Rng rng(hashName("sparks"));
    for (int i = 0; i < 16; ++i) {
        // All three values are drawn before the lifetime test. A spark that has burnt out still
        // uses up its numbers, so the remaining ones keep their direction and speed from frame to
        // frame.
        const float a = rng.range(0, 2 * kPi);
        const float speed = rng.range(0.55f, 1.0f);
        const float life = rng.range(0.45f, 0.8f);
        if (t > life) {
            continue;
        }
        // The square root makes sparks shoot out and then slow down: half of the travel is done
        // after a quarter of the lifetime.
        const float dist = R * 1.15f * speed * std::sqrt(t / life) + 6;
        const Vec2 dir(std::cos(a), std::sin(a));
        const Vec2 head = m + dir * std::min(dist, 74.0f);
        // The streak trails 9 pixels behind its head, but the tail stops at the centre while the
        // spark is still close to it.
        const Vec2 tail = m + dir * std::max(0.0f, std::min(dist, 74.0f) - 9);
        const float k = 1 - t / life;
        fillShape(c, capsule(tail, head, 1.3f), Color(1, 0.85f, 0.4f, k), Blend::Add);
    }
    return c;
}

Canvas shieldFrame(int frame) {
    const int size = 64;
    Canvas c(size, size);
    const Vec2 m(32, 32);
    const float R = 28;
    // Ten frames make one cycle, and the motions below are chosen to end where they began.
    const float phase = static_cast<float>(frame - 1) / 10.0f;
    const float pulse = 0.5f + 0.5f * std::cos(phase * 2 * kPi);
    // A thin translucent bubble: the plane must stay visible under three times this size.
    fillShape(c, circle(m, R),
              paints::radial(m, R, Color(0.3f, 0.8f, 1, 0.04f),
                             Color(0.3f, 0.85f, 1, 0.32f + 0.1f * pulse)));
    // Faint hexagon cells.
    for (int i = 0; i < 6; ++i) {
        // The ring of cells turns by only one sixth per cycle. As the six cells are alike, each
        // arrives where its neighbour started and the loop shows no jump.
        const float a = static_cast<float>(i) * kPi / 3 + phase * kPi / 3;
        const Vec2 at = m + Vec2(std::cos(a), std::sin(a)) * (R * 0.62f);
        // With equal inner and outer radii, a three-pointed star has six corners at the same
        // distance, which is a hexagon.
        stroke(c, star(at, 3, 6.5f, 6.5f, 0), Color(0.6f, 0.95f, 1, 0.16f + 0.1f * pulse), 0.8f,
               Blend::Add);
    }
    stroke(c, circle(m, R - 0.8f), Color(0.55f, 0.95f, 1, 0.85f), 1.6f, Blend::Add);
    // A highlight sweeping round the rim.
    const float a0 = phase * 2 * kPi - kPi;
    fillShape(c, arc(m, R - 3.5f, R - 0.5f, a0, a0 + 1.3f), Color(1, 1, 1, 0.75f), Blend::Add);
    // A shorter, dimmer arc half a turn away balances the main highlight.
    fillShape(c, arc(m, R - 3.0f, R - 1.0f, a0 + kPi, a0 + kPi + 0.6f), Color(0.7f, 1, 1, 0.5f),
              Blend::Add);
    return c;
}

Canvas shootFrame(int frame) {
    const int w = 40;
    const int h = 60;
    Canvas c(w, h);
    const float cx = 20;
    // The flash sits with its centre on the nose; only its upper half shows in front.
    static const float kLength[4] = {22, 28, 18, 26};
    static const float kWidth[4] = {6, 7.5f, 5, 7};
    // The frame indexes these tables directly, so it must be 1 to 4. The lengths go up and down
    // rather than growing, which makes the flash flicker.
    const float len = kLength[frame - 1];
    const float wid = kWidth[frame - 1];
    const Shape cone = polygon({{cx, 30 - len}, {cx + wid, 30}, {cx, 34}, {cx - wid, 30}});
    glow(c, cone, Color(1, 0.8f, 0.3f), 4, 0.8f);
    fillShape(c, offset(cone, -1.5f), Color(1, 1, 0.85f, 0.95f), Blend::Add);
    // One flare is described and then mirrored about the centre line. Its tip depends on the
    // cone's length and width, so the flares flicker along with it.
    const Shape side = withMirror(
        polygon({{cx + 3, 30}, {cx + wid + 7, 30 - len * 0.45f}, {cx + wid * 0.6f, 31}}), cx);
    fillShape(c, side, Color(1, 0.7f, 0.25f, 0.8f), Blend::Add);
    glow(c, circle({cx, 30}, 4), Color(1, 0.9f, 0.6f), 3, 0.9f);
    return c;
}

Canvas attackFrame(int frame) {
    const int size = 150;
    Canvas c(size, size);
    const Vec2 m(75, 75);
    // Seven steps complete a cycle, so frame 8 returns to the look of frame 1.
    const float t = static_cast<float>(frame - 1) / 7.0f;
    const float pulse = 0.5f + 0.5f * std::sin(t * 2 * kPi);
    const Color gold = hex(0xffb52a);
    // A glowing ring around the level button and four chevrons closing in on it.
    glow(c, outline(circle(m, 56 + 4 * pulse), 2), gold, 5, 0.55f + 0.25f * pulse, true);
    stroke(c, circle(m, 56 + 4 * pulse), lighter(gold, 0.4f), 3);
    // The chevrons move inwards as the ring swells: at full pulse the tips are at 48 and the ring
    // at 60, at no pulse both are at 56.
    const float r = 70 - 8 * pulse;
    for (int i = 0; i < 4; ++i) {
        // A quarter turn per cycle equals the spacing of the four chevrons, so the rotation
        // repeats without a jump.
        const float a = static_cast<float>(i) * kPi / 2 + t * kPi / 2 + kPi / 4;
        const Vec2 dir(std::cos(a), std::sin(a));
        const Vec2 tip = m + dir * (r - 14);
        const Vec2 side(-dir.y, dir.x);
        const Shape chevron =
            polygon({tip, tip + dir * 12 + side * 10, tip + dir * 8, tip + dir * 12 - side * 10});
        Material mat;
        mat.fill = paints::solid(lighter(gold, 0.2f));
        mat.outlineWidth = 1.5f;
        mat.outlineColor = darker(gold, 0.7f);
        mat.bevel = 2;
        paint(c, chevron, mat);
    }
    return c;
}

}  // namespace assetgen::art
