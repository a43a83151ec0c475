#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/Audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace engine {

/// Music and effects through SDL_mixer. File names are resolved through FileUtils.
///
/// The music keeps the state machine of Audio whatever the device does, so the game observes
/// the same file, loop flag and state as with RecordingAudio; in particular music played once
/// still reads as Playing after its last note, as it does there.
///
/// Effects: the gain is the channel volume, the pan (-1 left .. 1 right) goes through
/// Mix_SetPanning, and the pitch is ignored (SDL_mixer cannot resample a playing chunk).
/// Decoded effects stay in a small cache, the least recently played dropped first.
///
/// When no audio device can be opened (as on CI), the object runs silent: every call keeps the
/// state machine, nothing is played, and this is said once on stderr.
class SdlAudio final : public Audio {
public:
    /// Opens the audio device and the mixer; silent when that fails.
    SdlAudio();
    /// Stops everything, frees what was decoded and closes the device.
    ~SdlAudio() override;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    [[nodiscard]] MusicState getMusicState() const override { return m_musicState; }
    [[nodiscard]] std::string getMusicFile() const override { return m_musicFile; }
    [[nodiscard]] bool isMusicLooping() const override { return m_musicLooping; }

    /// Whether no device could be opened, so nothing is heard.
    [[nodiscard]] bool isSilent() const { return !m_open; }
    /// Whether effects are paused: after pauseAllEffects(), until resumeAllEffects() or
    /// stopAllEffects().
    [[nodiscard]] bool areEffectsPaused() const { return m_effectsPaused; }
    /// Number of decoded effects held in the cache.
    [[nodiscard]] std::size_t getCachedEffectCount() const { return m_chunks.size(); }

    /// How many decoded effects the cache holds at most.
    static constexpr std::size_t kEffectCacheSize = 32;
    /// How many effects can sound at once.
    static constexpr int kChannels = 32;

private:
    struct CachedChunk {
        Mix_Chunk* chunk;
        std::list<std::string>::iterator use;
    };

    Mix_Chunk* chunkFor(const std::string& fullPath);
    void freeMusic();
    void complainOnce(const std::string& what, const std::string& file);

    bool m_open = false;
    bool m_mixerInitialised = false;
    _Mix_Music* m_music = nullptr;
    MusicState m_musicState = MusicState::Stopped;
    std::string m_musicFile;
    bool m_musicLooping = false;
    bool m_effectsPaused = false;
    unsigned m_nextEffectId = 1;

    std::unordered_map<std::string, CachedChunk> m_chunks;
    std::list<std::string> m_chunkUse;  // most recently played first
    std::unordered_set<std::string> m_complainedAbout;
};

}  // namespace engine
