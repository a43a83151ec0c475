#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/backends/sdl/PeakLimiter.h"
#include "engine/platform/Audio.h"
#include "engine/platform/MusicTrack.h"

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
/// Levels: the mix is in float, with headroom. Music plays at kMusicLevel and effects at
/// kEffectsLevel of full scale, times the player's music and effects volumes (0 to 100), and a
/// PeakLimiter turns loud moments down below full scale, so that many effects at once never
/// clip. Mute silences the output and keeps everything running.
///
/// The device opens on open() or on the first call that needs it, not on construction:
/// finding no sound card can take a tenth of a second, which must not delay the first frame.
/// When no audio device can be opened (as on CI), the object runs silent: every call keeps the
/// state machine, nothing is played, this is said in one line on stderr, and the sound
/// libraries' own complaints are kept off the console.
class SdlAudio final : public Audio {
public:
    /// A mixer with no device open yet.
    SdlAudio();
    /// Stops everything, frees what was decoded and closes the device.
    ~SdlAudio() override;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    [[nodiscard]] MusicState getMusicState() const override { return m_track.getState(); }
    [[nodiscard]] std::string getMusicFile() const override { return m_track.getFile(); }
    [[nodiscard]] bool isMusicLooping() const override { return m_track.isLooping(); }

    /// Opens the audio device and the mixer unless that was done or tried before; false when
    /// no device could be opened.
    bool open();
    /// Whether no device could be opened, so nothing is heard (opens the device first).
    [[nodiscard]] bool isSilent() { return !open(); }

    /// The player's music volume, 0 (silent) to 100 (the full level).
    void setMusicVolume(int volume);
    [[nodiscard]] int getMusicVolume() const { return m_musicVolume; }
    /// The player's effects volume, 0 to 100; applies to effects that play as well.
    void setEffectsVolume(int volume);
    [[nodiscard]] int getEffectsVolume() const { return m_effectsVolume; }
    /// Silences the whole output (or brings it back) without stopping anything.
    void setMuted(bool muted);
    [[nodiscard]] bool isMuted() const { return m_muted; }
    /// Off, music and effects play at full level with no limiter (the mix as it was before
    /// it had headroom); for measuring what the headroom saves. On by default.
    void setHeadroom(bool on);

    /// The music's share of full scale at volume 100.
    static constexpr float kMusicLevel = 0.5f;
    /// An effect's share of full scale at gain 1 and volume 100.
    static constexpr float kEffectsLevel = 0.7f;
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
    void applyMusicVolume();
    void applyEffectVolume(int channel);
    static void postMix(void* self, unsigned char* stream, int length);

    bool m_openTried = false;
    bool m_open = false;
    int m_musicVolume = 100;
    int m_effectsVolume = 100;
    bool m_muted = false;
    std::atomic<bool> m_headroom{true};
    std::atomic<bool> m_silenced{false};
    std::unique_ptr<PeakLimiter> m_limiter;  // used by the audio thread only
    std::array<float, kChannels> m_channelGain{};
    bool m_mixerInitialised = false;
    _Mix_Music* m_music = nullptr;
    MusicTrack m_track;
    bool m_effectsPaused = false;
    unsigned m_nextEffectId = 1;

    std::unordered_map<std::string, CachedChunk> m_chunks;
    std::list<std::string> m_chunkUse;  // most recently played first
    std::unordered_set<std::string> m_complainedAbout;
};

}  // namespace engine
