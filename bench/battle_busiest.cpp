// The battle's frame step at its busiest in the headless backend: the last level with its cap of
// enemies, the boss, the best plane with every power-up and the wingmen firing, a screen full of
// bullets and items, the finger sweeping. Each iteration is one frame (input, scheduler with
// every actor's step and hit test, the sweeps, the visit); the counters give its p50, p99 and
// maximum over the run and what the battle held on average. Target: p99 at most 1 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace {

// Frames run before the measurement, so that the screen has filled with bullets.
constexpr int kWarmUpFrames = 300;

void BM_BusiestBattleFrame(benchmark::State& state) {
    engine::HeadlessPlatform platform(engine::Size(1080, 1920));
    bench::Game game(platform);
    bench::BusiestBattle battle;
    battle.setMinimumBullets(static_cast<int>(state.range(0)));
    if (!game.isLaunched() || !battle.open(game)) {
        state.SkipWithError("the battle did not come up");
        return;
    }
    bench::Finger finger;
    auto frame = [&] {
        finger.moveTo(battle.fingerAt());
        platform.step();
        battle.advance();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        battle.prepare();
        frame();
    }

    std::vector<double> micros, calls;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    double enemies = 0, bullets = 0, items = 0, bosses = 0;
    for (auto _ : state) {
        battle.prepare();
        const bench::BattleCensus before = bench::census();
        enemies += before.enemies;
        bullets += before.bullets;
        items += before.items;
        bosses += before.boss ? 1 : 0;
        const auto start = std::chrono::steady_clock::now();
        frame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
        calls.push_back(platform.getRenderer().getDrawCalls());
    }
    const bench::Summary s = bench::summarize(micros);
    const auto n = static_cast<double>(micros.size());
    state.counters["p50_us"] = s.p50;
    state.counters["p99_us"] = s.p99;
    state.counters["max_us"] = s.max;
    state.counters["enemies"] = enemies / n;
    state.counters["boss"] = bosses / n;
    state.counters["bullets"] = bullets / n;
    state.counters["items"] = items / n;
    // As the headless renderer counts them: what a batching backend would issue at most.
    const bench::Summary c = bench::summarize(calls);
    state.counters["calls_p50"] = c.p50;
    state.counters["calls_max"] = c.max;
    state.counters["peak_rss_mb"] = static_cast<double>(bench::statusKb("VmHWM")) / 1024.0;
    state.SetLabel(bench::machineLine());
}
// 6,000 frames: 100 s of the busiest play; with the bullets the guns keep in the air, and with
// the screen topped up to 600 bullets.
BENCHMARK(BM_BusiestBattleFrame)
    ->ArgName("min_bullets")
    ->Arg(0)
    ->Arg(600)
    ->Iterations(6000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
