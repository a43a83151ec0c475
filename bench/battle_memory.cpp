// Resident memory over a long session, in the headless backend: one process plays normal battles
// of level 0 back to back the way a player goes round, each flown to victory by the scripted
// finger (bench::ScriptedPilot): the level map's cross-fade into the battle, the battle, the
// result layer's continue button back to the level map, and again. It prints the peak resident
// memory of the process (which is reached in a battle) and the resident memory after battles 1,
// 10, 50, 100 and 200. Targets: peak at most 150 MB; after 200 battles within 5 % of after 10.
//
//   bench_battle_memory [--battles N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace {

constexpr int kMaxFrames = 36000;
// Frames for a cross-fade (0.5 s) to run out.
constexpr int kSettleFrames = 40;

}  // namespace

int main(int argc, char** argv) {
    int battles = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--battles" && i + 1 < argc) {
            battles = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_battle_memory [--battles N]\n");
            return 2;
        }
    }
    std::printf("%s\n", bench::machineLine().c_str());
    engine::HeadlessPlatform platform(engine::Size(1080, 1920));
    bench::Game game(platform);
    if (!game.isLaunched()) {
        std::printf("the game did not start\n");
        return 1;
    }
    // The logo's second, then the start menu.
    platform.step(90);
    std::printf("after start-up: resident %.1f MB\n", bench::statusKb("VmRSS") / 1024.0);

    const engine::Size win = engine::Director::getInstance().getWinSize();
    long after10 = 0;
    int lost = 0;
    long long frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int battle = 1; battle <= battles; ++battle) {
        bench::ScriptedPilot pilot;
        bench::Game<engine::HeadlessPlatform>::flipToBattle(0, 1);
        int frame = 0;
        for (; frame < kMaxFrames; ++frame) {
            pilot.act(frame);
            if (pilot.outcome() != bench::ScriptedPilot::Outcome::Playing) break;
            platform.step();
        }
        frames += frame;
        if (pilot.outcome() != bench::ScriptedPilot::Outcome::Won) ++lost;
        // The victory panel's continue button (after a defeat, the back button): to the map.
        if (bench::resultLayer() != nullptr) {
            const float x = CGameManager::m_pPlayer->m_bWin ? win.width / 2 : win.width / 2 - 120;
            bench::Finger(1).tap({x, win.height / 2 - 50});
        }
        platform.step(kSettleFrames);
        // The headless backend's audio keeps a log of every call for the tests to read; it is
        // the instrument, not the game, so it does not count against the game's memory.
        if (auto* audio = dynamic_cast<engine::RecordingAudio*>(&engine::Audio::getInstance())) {
            audio->clearCalls();
        }
        if (bench::resultLayer() != nullptr) {
            std::printf("battle %d: the result layer did not go away\n", battle);
            return 1;
        }

        const long rss = bench::statusKb("VmRSS");
        if (battle == 10) after10 = rss;
        if (battle == 1 || battle == 10 || battle % 50 == 0 || battle == battles) {
            std::printf("after battle %3d: resident %.1f MB, peak %.1f MB\n", battle, rss / 1024.0,
                        bench::statusKb("VmHWM") / 1024.0);
            std::fflush(stdout);
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const long rss = bench::statusKb("VmRSS");
    std::printf("%d battles (%d not won), %lld frames in %.1f s\n", battles, lost, frames,
                took.count());
    if (after10 > 0) {
        std::printf("resident after %d battles against after 10: %+.1f %%\n", battles,
                    100.0 * static_cast<double>(rss - after10) / static_cast<double>(after10));
    }
    std::printf("peak resident %.1f MB\n", bench::statusKb("VmHWM") / 1024.0);
    return 0;
}
