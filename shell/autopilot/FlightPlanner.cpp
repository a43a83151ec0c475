/*
 * Picks the plane's next position by simulating a fixed set of short flights and keeping the
 * cheapest. plan drops threats that cannot matter, asks aimFor for the column to line up with,
 * then tries hovering and 16 headings with four run lengths each, 65 flights in all. A flight
 * costs its expected hits, weighted by how soon they come, plus small charges for height, aim and
 * travel, less a gain for a nearby item. Only the winner's first step is returned and nothing is
 * remembered, so plan is meant to be called afresh with each new view.
 */
#include "FlightPlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace wingfire::autopilot {

namespace {

constexpr float kPi = 3.14159265f;
// Headings lie 22.5 degrees apart.
constexpr int kDirections = 16;
// Frames a path keeps its heading before it stops: short hops and long runs.
constexpr std::array<int, 4> kRunFrames = {2, 5, 10, 18};
// Danger falls off with how far ahead a hit lies: there is time to dodge it later.
constexpr float kFalloff = 0.9f;
// A frame of ramming costs 50 hit points each frame; a bullet about as much once.
constexpr float kRamWeight = 3.0f;
// Costs of the tie-breakers, in units of one hit next frame.
constexpr float kAimCost = 0.004f;
constexpr float kHeightCost = 0.002f;
constexpr float kItemGain = 0.35f;
// The distance at which an item's pull has dropped to about 0.37 of its full strength.
constexpr float kItemReach = 120.0f;
constexpr float kTravelCost = 0.0005f;
// Player bullets cross the whole window in one second.
constexpr float kBulletSecondsPerWindow = 1.0f;

struct Box {
    float halfW;
    float halfH;
};

engine::Vec2 clampTo(engine::Vec2 p, float minX, float maxX, float minY, float maxY) {
    return {std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY)};
}

}  // namespace

FlightPlanner::FlightPlanner(FlightSettings settings) : m_settings(settings) {}

std::optional<float> FlightPlanner::aimFor(const BattleView& view, engine::Vec2 from) const {
    // In a window 960 high a shot needs 60 / 960 = 0.0625 frames per unit.
    const float framesPerUnit = 60.0f * kBulletSecondsPerWindow / std::max(1.0f, view.win.height);
    const Foe* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Foe& foe : view.foes) {
        const engine::Vec2 at = foe.body.pos;
        // Out of the guns' reach: below the plane, or not on the screen yet.
        if (at.y < from.y + 30 || at.y > view.win.height + foe.body.size.height / 4) continue;
        if (at.x < 0 || at.x > view.win.width) continue;
        // Height counts less than sideways distance: a foe 100 aside and 200 above scores 220 and
        // beats one straight ahead at 400, which scores 240.
        float score = std::fabs(at.x - from.x) + 0.6f * (at.y - from.y);
        // Far more than any distance on the screen, so a boss within reach is always preferred.
        if (foe.boss) score -= 100000;
        if (score < bestScore) {
            bestScore = score;
            best = &foe;
        }
    }
    if (best == nullptr) return std::nullopt;
    // Leads the target by the shot's flight time: a foe 480 above is 30 frames away, so one
    // drifting 2 units per frame is aimed at 60 units ahead of where it is now.
    const float travel = (best->body.pos.y - from.y) * framesPerUnit;
    const float led = best->body.velocityKnown ? best->body.pos.x + best->body.velocity.x * travel
                                               : best->body.pos.x;
    return std::clamp(led, 0.0f, view.win.width);
}

FlightPlan FlightPlanner::plan(const BattleView& view, engine::Vec2 from) const {
    const FlightSettings& s = m_settings;
    const Box plane{view.playerSize.width / 2, view.playerSize.height / 2};
    // Each upper limit is held at or above its lower one, since std::clamp requires that; a plane
    // wider than the window is pinned to the middle.
    const float minX = std::min(plane.halfW, view.win.width / 2);
    const float maxX = std::max(view.win.width - plane.halfW, minX);
    const float minY = std::min(plane.halfH, view.win.height / 2);
    const float maxY = std::max(view.win.height * s.ceiling, minY);
    const int horizon = std::max(1, s.horizon);

    // Only what can come near the plane within the horizon matters.
    const float reach = s.maxStep * static_cast<float>(horizon);
    std::vector<const Mover*> bullets;
    bullets.reserve(view.bullets.size());
    // With the shield up neither bullets nor enemies are listed, so danger is 0 and only aim,
    // height, travel and items decide.
    if (!view.shield) {
        for (const Mover& bullet : view.bullets) {
            // Fresh bullets are ignored until they have been seen for the reaction time.
            if (bullet.age < s.reactionFrames) continue;
            // Tests the box around the bullet's whole path, widened by how far the plane can fly.
            // It may keep a bullet that will miss, which only costs time.
            const engine::Vec2 end = bullet.at(static_cast<float>(horizon));
            const float near = reach + plane.halfW + plane.halfH + 2 * s.margin;
            const float lowX = std::min(bullet.pos.x, end.x) - near;
            const float highX = std::max(bullet.pos.x, end.x) + near;
            const float lowY = std::min(bullet.pos.y, end.y) - near;
            const float highY = std::max(bullet.pos.y, end.y) + near;
            if (from.x < lowX || from.x > highX || from.y < lowY || from.y > highY) continue;
            bullets.push_back(&bullet);
        }
    }
    std::vector<const Foe*> foes;
    if (!view.shield) {
        for (const Foe& foe : view.foes) foes.push_back(&foe);
    }

    std::array<float, 64> weight{};
    // The horizon is cut to the table's 64 entries; the weights run 1, 0.9, 0.81 and so on.
    const int steps = std::min(horizon, static_cast<int>(weight.size()));
    float w = 1.0f;
    for (int t = 0; t < steps; ++t) {
        weight[static_cast<std::size_t>(t)] = w;
        w *= kFalloff;
    }

    auto dangerAt = [&](engine::Vec2 p, int t) {
        const float ahead = static_cast<float>(t);
        float danger = 0;
        for (const Mover* bullet : bullets) {
            // A bullet of unknown motion is less certain still.
            const float margin = s.margin + 0.3f * ahead + (bullet->velocityKnown ? 0 : 6);
            const engine::Vec2 b = bullet->at(ahead);
            if (std::fabs(b.x - p.x) <= plane.halfW + margin &&
                std::fabs(b.y - p.y) <= plane.halfH + margin) {
                danger += 1.0f;
            }
        }
        for (const Foe* foe : foes) {
            const float margin = s.margin + 0.5f * ahead;
            // A foe of unknown motion is taken to stand still, unlike a bullet, which is assumed
            // to fall.
            const engine::Vec2 f = foe->body.at(ahead, {0, 0});
            if (std::fabs(f.x - p.x) <= plane.halfW + foe->body.size.width / 2 + margin &&
                std::fabs(f.y - p.y) <= plane.halfH + foe->body.size.height / 2 + margin) {
                danger += kRamWeight;
            }
        }
        return danger;
    };

    const std::optional<float> aim = aimFor(view, from);
    const float preferredY = std::clamp(view.win.height * s.preferredHeight, minY, maxY);

    auto objective = [&](engine::Vec2 end, int frames) {
        // Measured against one hit in the next frame, which costs 1: being 100 units off the
        // preferred height costs 0.2, and 100 units off the aim costs 0.4.
        float cost = kHeightCost * std::fabs(end.y - preferredY) +
                     kTravelCost * s.maxStep * static_cast<float>(frames);
        if (aim) cost += kAimCost * std::fabs(end.x - *aim);
        if (s.collectItems) {
            float best = 0;
            for (const Mover& item : view.items) {
                const float d = item.at(static_cast<float>(frames), {0, 0}).distance(end);
                // Only the item with the strongest pull counts, so the plane does not settle
                // halfway between two. Its place is forecast for the moment the run ends.
                best = std::max(best, std::exp(-d / kItemReach));
            }
            cost -= kItemGain * best;
        }
        return cost;
    };

    struct Candidate {
        engine::Vec2 first;
        float danger;
        float cost;
    };
    auto evaluate = [&](engine::Vec2 heading, int run) {
        engine::Vec2 p = from;
        engine::Vec2 first = from;
        float danger = 0;
        for (int t = 1; t <= steps; ++t) {
            // After the run the plane hovers, yet danger is still summed to the horizon, so
            // stopping in a bullet's path is charged. Each axis is limited on its own, so a
            // slanted run slides along the border.
            if (t <= run) p = clampTo(p + heading * s.maxStep, minX, maxX, minY, maxY);
            if (t == 1) first = p;
            danger += weight[static_cast<std::size_t>(t - 1)] * dangerAt(p, t);
        }
        const int moved = std::min(run, steps);
        return Candidate{first, danger, danger + objective(p, moved)};
    };

    // Hovering is the first candidate, and a later one must be strictly cheaper, so on a tie the
    // plane stays put.
    Candidate best = evaluate({0, 0}, 0);
    for (int d = 0; d < kDirections; ++d) {
        const float angle = 2 * kPi * static_cast<float>(d) / kDirections;
        const engine::Vec2 heading{std::cos(angle), std::sin(angle)};
        for (int run : kRunFrames) {
            const Candidate candidate = evaluate(heading, run);
            if (candidate.cost < best.cost) best = candidate;
        }
    }
    return FlightPlan{best.first, aim, best.danger};
}

}  // namespace wingfire::autopilot
