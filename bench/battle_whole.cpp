// A whole normal-mode battle of level 0 in the headless backend, as fast as it runs: the level
// map's cross-fade into the battle, about 100 s of waves, the boss, and the victory flight up to
// the result layer, flown by a scripted finger (bench::ScriptedPilot). Each iteration is one
// battle in a freshly launched game: the first of the process ("cold": its pictures are decoded
// as it is built), or the second ("warm": one battle was played before it, untimed, and the
// result layer's continue button pressed). The counters give the simulated seconds per
// wall-clock second of the whole battle and of its frames alone, the time its build took, the
// frames and the outcome. Target: at least 500 simulated seconds per second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace {

// A battle that is not over after this many frames (10 minutes) counts as lost.
constexpr int kMaxFrames = 36000;

struct Played {
    int frames = 0;
    double buildSeconds = 0;
    double seconds = 0;
    bool won = false;
    int revivals = 0;
};

Played play(engine::HeadlessPlatform& platform) {
    Played played;
    bench::ScriptedPilot pilot;
    const auto start = std::chrono::steady_clock::now();
    bench::Game<engine::HeadlessPlatform>::flipToBattle(0, 1);
    const auto built = std::chrono::steady_clock::now();
    for (; played.frames < kMaxFrames; ++played.frames) {
        pilot.act(played.frames);
        if (pilot.outcome() != bench::ScriptedPilot::Outcome::Playing) break;
        platform.step();
    }
    const auto end = std::chrono::steady_clock::now();
    played.buildSeconds = std::chrono::duration<double>(built - start).count();
    played.seconds = std::chrono::duration<double>(end - start).count();
    played.won = pilot.outcome() == bench::ScriptedPilot::Outcome::Won;
    played.revivals = pilot.revivals();
    return played;
}

void BM_WholeBattleLevel0(benchmark::State& state) {
    const bool warm = state.range(0) != 0;
    double frames = 0, wall = 0, build = 0, won = 0, revivals = 0, battles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::HeadlessPlatform platform(engine::Size(1080, 1920));
        bench::Game game(platform);
        if (!game.isLaunched()) {
            state.SkipWithError("the game did not start");
            return;
        }
        if (warm) {
            play(platform);
            const engine::Size win = engine::Director::getInstance().getWinSize();
            bench::Finger(1).tap({win.width / 2, win.height / 2 - 50});
            platform.step(40);
        }
        const Played played = play(platform);
        state.SetIterationTime(played.seconds);
        frames += played.frames;
        wall += played.seconds;
        build += played.buildSeconds;
        won += played.won ? 1 : 0;
        revivals += played.revivals;
        battles += 1;
        state.ResumeTiming();
    }
    state.counters["sim_s_per_s"] = frames / 60.0 / wall;
    state.counters["frames_sim_s_per_s"] = frames / 60.0 / (wall - build);
    state.counters["build_ms"] = build / battles * 1e3;
    state.counters["frames"] = frames / battles;
    state.counters["us_per_frame"] = (wall - build) / frames * 1e6;
    state.counters["won"] = won / battles;
    state.counters["revivals"] = revivals / battles;
    state.counters["peak_rss_mb"] = static_cast<double>(bench::statusKb("VmHWM")) / 1024.0;
    state.SetLabel(bench::machineLine());
}
BENCHMARK(BM_WholeBattleLevel0)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
