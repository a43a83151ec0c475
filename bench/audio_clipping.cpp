// Clipped samples of a busy battle's sound: the busiest battle (see BattleBench.h) runs in real
// time with the game's own sound through SDL_mixer into SDL's "disk" audio driver, which writes
// what a sound card would be given; the samples at or past full scale are counted. Once as the
// mix was before it had headroom (music and effects at full level, no limiter), once as it is.
// Target: 0 clipped samples as it is.
//   bench_audio_clipping [SECONDS]   (default 20 s of battle each)
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BattleBench.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/SdlAudio.h"

namespace {

struct Count {
    std::size_t samples = 0;
    std::size_t clipped = 0;
    float peak = 0;
};

Count countClipped(const std::string& file) {
    Count count;
    std::ifstream in(file, std::ios::binary);
    std::vector<float> block(1 << 16);
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()),
                static_cast<std::streamsize>(block.size() * sizeof(float)));
        const auto n = static_cast<std::size_t>(in.gcount()) / sizeof(float);
        for (std::size_t i = 0; i < n; ++i) {
            const float magnitude = std::fabs(block[i]);
            count.peak = std::max(count.peak, magnitude);
            if (magnitude >= 1.0f) ++count.clipped;
        }
        count.samples += n;
    }
    return count;
}

// One battle of `seconds` with the mix's headroom on or off; what reached the "device".
Count playBattle(bool headroom, double seconds, const std::string& file) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    engine::HeadlessPlatform platform(engine::Size(1080, 1920));
    bench::Game game(platform);
    {
        auto audio = std::make_unique<engine::SdlAudio>();
        audio->setHeadroom(headroom);
        if (!audio->open()) {
            std::fprintf(stderr, "the disk audio driver did not open\n");
            std::exit(1);
        }
        engine::Audio::setInstance(std::move(audio));
    }
    bench::BusiestBattle battle;
    if (!game.isLaunched() || !battle.open(game)) {
        std::fprintf(stderr, "the battle did not come up\n");
        std::exit(1);
    }
    bench::Finger finger;
    const auto frame = std::chrono::duration<double>(1.0 / 60.0);
    const auto start = std::chrono::steady_clock::now();
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        battle.prepare();
        finger.moveTo(battle.fingerAt());
        platform.step();
        battle.advance();
        // Real time, so that the effects start as far apart as in play.
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame * (i + 1)));
    }
    // Closing the device writes out the last of the file.
    engine::Audio::setInstance(nullptr);
    SDL_Quit();
    return countClipped(file);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (!(seconds > 0 && seconds <= 600)) {
        std::fprintf(stderr, "usage: bench_audio_clipping [SECONDS from 0 to 600]\n");
        return 2;
    }
    bench::ScratchDir dir;
    std::printf("%s\n", bench::machineLine().c_str());
    std::printf("%-26s %12s %10s %10s\n", "mix", "samples", "clipped", "peak");
    const std::pair<const char*, bool> mixes[] = {{"full level, no limiter", false},
                                                  {"with headroom", true}};
    int status = 0;
    for (const auto& [name, headroom] : mixes) {
        const Count count =
            playBattle(headroom, seconds, (std::filesystem::path(dir.path()) / "out.raw").string());
        std::printf("%-26s %12zu %10zu %10.3f\n", name, count.samples, count.clipped, count.peak);
        if (headroom && count.clipped != 0) status = 1;
    }
    return status;
}
