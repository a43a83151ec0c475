// A whole normal-mode battle of level 0 in the headless backend, as fast as it runs: the level
// map's cross-fade into the battle, about 100 s of waves, the boss, and the victory flight up to
// the result layer, flown by a scripted finger (bench::ScriptedPilot). Each iteration is one
// battle from a freshly launched game; the counters give the simulated seconds per wall-clock
// second, the frames and the outcome. Target: at least 500 simulated seconds per second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace {

// A battle that is not over after this many frames (10 minutes) counts as lost.
constexpr int kMaxFrames = 36000;

void BM_WholeBattleLevel0(benchmark::State& state) {
    double frames = 0, wall = 0, won = 0, revivals = 0, battles = 0;
    for (auto _ : state) {
        engine::HeadlessPlatform platform(engine::Size(1080, 1920));
        bench::Game game(platform);
        if (!game.isLaunched()) {
            state.SkipWithError("the game did not start");
            return;
        }
        bench::ScriptedPilot pilot;
        int frame = 0;
        const auto start = std::chrono::steady_clock::now();
        bench::Game<engine::HeadlessPlatform>::flipToBattle(0, 1);
        for (; frame < kMaxFrames; ++frame) {
            pilot.act(frame);
            if (pilot.outcome() != bench::ScriptedPilot::Outcome::Playing) break;
            platform.step();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        frames += frame;
        wall += took.count();
        won += pilot.outcome() == bench::ScriptedPilot::Outcome::Won ? 1 : 0;
        revivals += pilot.revivals();
        battles += 1;
    }
    state.counters["sim_s_per_s"] = frames / 60.0 / wall;
    state.counters["frames"] = frames / battles;
    state.counters["us_per_frame"] = wall / frames * 1e6;
    state.counters["won"] = won / battles;
    state.counters["revivals"] = revivals / battles;
    state.counters["peak_rss_mb"] = static_cast<double>(bench::statusKb("VmHWM")) / 1024.0;
    state.SetLabel(bench::machineLine());
}
BENCHMARK(BM_WholeBattleLevel0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
