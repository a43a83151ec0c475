#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"
#include "engine/platform/MusicTrack.h"

namespace engine {

/// Audio that plays nothing and records its calls in order, keeping the music state machine
/// of Audio. The headless backend and the tests use it; scene dumps take the effects started
/// since their last look out of it. The log keeps the latest calls only (at least
/// kKeptCalls), so that an endless headless run does not grow.
class RecordingAudio : public Audio {
public:
    /// One recorded call: the operation's name (as the method is named) and its arguments;
    /// arguments an operation does not take keep their defaults.
    struct Call {
        std::string op{};
        std::string file{};
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        bool operator==(const Call&) const = default;
    };

    /// Calls the log always keeps; it holds fewer than twice as many.
    static constexpr std::size_t kKeptCalls = 4096;

    RecordingAudio() = default;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    [[nodiscard]] MusicState getMusicState() const override;
    [[nodiscard]] std::string getMusicFile() const override;
    [[nodiscard]] bool isMusicLooping() const override;

    /// The calls since construction or clearCalls(), in order, at most the latest 2 *
    /// kKeptCalls - 1 of them (also calls the state machine ignored, such as a resume of music
    /// that was not paused).
    [[nodiscard]] const std::vector<Call>& getCalls() const;
    /// Forgets the recorded calls (not the music state).
    void clearCalls();
    /// The playEffect calls made since the previous take (or clearCalls()), in order; of more
    /// than kKeptCalls calls between two takes, only those the log still holds.
    std::vector<Call> takeEffectsStarted();
    /// Whether effects are paused: after pauseAllEffects(), until resumeAllEffects() or
    /// stopAllEffects().
    [[nodiscard]] bool areEffectsPaused() const;

private:
    void record(Call call);

    std::vector<Call> m_calls;
    std::size_t m_effectsMark = 0;
    MusicTrack m_music;
    bool m_effectsPaused = false;
    unsigned m_nextEffectId = 1;
};

}  // namespace engine
