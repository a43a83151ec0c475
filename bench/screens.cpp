// Building each screen: the time CGameEvents::startFlipInterface takes for scenes 1 to 5 (start
// menu, level map, hangar, upgrade screen, battle), which builds the whole screen and starts the
// cross-fade to it. "cold" builds each time with the texture, sprite-frame and animation caches
// emptied first (only the atlas the logo loads at start-up is back), so that nothing has been
// decoded ahead and the build decodes every picture itself; "warm" builds with the caches as the
// previous visit left them. Between builds the cross-fade runs out untimed. The road below is
// the first visit as a player meets it, with the pictures decoded ahead by the screen before.
// Target: at most 50 ms a screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"

namespace {

constexpr const char* kScreenNames[] = {"",       "start menu", "level map",
                                        "hangar", "upgrade",    "battle"};

constexpr const char* kScreenClasses[] = {"",           "StartMenu",    "GameMapLayer",
                                          "PlaneLayer", "ShengJiLayer", "CGameManager"};

// Frames that let a cross-fade (0.5 s) run out, so that only the new screen is on the stage.
constexpr int kSettleFrames = 40;
// What a cross-fade lasts on a device; input is off meanwhile, so no tap can come sooner.
constexpr auto kCrossFadeWallTime = std::chrono::milliseconds(500);

// Whether the screen of `scene` is what the stage shows.
bool isOnStage(int scene) {
    const engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (running == nullptr || running->getChildrenCount() == 0) return false;
    return std::string(running->getChildren().front()->getClassName()) == kScreenClasses[scene];
}

void emptyCaches() {
    engine::TextureCache::getInstance().removeAllTextures();
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::AnimationCache::getInstance().removeAll();
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plane.plist", "plane.png");
}

void BM_BuildScreen(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    engine::HeadlessPlatform platform(engine::Size(1080, 1920));
    bench::Game game(platform);
    if (!game.isLaunched()) {
        state.SkipWithError("the game did not start");
        return;
    }
    // Past the logo, as a player is when any screen is opened.
    platform.step(90);
    GameData* data = GameData::shareGameData();
    data->m_iCurLevel = 0;
    data->m_iGameMode = 1;
    Config::sharedConfig()->readJson("level_0.json");

    std::vector<double> millis;
    for (auto _ : state) {
        // Off the screen under test, so that every build replaces another screen.
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        platform.step(2);
        if (cold) emptyCaches();
        const auto start = std::chrono::steady_clock::now();
        CGameEvents::startFlipInterface(scene);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        millis.push_back(took.count() * 1e3);
        platform.step(kSettleFrames);
        if (!isOnStage(scene)) {
            state.SkipWithError("the screen did not come up");
            return;
        }
    }
    const bench::Summary s = bench::summarize(millis);
    state.counters["p50_ms"] = s.p50;
    state.counters["max_ms"] = s.max;
    state.SetLabel(std::string(kScreenNames[scene]) + (cold ? ", cold caches" : ", warm caches"));
}
BENCHMARK(BM_BuildScreen)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 0}})
    ->ArgNames({"scene", "cold"})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first visit of each screen as a player meets them in a new process, by the buttons the
// screens have: past the logo (which builds the start menu itself), to the hangar, on to the
// level map, into a battle, back to the map, back to the start menu, to the upgrade screen.
// Each build is timed; the counters hold each screen's first build in the process (the start
// menu's second), the median over the iterations. The headless frames run faster than real
// time, so after each build the benchmark also lets the cross-fade's wall time pass (untimed),
// as the decoding workers have it on a device.
void BM_FirstVisitsAlongTheRoad(benchmark::State& state) {
    constexpr int kRoad[] = {3, 2, 5, 2, 1, 4};
    std::vector<std::vector<double>> millis(6);
    for (auto _ : state) {
        state.PauseTiming();
        engine::HeadlessPlatform platform(engine::Size(1080, 1920));
        bench::Game game(platform);
        if (!game.isLaunched()) {
            state.SkipWithError("the game did not start");
            return;
        }
        platform.step(90);
        std::this_thread::sleep_for(kCrossFadeWallTime);
        GameData* data = GameData::shareGameData();
        data->m_iCurLevel = 0;
        data->m_iGameMode = 1;
        Config::sharedConfig()->readJson("level_0.json");
        double total = 0;
        std::vector<bool> seen(6, false);
        for (int scene : kRoad) {
            const auto start = std::chrono::steady_clock::now();
            CGameEvents::startFlipInterface(scene);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (!seen[static_cast<std::size_t>(scene)]) {
                millis[static_cast<std::size_t>(scene)].push_back(took.count() * 1e3);
            }
            seen[static_cast<std::size_t>(scene)] = true;
            total += took.count();
            std::this_thread::sleep_for(kCrossFadeWallTime);
            platform.step(kSettleFrames);
            if (!isOnStage(scene)) {
                state.SkipWithError("the screen did not come up");
                return;
            }
        }
        state.SetIterationTime(total);
        state.ResumeTiming();
    }
    for (int scene : kRoad) {
        const std::string name = kScreenNames[scene];
        state.counters[name.substr(0, name.find(' ')) + "_ms"] =
            bench::summarize(millis[static_cast<std::size_t>(scene)]).p50;
    }
}
BENCHMARK(BM_FirstVisitsAlongTheRoad)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
