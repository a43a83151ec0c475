// The battle's frame step at its busiest in the headless backend: the last level with its cap of
// enemies, the boss, the best plane with every power-up and the wingmen firing, a screen full of
// bullets and items, the finger sweeping. Each iteration is one frame (input, scheduler with
// every actor's step and hit test, the sweeps, the visit); the counters give its p50, p99 and
// maximum over the run and what the battle held on average. Target: p99 at most 1 ms, also
// with 5,000 bullets.
//
// `--bullets N,N,...` tops the screen up to each of those bullet counts in turn (0: the guns'
// own bullets alone), and `--frames N` sets the frames measured at each; after the runs the
// curve is printed, one line a count, with the cost a bullet. `--paced` starts the frames 1/60 s
// apart, as a display does (the time between them is not measured): the store syncs a frame's
// pick-ups on its own thread while the next frame is awaited, so back to back a slow disk's
// sync lands in the next frame, and paced it does not. Google Benchmark's own flags pass through.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace {

// Frames run before the measurement, so that the screen has filled with bullets.
constexpr int kWarmUpFrames = 300;

// One point of the curve: a run at one bullet count.
struct CurvePoint {
    int minimum;
    double bullets;
    double enemies;
    bench::Summary micros;
};
std::vector<CurvePoint> s_curve;
bool s_paced = false;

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
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (s_paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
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
    s_curve.push_back({static_cast<int>(state.range(0)), bullets / n, enemies / n, s});
}

std::vector<int> parseCounts(const std::string& list) {
    std::vector<int> counts;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty()) counts.push_back(std::max(0, std::atoi(item.c_str())));
    }
    return counts;
}

void printCurve() {
    std::printf("\n%10s %10s %8s %9s %9s %9s %14s\n", "min_bullets", "bullets", "enemies", "p50_us",
                "p99_us", "max_us", "p99_ns/bullet");
    for (const CurvePoint& p : s_curve) {
        std::printf("%10d %10.0f %8.1f %9.1f %9.1f %9.1f %14.1f\n", p.minimum, p.bullets, p.enemies,
                    p.micros.p50, p.micros.p99, p.micros.max,
                    p.bullets > 0 ? p.micros.p99 * 1e3 / p.bullets : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // 6,000 frames: 100 s of the busiest play; by default with the bullets the guns keep in
    // the air, and with the screen topped up to 600 and to 5,000 bullets.
    std::vector<int> counts = {0, 600, 5000};
    int frames = 6000;
    std::vector<char*> passed = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bullets" && i + 1 < argc) {
            counts = parseCounts(argv[++i]);
        } else if (arg == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--paced") {
            s_paced = true;
        } else {
            passed.push_back(argv[i]);
        }
    }
    auto* bench = benchmark::RegisterBenchmark("BM_BusiestBattleFrame", BM_BusiestBattleFrame);
    bench->ArgName("min_bullets")
        ->Iterations(frames)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    for (int count : counts) bench->Arg(count);
    int passedCount = static_cast<int>(passed.size());
    benchmark::Initialize(&passedCount, passed.data());
    if (benchmark::ReportUnrecognizedArguments(passedCount, passed.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printCurve();
    return 0;
}
