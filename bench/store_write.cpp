// The player's progress written in play: a coin pick-up outside a frame (GameData::addMoney,
// which stores the balance and flushes the key-value store: one commit), a shower of 20 or 50
// of them in one frame of the Director (one commit at the frame's end), and a save of
// "myplane.json" (GameData::setHero, which saves the list). Each writes to a directory on the
// real disk, as the game does; WINGFIRE_BENCH_DIR picks another one. A commit is on disk when
// it returns (the store syncs its log at each one), against a kill and a power cut alike.
//
// The figures are per call, from the clock around each one: p50, p99, p99.9 and the worst, in
// microseconds. BM_CoinPickUpSyncedEachTime adds a checkpoint (the log copied into the file,
// two more syncs) after each write, for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/Config.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Node.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh writable directory for the whole run, made before the first benchmark and removed
// after the last, while the store that writes into it is still alive.
class BenchDirectory {
public:
    BenchDirectory() {
        const char* chosen = std::getenv("WINGFIRE_BENCH_DIR");
        const fs::path base = chosen != nullptr ? fs::path(chosen) : fs::temp_directory_path();
        std::string pattern = (base / "wingfire-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
        engine::FileUtils::getInstance().setWritablePath(m_path);
    }
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;
    ~BenchDirectory() {
        GameData::purge();
        engine::KeyValueStore::getInstance().close();
        std::error_code error;
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }

    [[nodiscard]] bool isUsable() const { return !m_path.empty(); }

private:
    std::string m_path;
};

// Collects the time of each call and reports its percentiles as counters.
class Samples {
public:
    explicit Samples(std::size_t expected) { m_us.reserve(expected); }

    template <class Call>
    void time(Call&& call) {
        const Clock::time_point start = Clock::now();
        call();
        m_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    void report(benchmark::State& state) {
        if (m_us.empty()) return;
        std::sort(m_us.begin(), m_us.end());
        auto at = [this](double fraction) {
            return m_us[std::min(
                m_us.size() - 1,
                static_cast<std::size_t>(fraction * static_cast<double>(m_us.size())))];
        };
        state.counters["p50_us"] = at(0.50);
        state.counters["p99_us"] = at(0.99);
        state.counters["p999_us"] = at(0.999);
        state.counters["max_us"] = m_us.back();
    }

private:
    std::vector<double> m_us;
};

GameData* freshGame() {
    GameData::purge();
    Config::purge();
    engine::KeyValueStore::getInstance().close();
    return GameData::shareGameData();
}

void BM_CoinPickUp(benchmark::State& state) {
    GameData* data = freshGame();
    Samples samples(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) samples.time([data] { data->addMoney(1); });
    samples.report(state);
}
// 100 times the checkpoint interval, so that the checkpoints are in the figures at their rate.
BENCHMARK(BM_CoinPickUp)
    ->Iterations(100 * engine::KeyValueStore::kCheckpointFrames)
    ->Unit(benchmark::kMicrosecond);

// A frame of the Director (nothing on the stage) whose update picks up the coins; the frames
// start 1/60 s apart as a display's do (the time between them is not measured), or, with a
// second argument of 0, back to back, where the sync of one frame (on the store's thread) is
// still under way when the next begins and waits for it.
void BM_CoinShower(benchmark::State& state) {
    GameData* data = freshGame();
    const auto coins = static_cast<int>(state.range(0));
    const bool paced = state.range(1) != 0;
    engine::RefPtr<engine::Node> ticker(engine::Node::create());
    engine::Director& director = engine::Director::getInstance();
    director.getScheduler().scheduleUpdate(
        [data, coins](float) {
            for (int coin = 0; coin < coins; ++coin) data->addMoney(1);
        },
        ticker.get());
    Samples samples(static_cast<std::size_t>(state.max_iterations));
    auto next = Clock::now();
    for (auto _ : state) {
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        samples.time([&director] { director.mainLoop(1.0f / 60); });
    }
    director.getScheduler().unscheduleUpdate(ticker.get());
    engine::KeyValueStore::getInstance().waitForLogSync();
    samples.report(state);
}
BENCHMARK(BM_CoinShower)
    ->Args({20, 1})
    ->Args({50, 1})
    ->Args({20, 0})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_CoinPickUpSyncedEachTime(benchmark::State& state) {
    GameData* data = freshGame();
    Samples samples(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        samples.time([data] {
            data->addMoney(1);
            engine::KeyValueStore::getInstance().sync();
        });
    }
    samples.report(state);
}
BENCHMARK(BM_CoinPickUpSyncedEachTime)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_SaveOwnedPlanes(benchmark::State& state) {
    GameData* data = freshGame();
    // The hangar's full collection: six planes.
    for (int type = 2; type <= 6; ++type)
        data->addHero(Config::sharedConfig()->getPlaneType().at(type));
    PlaneType plane = Config::sharedConfig()->getPlaneType().at(1);
    Samples samples(static_cast<std::size_t>(state.max_iterations));
    int level = 0;
    for (auto _ : state) {
        plane.index0 = level++ % 11;
        samples.time([data, &plane] { data->setHero(plane); });
    }
    samples.report(state);
}
BENCHMARK(BM_SaveOwnedPlanes)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BenchDirectory directory;
    if (!directory.isUsable()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
