#pragma once

#include <memory>
#include <string>

namespace engine {

/// Where the background music stands.
enum class MusicState { Stopped, Playing, Paused };

/// Background music and sound effects. The backend installs its implementation at start-up;
/// the game reaches it through getInstance(). Main thread only.
///
/// Music follows one state machine in every implementation: playing a file starts it from the
/// beginning (Playing); pause acts only on Playing music, resume only on Paused music; stop
/// returns to Stopped from anywhere.
class Audio {
public:
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    virtual ~Audio();

    /// The process-wide instance, owned by this class; a RecordingAudio until one is installed.
    static Audio& getInstance();
    /// Installs the process-wide instance, destroying the one before; null restores the default.
    static void setInstance(std::unique_ptr<Audio> audio);

    /// Starts the music file from its beginning, once or looped, replacing what played before.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    /// Stops the music.
    virtual void stopBackgroundMusic() = 0;
    /// Pauses playing music.
    virtual void pauseBackgroundMusic() = 0;
    /// Resumes paused music where it was paused.
    virtual void resumeBackgroundMusic() = 0;
    /// Starts a sound effect; returns its id (0 when it could not be started).
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    /// Pauses every sound effect that plays.
    virtual void pauseAllEffects() = 0;
    /// Resumes every paused sound effect.
    virtual void resumeAllEffects() = 0;
    /// Stops every sound effect.
    virtual void stopAllEffects() = 0;
    /// Where the music stands.
    [[nodiscard]] virtual MusicState getMusicState() const = 0;
    /// The file of the music that plays or is paused; "" when stopped.
    [[nodiscard]] virtual std::string getMusicFile() const = 0;
    /// Whether the music that plays or is paused loops.
    [[nodiscard]] virtual bool isMusicLooping() const = 0;

protected:
    Audio() = default;
};

}  // namespace engine
