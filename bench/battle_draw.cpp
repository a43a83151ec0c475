// The busiest battle frame in the SDL backend: the battle of battle_busiest on a 1080x1920 frame,
// drawn by SDL's software renderer offscreen and, where a display is present, by the
// accelerated renderer in a window (presented). For each it prints the draw calls of the
// frames (typical and most), the quads, and the frame time (input, step, visit, draw and
// present) p50, p99 and maximum; --list prints the draw calls of the frame with the most, and
// --profile the time each draw call takes (each then runs on its own, so frames are slower).
// Target: at most 25 draw calls.
//
//   bench_battle_draw [--renderer software|accelerated|all] [--frames N] [--list] [--profile]
//
// The accelerated renderer needs a display; with none, run it under
// xvfb-run -s "-screen 0 1280x2048x24" (Mesa's GL renderer is then available).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/sdl/SdlRenderer.h"

namespace {

constexpr int kWarmUpFrames = 300;

struct Options {
    std::string renderer = "all";
    int frames = 1200;
    bool list = false;
    bool profile = false;
};

// Hands the frame on to the SDL renderer and makes SDL carry out each draw call as soon as it
// is issued, so that the time of each call can be told apart (SDL queues them otherwise). The
// renderer issues a batch when the next texture arrives, or at the end of the frame.
class BatchTimer final : public engine::Renderer {
public:
    BatchTimer(engine::SdlRenderer* next, SDL_Renderer* sdl) : m_next(next), m_sdl(sdl) {}

    void beginFrame(engine::Size size) override {
        m_next->beginFrame(size);
        SDL_RenderFlush(m_sdl);
        m_last = nullptr;
        m_open = false;
        m_order = 0;
    }
    void submitQuads(engine::Texture* texture, const engine::Quad* quads,
                     std::size_t count) override {
        if (count == 0) return;
        const bool change = m_open && texture != m_last;
        const auto start = std::chrono::steady_clock::now();
        m_next->submitQuads(texture, quads, count);
        if (change) {
            SDL_RenderFlush(m_sdl);
            note(start);
        }
        m_last = texture;
        m_name = texture != nullptr ? texture->getKey() : "(untextured)";
        m_open = true;
    }
    void endFrame() override {
        const auto start = std::chrono::steady_clock::now();
        m_next->endFrame();
        if (m_open) note(start);
        ++m_frames;
    }
    [[nodiscard]] int getDrawCalls() const override { return m_next->getDrawCalls(); }
    [[nodiscard]] std::size_t getQuadCount() const override { return m_next->getQuadCount(); }

    void print() const {
        std::printf("  time of each draw call, averaged over %d frames:\n", m_frames);
        for (const auto& [order, entry] : m_costs) {
            std::printf("    %2d %-28s %7.0f us\n", order, entry.first.c_str(),
                        entry.second / m_frames);
        }
    }

private:
    void note(std::chrono::steady_clock::time_point start) {
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        auto& entry = m_costs[m_order++];
        entry.first = m_name.substr(m_name.rfind('/') + 1);
        entry.second += took.count();
    }

    engine::SdlRenderer* m_next;
    SDL_Renderer* m_sdl;
    const engine::Texture* m_last = nullptr;
    std::string m_name;
    bool m_open = false;
    int m_order = 0;
    int m_frames = 0;
    std::map<int, std::pair<std::string, double>> m_costs;
};

bool run(bool accelerated, const Options& options) {
    engine::SdlPlatformOptions sdl;
    sdl.frameSize = {1080, 1920};
    sdl.offscreen = !accelerated;
    sdl.realTime = false;
    sdl.installAudio = false;
    if (accelerated) sdl.windowSize = {540, 960};
    auto platform = std::make_unique<engine::SdlPlatform>(sdl);
    const char* name = accelerated ? "accelerated" : "software";
    if (!platform->open()) {
        std::printf("%s: no video (%s)\n", name, platform->getError().c_str());
        return false;
    }
    bool ok = true;
    {
        bench::Game game(*platform);
        bench::BusiestBattle battle;
        if (!game.isLaunched() || !battle.open(game)) {
            std::printf("%s: the battle did not come up (%s)\n", name, platform->getError().c_str());
            return false;
        }
        engine::SdlRenderer* sdlRenderer = platform->getRenderer();
        const std::string rendererName = sdlRenderer->getRendererName();
        if (accelerated && rendererName == "software") {
            std::printf("%s: SDL gave the software renderer; no accelerated one here\n", name);
            return false;
        }
        BatchTimer timer(sdlRenderer, platform->getSdlRenderer());
        bench::BatchLog log(options.profile ? static_cast<engine::Renderer*>(&timer)
                                            : sdlRenderer);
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
            calls.push_back(log.getDrawCalls());
            quads += static_cast<double>(log.getQuadCount());
            if (log.batches().size() > busiest.size()) busiest = log.batches();
        }
        engine::Director::getInstance().setRenderer(sdlRenderer);

        const bench::Summary t = bench::summarize(micros);
        const bench::Summary c = bench::summarize(calls);
        const auto n = static_cast<double>(options.frames);
        std::printf(
            "%s (SDL %s renderer, frame 1080x1920, %d frames): draw calls p50 %.0f, max %.0f; "
            "%.0f quads and %.0f bullets a frame; frame time p50 %.0f us, p99 %.0f us, max "
            "%.0f us; peak resident %ld MB\n",
            name, rendererName.c_str(), options.frames, c.p50, c.max, quads / n, bullets / n,
            t.p50, t.p99, t.max, bench::statusKb("VmHWM") / 1024);
        if (options.list) {
            std::printf("  draw calls of the frame with the most:\n");
            for (const bench::BatchLog::Batch& batch : busiest) {
                std::printf("    %-28s %4zu quads\n", batch.texture.c_str(), batch.quads);
            }
        }
        if (options.profile) timer.print();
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
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--profile") {
            options.profile = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench_battle_draw [--renderer software|accelerated|all] "
                         "[--frames N] [--list] [--profile]\n");
            return 2;
        }
    }
    std::printf("%s\n", bench::machineLine().c_str());
    bool met = true;
    if (options.renderer == "software" || options.renderer == "all") met &= run(false, options);
    if (options.renderer == "accelerated" || options.renderer == "all") {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::printf("accelerated: no display (run under xvfb-run for Mesa's GL renderer)\n");
        } else {
            met &= run(true, options);
        }
    }
    SDL_Quit();
    std::printf("target of at most 25 draw calls: %s\n", met ? "met" : "missed");
    return 0;
}
