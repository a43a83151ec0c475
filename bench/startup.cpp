// Start-up to the first drawn frame. In-process, from a process-fresh engine (empty caches, no
// store opened yet, a new writable directory): the backend made and the game launched (view,
// design resolution, search paths, the logo scene with its picture and the plane atlas), then
// its first frame run and drawn; headless, and with SDL's software renderer offscreen (the SDL
// video start-up included). As a whole program: the desktop program started with a first-run
// data directory, drawing one frame and exiting (so the figure also holds the exec, the dynamic
// linking and the shutdown; an upper bound): headless, offscreen, and in a window where there
// is a display. Target: at most 300 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"

extern char** environ;

namespace {

void report(benchmark::State& state, const std::vector<double>& millis) {
    const bench::Summary s = bench::summarize(millis);
    state.counters["p50_ms"] = s.p50;
    state.counters["max_ms"] = s.max;
    state.SetLabel(bench::machineLine());
}

void BM_StartupHeadless(benchmark::State& state) {
    std::vector<double> millis;
    for (auto _ : state) {
        bench::resetProcessState();
        const auto start = std::chrono::steady_clock::now();
        {
            engine::HeadlessPlatform platform(engine::Size(1080, 1920));
            bench::Game game(platform, bench::KeepState::Yes);
            platform.step();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            millis.push_back(took.count() * 1e3);
            if (!game.isLaunched() || platform.getRenderer().getQuadCount() == 0) {
                state.SkipWithError("the logo was not drawn");
                return;
            }
        }
    }
    report(state, millis);
}
BENCHMARK(BM_StartupHeadless)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The SDL backend with audio off (it is the platform's and the machine's, not the game's):
// offscreen with the software renderer, or in a window with the accelerated one.
void startSdl(benchmark::State& state, bool window) {
    std::vector<double> millis;
    for (auto _ : state) {
        bench::resetProcessState();
        const auto start = std::chrono::steady_clock::now();
        {
            engine::SdlPlatformOptions options;
            options.offscreen = !window;
            options.installAudio = false;
            if (window) options.windowSize = {540, 960};
            engine::SdlPlatform platform(options);
            bench::Game game(platform, bench::KeepState::Yes);
            platform.step();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            millis.push_back(took.count() * 1e3);
            if (!game.isLaunched() || platform.getRenderer() == nullptr ||
                platform.getRenderer()->getQuadCount() == 0) {
                state.SkipWithError("the logo was not drawn");
                return;
            }
        }
        SDL_Quit();
    }
    report(state, millis);
}
void BM_StartupSdlSoftware(benchmark::State& state) { startSdl(state, false); }
void BM_StartupSdlWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display");
        return;
    }
    startSdl(state, true);
}
BENCHMARK(BM_StartupSdlSoftware)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupSdlWindow)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef WINGFIRE_PROGRAM
// The desktop program as a player's first start would run it, drawing one frame.
void runProgram(benchmark::State& state, const char* backend) {
    std::vector<double> millis;
    for (auto _ : state) {
        bench::ScratchDir data;
        std::vector<std::string> args = {WINGFIRE_PROGRAM, "--frames", "1", "--data-dir",
                                         data.path()};
        if (backend != nullptr) args.emplace_back(backend);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            waitpid(pid, &status, 0);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(took.count());
        millis.push_back(took.count() * 1e3);
    }
    report(state, millis);
}
void BM_ProgramHeadless(benchmark::State& state) { runProgram(state, "--headless"); }
void BM_ProgramOffscreen(benchmark::State& state) { runProgram(state, "--offscreen"); }
// In a window with the accelerated renderer; needs a display (xvfb-run gives one).
void BM_ProgramWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display");
        return;
    }
    runProgram(state, nullptr);
}
BENCHMARK(BM_ProgramHeadless)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOffscreen)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramWindow)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
