// The busiest battle frame in the SDL backend: the battle of battle_busiest on a 1080x1920 frame,
// drawn by SDL's software renderer offscreen and, where a display is present, by SDL's
// accelerated renderer and by the engine's GL renderer in a window (presented). For each it prints
// the draw calls of the frames (typical and most), the quads, and the frame time (input, step,
// visit, draw and present) p50, p99 and maximum; --list prints the draw calls of the frame with the
// most.
// --min-bullets tops the screen up to that many bullets as battle_busiest's second run does;
// --frame draws another frame size than the phone's 1080x1920.
// Target: at most 25 draw calls.
//
//   bench_battle_draw [--renderer software|accelerated|gl|all] [--frames N] [--min-bullets N]
//                     [--frame WxH] [--list]
//
// The window renderers need a display; with none, run them under
// xvfb-run -s "-screen 0 1280x2048x24" (Mesa's GL is then available).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kWarmUpFrames = 300;

struct Options {
    std::string renderer = "all";
    int frames = 1200;
    int minBullets = 0;
    engine::Size frame{1080, 1920};
    bool list = false;
};

bool run(const std::string& renderer, const Options& options) {
    const bool accelerated = renderer != "software";
    engine::SdlPlatformOptions sdl;
    sdl.frameSize = options.frame;
    sdl.offscreen = !accelerated;
    sdl.realTime = false;
    sdl.installAudio = false;
    sdl.renderer = renderer == "gl" ? engine::RendererKind::Gl : engine::RendererKind::Sdl;
    if (accelerated) sdl.windowSize = {540, 960};
    auto platform = std::make_unique<engine::SdlPlatform>(sdl);
    const char* name = renderer.c_str();
    if (!platform->open()) {
        std::printf("%s: no video (%s)\n", name, platform->getError().c_str());
        return false;
    }
    bool ok = true;
    {
        bench::Game game(*platform);
        bench::BusiestBattle battle;
        battle.setMinimumBullets(options.minBullets);
        if (!game.isLaunched() || !battle.open(game)) {
            std::printf("%s: the battle did not come up (%s)\n", name,
                        platform->getError().c_str());
            return false;
        }
        engine::FrameRenderer* sdlRenderer = platform->getRenderer();
        const std::string rendererName = sdlRenderer->getRendererName();
        if (accelerated && rendererName == "software") {
            std::printf("%s: only the software renderer opened here\n", name);
            return false;
        }
        bench::BatchLog log(sdlRenderer);
        engine::Director::getInstance().setRenderer(&log);

        bench::Finger finger;
        auto frame = [&] {
            finger.moveTo(battle.fingerAt());
            platform->step();
            battle.advance();
        };
        for (int i = 0; i < kWarmUpFrames; ++i) {
            battle.prepare();
            frame();
        }
        std::vector<double> micros, calls;
        double quads = 0, bullets = 0;
        std::vector<bench::BatchLog::Batch> busiest;
        for (int i = 0; i < options.frames; ++i) {
            battle.prepare();
            bullets += bench::census().bullets;
            const auto start = std::chrono::steady_clock::now();
            frame();
            const std::chrono::duration<double, std::micro> took =
                std::chrono::steady_clock::now() - start;
            micros.push_back(took.count());
            // What SDL was asked to draw; the log's count can be higher, as it does not leave
            // quads off the frame out.
            calls.push_back(sdlRenderer->getDrawCalls());
            quads += static_cast<double>(sdlRenderer->getQuadCount());
            if (log.batches().size() > busiest.size()) busiest = log.batches();
        }
        engine::Director::getInstance().setRenderer(sdlRenderer);

        const bench::Summary t = bench::summarize(micros);
        const bench::Summary c = bench::summarize(calls);
        const auto n = static_cast<double>(options.frames);
        std::printf(
            "%s (%s renderer, frame %.0fx%.0f, %d frames): draw calls p50 %.0f, max %.0f; "
            "%.0f quads and %.0f bullets a frame; frame time p50 %.0f us, p99 %.0f us, max "
            "%.0f us; peak resident %ld MB (now %ld MB: %ld MB of the process's own, %ld MB "
            "of mapped files such as libraries, %ld MB shared)\n",
            name, rendererName.c_str(), options.frame.width, options.frame.height, options.frames,
            c.p50, c.max, quads / n, bullets / n, t.p50, t.p99, t.max,
            bench::statusKb("VmHWM") / 1024, bench::statusKb("VmRSS") / 1024,
            bench::statusKb("RssAnon") / 1024, bench::statusKb("RssFile") / 1024,
            bench::statusKb("RssShmem") / 1024);
        if (options.list) {
            std::printf("  draw calls of the frame with the most:\n");
            for (const bench::BatchLog::Batch& batch : busiest) {
                std::printf("    %-20s %4zu quads\n", batch.texture.c_str(), batch.quads);
            }
        }
        ok = c.max <= 25;
    }
    platform.reset();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--renderer" && i + 1 < argc) {
            options.renderer = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--min-bullets" && i + 1 < argc) {
            options.minBullets = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--frame" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return 2;
            options.frame = {static_cast<float>(w), static_cast<float>(h)};
        } else if (arg == "--list") {
            options.list = true;

        } else {
            std::fprintf(stderr,
                         "usage: bench_battle_draw [--renderer software|accelerated|gl|all] "
                         "[--frames N] [--min-bullets N] [--frame WxH] [--list]\n");
            return 2;
        }
    }
    std::printf("%s\n", bench::machineLine().c_str());
    bool met = true;
    if (options.renderer == "software" || options.renderer == "all")
        met &= run("software", options);
    for (const char* windowed : {"accelerated", "gl"}) {
        if (options.renderer != windowed && options.renderer != "all") continue;
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::printf("%s: no display (run under xvfb-run for Mesa's GL)\n", windowed);
        } else {
            met &= run(windowed, options);
        }
    }
    SDL_Quit();
    std::printf("target of at most 25 draw calls: %s\n", met ? "met" : "missed");
    return 0;
}
