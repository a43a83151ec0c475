#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Audio.h"

namespace wingfire::control {

/// Audio that hands every call to another Audio and notes the effect files started, so that a
/// scene dump can list them with a backend that keeps no record (the SDL mixer). The music
/// state is the inner audio's.
class EffectLogAudio final : public engine::Audio {
public:
    /// Wraps `inner`, which it owns; null wraps a RecordingAudio.
    explicit EffectLogAudio(std::unique_ptr<engine::Audio> inner);

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    [[nodiscard]] engine::MusicState getMusicState() const override;
    [[nodiscard]] std::string getMusicFile() const override;
    [[nodiscard]] bool isMusicLooping() const override;

    /// The effect files started since the previous take, in order.
    std::vector<std::string> takeEffectsStarted();
    /// The wrapped audio, owned by this object.
    [[nodiscard]] engine::Audio& getInner() const { return *m_inner; }

private:
    std::unique_ptr<engine::Audio> m_inner;
    std::vector<std::string> m_started;
};

/// The effect files started since the previous take, in order, from the process's audio: a
/// RecordingAudio (headless) or an EffectLogAudio. Empty for audio that keeps no record.
[[nodiscard]] std::vector<std::string> takeEffectsStarted();

}  // namespace wingfire::control
