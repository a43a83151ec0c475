/*
 * Plays small generated tones through the SDL audio backend and checks its bookkeeping against
 * what SDL_mixer itself reports. The music test runs the same steps on this backend and on a
 * recording one and compares state, file and looping after each. The driver is chosen through the
 * environment before the backend is built, so the declarations in each test must keep that order.
 * Without a device the bookkeeping checks still apply, and the questions to the mixer are skipped.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/sdl/SdlAudio.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/platform/SearchPathScope.h"
#include "engine/platform/TempDir.h"

namespace engine::test {
namespace {

// A short mono 16-bit PCM tone as a WAV file, which SDL_mixer reads without any decoder.
std::string wavFile(double seconds, double hertz) {
    const int rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size leaves out its own eight-byte header: half a second is 11025 samples, 22050
    // data bytes and a size of 22086.
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    // Sixteen bytes of format follow: PCM, one channel, the rate, 44100 bytes a second, two bytes
    // a frame and 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        double v = std::sin(2 * M_PI * hertz * i / rate) * 8000;
        // The value goes through the signed type first, because converting a negative double
        // straight to an unsigned integer is undefined behaviour; -1 becomes the bytes ff ff.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

// Chooses SDL's audio driver for one test and restores the environment afterwards.
class AudioDriver {
public:
    explicit AudioDriver(const char* driver) {
        // The old value is copied at once, since setenv may invalidate the pointer from getenv. An
        // empty m_old records that the variable was not set, and the destructor then removes it.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriver() {
        if (m_old)
            ::setenv("SDL_AUDIODRIVER", m_old->c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;

private:
    std::optional<std::string> m_old;
};

// "dummy" opens a device that plays into nothing; "none" names no driver, so no device opens
// (as on a machine without sound).
class SdlAudioStateTest : public ::testing::TestWithParam<const char*> {
protected:
    // Nothing may write missing.wav here: the music steps and the effects test rely on its
    // absence.
    void SetUp() override {
        writeFile(m_dir / "title.wav", wavFile(0.5, 440));
        writeFile(m_dir / "stage.wav", wavFile(0.5, 660));
    }
    [[nodiscard]] std::string path(const std::string& name) const { return m_dir / name; }

    TempDir m_dir;
    // Built from m_dir, so it has to be declared after it; it is also destroyed first.
    engine::test::SearchPathScope m_readable{m_dir.path()};
};

TEST_P(SdlAudioStateTest, MusicKeepsTheStateMachineOfRecordingAudio) {
    AudioDriver driver(GetParam());
    // Capturing starts before the backend is built, so that a message from its constructor is
    // counted too.
    testing::internal::CaptureStderr();
    SdlAudio audio;
    RecordingAudio reference;
    const std::string title = path("title.wav");
    const std::string stage = path("stage.wav");
    const std::string missing = path("missing.wav");

    struct Step {
        const char* name;
        std::function<void(Audio&)> run;
    };
    // Each step starts from the state the one before left, so reordering them changes what is
    // tested. The stage tone plays only once and must still be sounding at the check after it.
    const std::vector<Step> steps = {
        {"resume while stopped", [](Audio& a) { a.resumeBackgroundMusic(); }},
        {"pause while stopped", [](Audio& a) { a.pauseBackgroundMusic(); }},
        {"play looped", [&](Audio& a) { a.playBackgroundMusic(title, true); }},
        {"resume while playing", [](Audio& a) { a.resumeBackgroundMusic(); }},
        {"pause", [](Audio& a) { a.pauseBackgroundMusic(); }},
        {"pause again", [](Audio& a) { a.pauseBackgroundMusic(); }},
        {"resume", [](Audio& a) { a.resumeBackgroundMusic(); }},
        {"play another once", [&](Audio& a) { a.playBackgroundMusic(stage, false); }},
        {"pause", [](Audio& a) { a.pauseBackgroundMusic(); }},
        {"play while paused", [&](Audio& a) { a.playBackgroundMusic(title, true); }},
        {"stop", [](Audio& a) { a.stopBackgroundMusic(); }},
        {"resume after stop", [](Audio& a) { a.resumeBackgroundMusic(); }},
        {"play a missing file", [&](Audio& a) { a.playBackgroundMusic(missing, true); }},
        {"pause it", [](Audio& a) { a.pauseBackgroundMusic(); }},
        {"stop it", [](Audio& a) { a.stopBackgroundMusic(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(audio);
        step.run(reference);
        EXPECT_EQ(audio.getMusicState(), reference.getMusicState());
        EXPECT_EQ(audio.getMusicFile(), reference.getMusicFile());
        EXPECT_EQ(audio.isMusicLooping(), reference.isMusicLooping());
        if (!audio.isSilent()) {
            // The mixer really follows: music that reads as playing is heard (unless its file
            // is missing), paused music is paused.
            bool heard =
                audio.getMusicState() != MusicState::Stopped && audio.getMusicFile() != missing;
            EXPECT_EQ(Mix_PlayingMusic() != 0, heard);
            if (heard) {
                EXPECT_EQ(Mix_PausedMusic() != 0, audio.getMusicState() == MusicState::Paused);
            }
        }
    }

    std::string said = testing::internal::GetCapturedStderr();
    bool silent = std::string(GetParam()) == "none";
    EXPECT_EQ(audio.isSilent(), silent);
    auto count = [&](const std::string& needle) {
        int n = 0;
        for (std::size_t at = said.find(needle); at != std::string::npos;
             at = said.find(needle, at + 1))
            ++n;
        return n;
    };
    // Over all fifteen steps the missing device must be reported once, not once per step; with the
    // dummy driver the message must not appear.
    EXPECT_EQ(count("running silent"), silent ? 1 : 0) << said;
}

TEST_P(SdlAudioStateTest, EffectsStartPauseResumeAndStop) {
    AudioDriver driver(GetParam());
    SdlAudio audio;
    const std::string tone = path("title.wav");

    // Looped, so that it is still playing at the mixer checks below, however long they take; ids
    // must be non-zero even without a device.
    unsigned first = audio.playEffect(tone, true, 1.5f, -0.5f, 0.25f);
    unsigned second = audio.playEffect(tone);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio.playEffect(path("missing.wav")), 0u);

    audio.pauseAllEffects();
    EXPECT_TRUE(audio.areEffectsPaused());
    if (!audio.isSilent()) {
        EXPECT_GE(Mix_Paused(-1), 1);
    }
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.areEffectsPaused());
    if (!audio.isSilent()) {
        EXPECT_EQ(Mix_Paused(-1), 0);
        EXPECT_GE(Mix_Playing(-1), 1);  // the looped one at least
    }
    audio.pauseAllEffects();
    // Stopping also has to end the pause: the flag is checked with no resume in between.
    audio.stopAllEffects();
    EXPECT_FALSE(audio.areEffectsPaused());
    if (!audio.isSilent()) {
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlAudioStateTest, ::testing::Values("dummy", "none"));

TEST(SdlAudioCache, StaysSmallAndNeverFreesAChunkThatPlays) {
    AudioDriver driver("dummy");
    TempDir dir;
    engine::test::SearchPathScope readable(dir.path());
    SdlAudio audio;
    ASSERT_FALSE(audio.isSilent());
    // Eight more files than the cache holds, each under its own name, so entries have to be pushed
    // out while their chunks are in use.
    const std::size_t files = SdlAudio::kEffectCacheSize + 8;
    for (std::size_t i = 0; i < files; ++i) {
        std::string file = dir / ("effect" + std::to_string(i) + ".wav");
        writeFile(file, wavFile(0.3, 200.0 + 10.0 * static_cast<double>(i)));
        // Looped, so every one still plays when it is pushed out of the cache.
        EXPECT_NE(audio.playEffect(file, true), 0u) << i;
    }
    EXPECT_EQ(audio.getCachedEffectCount(), SdlAudio::kEffectCacheSize);
    // The mixer keeps mixing while evicted chunks are gone; a freed chunk in use would show
    // under the sanitizers here.
    SDL_Delay(50);
    EXPECT_LE(Mix_Playing(-1), SdlAudio::kChannels);
}

}  // namespace
}  // namespace engine::test
