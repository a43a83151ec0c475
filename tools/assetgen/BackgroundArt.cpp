/*
 * Paints the large backdrops: two 640 x 1920 battle grounds, the level map of the same size and
 * several 640 x 960 screens. The ground pictures sample wrapped noise grids from noiseGrid pixel
 * by pixel, derive colour from height and shade it with hillshade; the battle grounds then pass
 * through subdue and get cloudLayer on top. Other detail is drawn as shapes from back to front, so
 * the order of the calls decides what covers what. Seeds come from hashed names, and changing such
 * a string or the order of random draws changes the picture.
 */
#include <algorithm>
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Paint.h"
#include "Text.h"

namespace assetgen::art {

namespace {

using namespace shapes;

constexpr int kW = 640;
constexpr int kTall = 1920;

// Row-major field of w * h values. at() wraps both coordinates, so neighbours across an edge can
// be read freely; the second modulo is needed because % keeps the sign: with w = 640, x = -1 gives
// 639.
struct Grid {
    int w;
    int h;
    std::vector<float> v;
    [[nodiscard]] float at(int x, int y) const {
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
        return v[static_cast<std::size_t>(y) * w + x];
    }
};

// A field of fractal noise that repeats across the picture's width and height. Smooth fields
// are computed on a grid `step` times coarser and interpolated, which looks the same for a
// fraction of the time.
Grid noiseGrid(std::uint64_t seed, int w, int h, float cell, int octaves, float gain = 0.5f,
               int step = 1) {
    // Whole numbers of noise cells, because only then does the last column meet the first. A cell
    // of 213.33 gives 3 by 9 cells, while a cell of 24 gives 26 across, each slightly wider than
    // asked.
    const int px = static_cast<int>(static_cast<float>(w) / cell);
    const int py = static_cast<int>(static_cast<float>(h) / cell);
    const PeriodicNoise noise(seed, px, py);
    // step has to divide w and h, or the coarse grid would not cover the picture evenly: 640 / 4 =
    // 160 columns.
    const int cw = w / step;
    const int ch = h / step;
    Grid coarse{cw, ch, std::vector<float>(static_cast<std::size_t>(cw) * ch)};
    const float su = static_cast<float>(px) / static_cast<float>(cw);
    const float sv = static_cast<float>(py) / static_cast<float>(ch);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            coarse.v[static_cast<std::size_t>(y) * cw + x] =
                noise.fbm(static_cast<float>(x) * su, static_cast<float>(y) * sv, octaves, gain);
        }
    }
    if (step == 1) {
        return coarse;
    }
    Grid g{w, h, std::vector<float>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y) {
        const int y0 = y / step;
        const float ty = static_cast<float>(y % step) / static_cast<float>(step);
        for (int x = 0; x < w; ++x) {
            const int x0 = x / step;
            const float tx = static_cast<float>(x % step) / static_cast<float>(step);
            // Bilinear blend of the four coarse neighbours; with step 2, x = 5 lies halfway
            // between columns 2 and 3. At the right and bottom edges the + 1 wraps to 0, which
            // keeps the enlarged field seamless.
            const float top = lerp(coarse.at(x0, y0), coarse.at(x0 + 1, y0), tx);
            const float bottom = lerp(coarse.at(x0, y0 + 1), coarse.at(x0 + 1, y0 + 1), tx);
            g.v[static_cast<std::size_t>(y) * w + x] = lerp(top, bottom, ty);
        }
    }
    return g;
}

// Returns the value below which about the share q of the field lies. The work happens on a copy
// since nth_element reorders its input; g must not be empty and q must lie in 0..1.
float quantile(const Grid& g, float q) {
    std::vector<float> s = g.v;
    const auto k = static_cast<std::ptrdiff_t>(q * static_cast<float>(s.size() - 1));
    std::nth_element(s.begin(), s.begin() + k, s.end());
    return s[static_cast<std::size_t>(k)];
}

// Light from the upper left on a height field; 1 is flat.
float hillshade(const Grid& g, int x, int y, float strength) {
    // Central differences across two cells, wrapped at the edges. A rise to the right or downward
    // lowers the result: strength 18 with dx = 0.01 and dy = 0 gives 0.874. Nothing is clamped
    // here, so a fall can exceed 1.
    const float dx = g.at(x + 1, y) - g.at(x - 1, y);
    const float dy = g.at(x, y + 1) - g.at(x, y - 1);
    return 1.0f - strength * (dx * 0.7f + dy * 0.9f);
}

// Contrast and brightness pulled down so that sprites and bullets stand out on the ground.
Color subdue(Color c, float amount) {
    // The weights add up to 1, so grey input stays grey at its own brightness before the dimming.
    // An amount of 1 moves 18% towards grey and keeps 78% of the brightness; 1.25 gives 22.5% and
    // 72.5%.
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const Color grey(l, l, l, c.a);
    return mix(c, grey, 0.18f * amount).scaled(1 - 0.22f * amount);
}

// Two full passes: the shadows go down first, so none can fall onto a cloud drawn earlier. Noise
// below threshold is clear sky and cover is complete at threshold + 0.16, where alpha caps the
// opacity.
void cloudLayer(Canvas& c, const Grid& clouds, float threshold, float alpha) {
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            // Reading 40 left and 60 up moves the shadow 40 px right and 60 px down from its
            // cloud; the wrap in at() keeps it whole across the edges.
            const float shade = smoothstep(threshold, threshold + 0.16f, clouds.at(x - 40, y - 60));
            if (shade > 0) {
                c.blend(x, y, Color(0.02f, 0.05f, 0.1f), shade * 0.3f);
            }
        }
    }
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const float v = clouds.at(x, y);
            const float k = smoothstep(threshold, threshold + 0.16f, v);
            if (k > 0) {
                const float lightness = 0.82f + 0.18f * smoothstep(threshold, threshold + 0.3f, v);
                c.blend(x, y, Color(lightness, lightness, std::min(1.0f, lightness + 0.04f)),
                        k * alpha);
            }
        }
    }
}

Canvas seaAndIslands() {
    Canvas c(kW, kTall);
    const Grid height = noiseGrid(hashName("bg1.height"), kW, kTall, 213.33f, 6, 0.52f, 2);
    const Grid waves = noiseGrid(hashName("bg1.waves"), kW, kTall, 40, 3, 0.5f, 2);
    const Grid detail = noiseGrid(hashName("bg1.detail"), kW, kTall, 24, 3);
    // Taking the sea level from the distribution fixes the share of water at about 76%, whatever
    // heights the seed produces.
    const float shore = quantile(height, 0.76f);
    for (int y = 0; y < kTall; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float h = height.at(x, y);
            const float d = detail.at(x, y);
            Color col;
            if (h < shore) {
                // 0 at the shore, 1 from 0.16 below it. The darkest blue only starts to mix in
                // beyond depth 0.25, since 0.25 * 1.6 - 0.4 = 0, and is complete at 0.875.
                const float depth = saturate((shore - h) / 0.16f);
                col = mix(hex(0x3ab8b0),
                          mix(hex(0x146a96), hex(0x0a2c52), saturate(depth * 1.6f - 0.4f)),
                          smoothstep(0.0f, 0.35f, depth));
                // Soft patches where the wind ruffles the water.
                col = lighter(col, 0.06f * smoothstep(0.55f, 0.8f, waves.at(x, y)) * depth);
                // Surf ring just off the beach.
                const float surf = 1 - smoothstep(0.0f, 0.012f, shore - h);
                col = mix(col, Color(0.85f, 0.95f, 0.95f), surf * (0.5f + 0.4f * d));
            } else {
                const float up = h - shore;
                if (up < 0.012f) {
                    col = mix(hex(0xe8d8a0), hex(0xc8b070), d);
                } else {
                    const float k = saturate((up - 0.012f) / 0.2f);
                    col = mix(mix(hex(0x4a8a3a), hex(0x2a6030), d),
                              mix(hex(0x5a6a3a), hex(0x8a8270), d), smoothstep(0.55f, 1.0f, k));
                    col = col.scaled(hillshade(height, x, y, 18.0f));
                    // Darker tree clumps.
                    col = col.scaled(1 - 0.25f * smoothstep(0.55f, 0.75f, d) * (1 - k));
                }
            }
            c.at(x, y) = subdue(col, 1);
        }
    }
    const Grid clouds = noiseGrid(hashName("bg1.clouds"), kW, kTall, 320, 5, 0.55f, 4);
    cloudLayer(c, clouds, 0.64f, 0.45f);
    return c;
}

Canvas canyon() {
    Canvas c(kW, kTall);
    const Grid height = noiseGrid(hashName("bg2.height"), kW, kTall, 160, 6, 0.5f, 2);
    const Grid detail = noiseGrid(hashName("bg2.detail"), kW, kTall, 20, 3);
    // Terraces turn the rolling noise into stepped mesas; the colour follows the rock strata.
    Grid mesa = height;
    // Splits the height into sixths: the lower 55% of each stays flat, the rest climbs to the next
    // step. 0.25 becomes 0.167 (s = 1.5, f = 0.5), and 0.3 becomes about 0.264 on the slope.
    for (float& v : mesa.v) {
        const float s = v * 6;
        const float f = s - std::floor(s);
        v = (std::floor(s) + smoothstep(0.55f, 1.0f, f)) / 6;
    }
    static const Color kStrata[] = {hex(0x7a4426), hex(0x9a5a32), hex(0xb8804a), hex(0xa8703e),
                                    hex(0xc89a5e), hex(0xd8b478), hex(0xe0c48a)};
    for (int y = 0; y < kTall; ++y) {
        // One turn over the picture's height. The river's sines use whole multiples of t, so its
        // bed meets itself at top and bottom; a fractional factor would leave a jump there. The
        // centre stays between x = 115 and 525, clear of the sides.
        const float t = static_cast<float>(y) / kTall * 2 * kPi;
        const float riverX = 320 + 150 * std::sin(t * 2) + 55 * std::sin(t * 5 + 1.3f);
        const float riverW = 22 + 7 * std::sin(t * 3 + 0.4f);
        for (int x = 0; x < kW; ++x) {
            const float h = mesa.at(x, y);
            const float d = detail.at(x, y);
            const float level = saturate(h) * 6;
            // Seven colours make six bands. The cap at 5 keeps band + 1 inside the array when
            // level is exactly 6, and the fraction of 1 then selects the last colour.
            const int band = std::min(5, static_cast<int>(level));
            Color col = mix(kStrata[band], kStrata[band + 1], level - static_cast<float>(band));
            col = mix(col, darker(col, 0.3f), smoothstep(0.45f, 0.8f, d) * 0.6f);
            col = col.scaled(clampf(hillshade(mesa, x, y, 7.0f), 0.7f, 1.2f));
            const float dist = std::abs(static_cast<float>(x) - riverX);
            if (dist < riverW + 18) {
                const float bank = 1 - smoothstep(riverW, riverW + 18, dist);
                col = mix(col, mix(hex(0x4a7a2a), hex(0x2a5a20), d), bank * 0.85f);
            }
            if (dist < riverW) {
                const float k = smoothstep(riverW, riverW - 4, dist);
                col = mix(col, mix(hex(0x2a8a9a), hex(0x14506a), saturate(1 - dist / riverW)), k);
                // Doubling y squeezes the noise to half its height for flat glints. Rows beyond
                // 1919 wrap, so y = 1000 reads row 80.
                col = lighter(col, 0.1f * smoothstep(0.7f, 0.9f, detail.at(x, y * 2)));
            }
            c.at(x, y) = subdue(col, 1.25f);
        }
    }
    const Grid clouds = noiseGrid(hashName("bg2.clouds"), kW, kTall, 320, 5, 0.55f, 4);
    cloudLayer(c, clouds, 0.7f, 0.35f);
    return c;
}

// Catmull-Rom point between p1 and p2.
Vec2 spline(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

}  // namespace

// Any n other than 1 yields the canyon.
Canvas battleBackground(int n) { return n == 1 ? seaAndIslands() : canyon(); }

// Terrain is finished first, then trees and peaks, then the road, its pads and the compass, each
// covering what lies below. The path is computed before the decoration because nearPath needs it.
Canvas levelMap() {
    Canvas c(kW, kTall);
    const Grid height = noiseGrid(hashName("map.height"), kW, kTall, 160, 6, 0.5f, 2);
    const Grid detail = noiseGrid(hashName("map.detail"), kW, kTall, 18, 3);
    for (int y = 0; y < kTall; ++y) {
        // Climate from the warm coast at the bottom to the snowy peaks at the top.
        const float north = 1 - static_cast<float>(y) / kTall;
        for (int x = 0; x < kW; ++x) {
            // The north raises the ground by up to 0.18; the bottom tenth, 192 rows, sinks by up
            // to 0.25 so that the map ends in the sea.
            const float h = height.at(x, y) + 0.18f * smoothstep(0.2f, 0.95f, north) -
                            0.25f * smoothstep(0.1f, 0.0f, north);
            const float d = detail.at(x, y);
            Color col;
            const float sea = 0.34f + 0.05f * std::sin(static_cast<float>(x) / 60);
            if (h < sea) {
                col = mix(hex(0x2a90b8), hex(0x0e3c6a), saturate((sea - h) / 0.12f));
                col =
                    mix(col, Color(0.9f, 0.97f, 1), (1 - smoothstep(0.0f, 0.01f, sea - h)) * 0.7f);
            } else if (h < sea + 0.015f) {
                col = hex(0xe8d49a);
            } else {
                const Color lowland = mix(hex(0x6aaa48), hex(0x4a8a3a), d);
                const Color dry = mix(hex(0xc8aa68), hex(0xa88a50), d);
                const Color rock = mix(hex(0x8a8070), hex(0x6a6258), d);
                Color ground = mix(lowland, dry, smoothstep(0.45f, 0.6f, north) * 0.8f);
                ground = mix(ground, rock, smoothstep(0.68f, 0.82f, north));
                col = mix(ground, hex(0xf4f8ff),
                          smoothstep(0.85f, 0.95f, north) * smoothstep(0.5f, 0.62f, h));
                col = col.scaled(hillshade(height, x, y, 14.0f));
            }
            // A soft vignette towards the sides keeps the eye on the path.
            const float edge =
                std::min(static_cast<float>(x), static_cast<float>(kW - 1 - x)) / 90.0f;
            c.at(x, y) = col.scaled(0.72f + 0.28f * smoothstep(0.0f, 1.0f, edge));
        }
    }
    // Trees and peaks, kept off the path.
    std::vector<Vec2> stops;
    // The first and last stops lie 40 px outside the picture, so the road runs off both ends
    // instead of stopping in view.
    stops.push_back({100, 1960});
    for (int j = 0; j < 15; ++j) {
        // Rows of three stops zigzag upward: j = 0..2 lie at x = 100, 300, 500 and j = 3..5 at
        // 490, 290, 90.
        const int col = j % 3;
        const float x = (j % 6 < 3) ? static_cast<float>(200 * col + 100)
                                    : static_cast<float>(kW - 200 * col - 150);
        // Measured from the bottom edge and flipped below. The last stop gets 100 instead of 200:
        // j = 14 is 1780 up, at y = 140, where the regular spacing would put it at y = 40.
        const float y =
            j <= 13 ? static_cast<float>(120 * j + 200) : static_cast<float>(120 * j + 100);
        stops.push_back({x, static_cast<float>(kTall) - y});
    }
    stops.push_back({500, -40});
    std::vector<Vec2> path;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        // End stops stand in for their missing neighbours. Each piece yields 40 points for t below
        // 1, as its end is the next piece's start; only the very last stop has to be added
        // afterwards.
        const Vec2 p0 = stops[i == 0 ? 0 : i - 1];
        const Vec2 p3 = stops[std::min(i + 2, stops.size() - 1)];
        for (int k = 0; k < 40; ++k) {
            path.push_back(spline(p0, stops[i], stops[i + 1], p3, static_cast<float>(k) / 40.0f));
        }
    }
    path.push_back(stops.back());
    auto nearPath = [&](Vec2 p, float r) {
        // Every fourth point suffices, as neighbouring samples lie closer together than the 46 px
        // radius asked for.
        for (std::size_t i = 0; i < path.size(); i += 4) {
            if ((path[i] - p).length() < r) {
                return true;
            }
        }
        return false;
    };
    Rng rng(hashName("map.decor"));
    for (int i = 0; i < 420; ++i) {
        const Vec2 p(rng.range(20, kW - 20), rng.range(20, kTall - 20));
        const float north = 1 - p.y / kTall;
        const float h = height.at(static_cast<int>(p.x), static_cast<int>(p.y)) +
                        0.18f * smoothstep(0.2f, 0.95f, north);
        // 0.42 stays above the highest beach line, 0.39 + 0.015. Skipped spots draw no size from
        // rng, so altering this test also shifts the trees and peaks that come later.
        if (nearPath(p, 46) || h < 0.42f || north < 0.06f) {
            continue;
        }
        if (north > 0.7f) {
            const float s = rng.range(18, 34);
            const Shape peak = polygon({{p.x, p.y - s},
                                        {p.x + s * 0.9f, p.y + s * 0.35f},
                                        {p.x - s * 0.9f, p.y + s * 0.35f}});
            shadow(c, peak, {4, 3}, 3, 0.3f);
            Material m;
            m.fill = [p, s](Vec2 q) {
                return q.y < p.y - s * 0.45f ? hex(0xf4f8ff)
                                             : (q.x < p.x ? hex(0x9a9080) : hex(0x6a6258));
            };
            m.outlineWidth = 1.5f;
            m.outlineColor = hex(0x2a2620, 0.8f);
            paint(c, peak, m);
        } else if (north < 0.6f) {
            const float r = rng.range(6, 10);
            const Shape tree =
                unite(circle(p, r), unite(circle(p + Vec2(-r * 0.7f, r * 0.4f), r * 0.75f),
                                          circle(p + Vec2(r * 0.7f, r * 0.4f), r * 0.75f)));
            shadow(c, tree, {3, 3}, 2, 0.35f);
            Material m;
            m.fill = paints::solid(north < 0.45f ? hex(0x2f7a34) : hex(0x6a8a3a));
            m.bevel = r;
            m.outlineWidth = 1.2f;
            m.outlineColor = hex(0x10301a, 0.8f);
            m.specular = 0.2f;
            paint(c, tree, m);
        }
    }
    // The road: an outlined dirt track with a dashed centre line.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // The whole dark border is laid before any of the surface. In a single loop the next
        // segment's border would darken the surface just painted.
        fillShape(c, capsule(path[i], path[i + 1], 13), hex(0x3a2a18, 0.55f));
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        fillShape(c, capsule(path[i], path[i + 1], 10), hex(0xd8b880));
    }
    float along = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const float seg = (path[i + 1] - path[i]).length();
        if (std::fmod(along, 26.0f) < 13.0f) {
            fillShape(c, capsule(path[i], path[i + 1], 2.2f), Color(1, 1, 1, 0.85f));
        }
        along += seg;
    }
    // Landing pads under the level buttons.
    for (std::size_t j = 1; j + 1 < stops.size(); ++j) {
        fillShape(c, circle(stops[j], 54), hex(0xf0e0b0, 0.35f));
        stroke(c, circle(stops[j], 54), hex(0x3a2a18, 0.5f), 2.0f);
    }
    // Compass rose at the coast.
    const Vec2 rose(560, 1830);
    fillShape(c, star(rose, 4, 34, 9, -kPi / 2), hex(0xf4e8c8, 0.9f));
    stroke(c, star(rose, 4, 34, 9, -kPi / 2), hex(0x3a2a18), 1.5f);
    fillShape(c, textShape("N", 18, rose + Vec2(0, -46)), hex(0xf4e8c8));
    return c;
}

// Chooses the picture by file name; a name that matches none of the tests ends in the hangar at
// the bottom. Each branch paints back to front on half the height of the ground pictures.
Canvas fullScreen(const std::string& name) {
    Canvas c(kW, 960);
    if (name == "Default.png") {
        fillShape(c, rect(0, 0, kW, 960),
                  paints::radial({320, 430}, 700, hex(0x1c3a6a), hex(0x050a16)));
        Rng rng(hashName("stars"));
        for (int i = 0; i < 160; ++i) {
            const Vec2 p(rng.range(0, kW), rng.range(0, 960));
            const float r = rng.range(0.5f, 1.6f);
            fillShape(c, circle(p, r), Color(0.8f, 0.9f, 1, rng.range(0.3f, 0.9f)), Blend::Add);
        }
        fillShape(
            c, star({320, 470}, 18, 700, 120, 0),
            paints::radial({320, 470}, 520, Color(0.5f, 0.7f, 1, 0.16f), Color(0.5f, 0.7f, 1, 0)));
        const Canvas hero = plane(6);
        glow(c, circle({320, 500}, 60), hex(0x38e8ff), 90, 0.25f);
        // At scale 2 half the drawn width equals the unscaled width, so this centres the plane on
        // (320, 500).
        c.draw(hero, 320 - static_cast<float>(hero.width()),
               500 - static_cast<float>(hero.height()), 2, 2);
        const Canvas logoImage = ui("tile.png");
        c.draw(logoImage, 320 - 280, 120);
        const Shape loading = textShape("LOADING...", 26, {320, 860}, 4);
        glow(c, loading, hex(0x38e8ff), 6, 0.4f, false);
        fillShape(c, loading, Color(0.85f, 0.95f, 1));
        return c;
    }
    if (name == "mainbg.png") {
        const Grid clouds = noiseGrid(hashName("main.clouds"), kW, 960, 160, 6, 0.55f, 2);
        const float horizon = 700;
        for (int y = 0; y < 960; ++y) {
            for (int x = 0; x < kW; ++x) {
                const float fy = static_cast<float>(y);
                Color col;
                if (fy < horizon) {
                    col = paints::verticalStops(
                        0, horizon,
                        {hex(0x0a1e48), hex(0x1f4f96), hex(0x5a86c0), hex(0xf0a060)})({0, fy});
                } else {
                    col = mix(hex(0x2a4060), hex(0x0c1a30), saturate((fy - horizon) / 260));
                    // Glitter of the sun on the water.
                    const float gl = std::exp(-std::abs(static_cast<float>(x) - 470) / 40.0f) *
                                     std::exp(-(fy - horizon) / 160);
                    const float wave = 0.5f + 0.5f * std::sin(fy * 0.45f + 6 * clouds.at(x, y));
                    col = lighter(col, saturate(gl * (0.35f + 0.4f * wave)));
                }
                const float sun =
                    std::exp(-((static_cast<float>(x) - 470) * (static_cast<float>(x) - 470) +
                               (fy - horizon + 30) * (fy - horizon + 30)) /
                             9000.0f);
                // Gaussian disc around (470, 670), 30 px above the horizon, dropping to about 37%
                // at 95 px. It is mixed in before the clouds, so they can cover it.
                col = mix(col, hex(0xfff0c0), saturate(sun));
                // Banks of cloud, lit from below by the low sun.
                const float k = smoothstep(0.56f, 0.72f, clouds.at(x, y)) *
                                smoothstep(horizon + 10, horizon - 120, fy);
                const Color cloud =
                    mix(hex(0xf6d2b0), hex(0x6a7aa0), saturate((horizon - fy) / horizon));
                col = mix(col, cloud, k * 0.85f);
                c.at(x, y) = col;
            }
        }
        // Islands on the horizon.
        fillShape(c, polygon({{0, 700}, {40, 688}, {90, 682}, {150, 694}, {190, 700}}),
                  hex(0x1a2a3a));
        fillShape(c, polygon({{560, 700}, {600, 684}, {640, 680}, {640, 700}}), hex(0x1a2a3a));
        // Two contrails crossing the sky.
        for (int i = 0; i < 2; ++i) {
            // Each trail starts off screen at a and brightens towards b, where the jet is centred:
            // half of 22 x 23 is about 11 and 12.
            const Vec2 a(i == 0 ? -20.0f : 660.0f, i == 0 ? 420.0f : 300.0f);
            const Vec2 b(i == 0 ? 380.0f : 240.0f, i == 0 ? 250.0f : 180.0f);
            fillShape(c, capsule(a, b, 2.5f),
                      paints::linear(a, Color(1, 1, 1, 0.0f), b, Color(1, 1, 1, 0.5f)));
            const Canvas jet = plane(2).resized(22, 23);
            c.draw(jet, b.x - 11, b.y - 12);
        }
        return c;
    }
    if (name == "moneybg1.png") {
        fillShape(c, rect(0, 0, kW, 960),
                  paints::radial({320, 380}, 720, hex(0x5a3a1a), hex(0x120806)));
        fillShape(
            c, star({320, 380}, 16, 800, 150, 0.1f),
            paints::radial({320, 380}, 560, Color(1, 0.8f, 0.4f, 0.16f), Color(1, 0.8f, 0.4f, 0)));
        const Canvas coin = coinFrame(1);
        Rng rng(hashName("vault"));
        for (int i = 0; i < 170; ++i) {
            const float x = rng.range(-20, kW);
            // Heaps the coins in the middle: the bell term lifts them by up to 90 px at x = 320
            // but only about 16 px at x = 0.
            const float y = 860 + rng.range(-60, 110) -
                            90 * std::exp(-((x - 320) * (x - 320)) / 60000.0f) * rng.uniform();
            const float s = rng.range(0.8f, 1.3f);
            c.draw(coin, x, y, s, s * rng.range(0.55f, 1.0f));
        }
        for (int i = 0; i < 40; ++i) {
            const Vec2 p(rng.range(0, kW), rng.range(0, 960));
            fillShape(c, star(p, 4, rng.range(4, 9), 1.2f, 0),
                      Color(1, 0.9f, 0.6f, rng.range(0.3f, 0.8f)), Blend::Add);
        }
        return c;
    }
    // "upbg.png": the hangar.
    fillShape(c, rect(0, 0, kW, 960),
              paints::verticalStops(0, 960,
                                    {hex(0x0c1626), hex(0x1a2e4a), hex(0x142238), hex(0x0a121e)}));
    for (int x = 0; x <= kW; x += 32) {
        fillShape(c, rect(static_cast<float>(x), 0, x % 128 == 0 ? 1.5f : 0.8f, 960),
                  Color(0.4f, 0.8f, 1, x % 128 == 0 ? 0.14f : 0.06f));
    }
    for (int y = 0; y <= 960; y += 32) {
        fillShape(c, rect(0, static_cast<float>(y), kW, y % 128 == 0 ? 1.5f : 0.8f),
                  Color(0.4f, 0.8f, 1, y % 128 == 0 ? 0.14f : 0.06f));
    }
    for (const float x : {100.0f, 320.0f, 540.0f}) {
        glow(c, rect(x - 60, 8, 120, 8, 4), hex(0xbfe8ff), 14, 0.6f);
        fillShape(c, polygon({{x - 50, 16}, {x + 50, 16}, {x + 130, 520}, {x - 130, 520}}),
                  paints::vertical(16, Color(0.7f, 0.9f, 1, 0.1f), 520, Color(0.7f, 0.9f, 1, 0)));
    }
    fillShape(c, rect(0, 900, kW, 24), [](Vec2 p) {
        // Testing for == 0 also works for the negative stripe numbers here: odd ones leave -1,
        // never 0.
        return static_cast<int>(std::floor((p.x - p.y) / 22.0f)) % 2 == 0 ? hex(0xe0b020, 0.8f)
                                                                          : hex(0x141414, 0.8f);
    });
    return c;
}

}  // namespace assetgen::art
