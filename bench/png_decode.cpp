// Decoding the pack's pictures as the game loads them (engine::decodePng on the bytes of the
// file): the three largest backgrounds and an atlas, one benchmark each, and every picture of
// the pack in one go. WINGFIRE_BENCH_ASSETS points at another pack.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace {

std::string packDir() {
    const char* other = std::getenv("WINGFIRE_BENCH_ASSETS");
    return other != nullptr && *other != '\0' ? other : WINGFIRE_ASSET_DIR;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void decodeFiles(benchmark::State& state, const std::vector<std::filesystem::path>& paths) {
    std::vector<std::vector<std::uint8_t>> files;
    std::int64_t pixels = 0;
    for (const auto& path : paths) {
        files.push_back(readFile(path));
        const auto image = engine::decodePng(files.back().data(), files.back().size());
        if (!image) {
            state.SkipWithError(("cannot decode " + path.string()).c_str());
            return;
        }
        pixels += static_cast<std::int64_t>(image->width) * image->height;
    }
    for (auto _ : state) {
        for (const auto& bytes : files) {
            auto image = engine::decodePng(bytes.data(), bytes.size());
            benchmark::DoNotOptimize(image);
        }
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pictures"] = static_cast<double>(files.size());
}

void BM_DecodePicture(benchmark::State& state, const char* name) {
    decodeFiles(state, {std::filesystem::path(packDir()) / "Image" / name});
}

void BM_DecodeWholePack(benchmark::State& state) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(packDir())) {
        // The generator's contact sheet is for review; the game never loads it.
        if (entry.path().extension() == ".png" && entry.path().filename() != "contact_sheet.png")
            paths.push_back(entry.path());
    }
    decodeFiles(state, paths);
}

}  // namespace

BENCHMARK_CAPTURE(BM_DecodePicture, bg1, "bg1.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePicture, bg2, "bg2.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePicture, mapbg2, "mapbg2.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePicture, enemy, "enemy.png")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWholePack)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
