#include "engine/backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

constexpr int kSampleRate = 44100;

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints its search for one, eight lines, on stderr; the one line
// that matters is the game's own. SDL loads ALSA itself, so its error hook is reached the same
// way; where there is no ALSA there is nothing to quieten.
void quietenAlsa() {
#if !defined(__EMSCRIPTEN__)  // a browser has no ALSA, nor libraries to load
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaMessage);
        // Kept loaded: the hook lives in the library SDL goes on using.
#endif
}

}  // namespace

SdlAudio::SdlAudio() = default;

bool SdlAudio::open() {
    if (m_openTried) return m_open;
    m_openTried = true;
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "wingfire: no audio device (%s); running silent\n", SDL_GetError());
        return false;
    }
    // Decoders that are missing only make their files unplayable; WAV needs none.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    m_mixerInitialised = true;
    // Float, so that a sum past full scale reaches the limiter whole instead of clipped.
    if (Mix_OpenAudio(kSampleRate, AUDIO_F32SYS, 2, 1024) != 0) {
        std::fprintf(stderr, "wingfire: no audio device (%s); running silent\n", Mix_GetError());
        Mix_Quit();
        m_mixerInitialised = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    int rate = kSampleRate;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // The limiter needs the float stereo it asked for; a device that insists on another format
    // still mutes.
    if (format == AUDIO_F32SYS && channels == 2) m_limiter = std::make_unique<PeakLimiter>(rate);
    Mix_SetPostMix(&SdlAudio::postMix, this);
    applyMusicVolume();
    // The mixer marks a paused channel with the tick count, and a mark of 0 reads as "not
    // paused": a pause in the first millisecond after start-up would be lost.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    m_open = true;
    return true;
}

void SdlAudio::postMix(void* self, unsigned char* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    const bool silenced = audio->m_silenced.load(std::memory_order_relaxed);
    if (audio->m_limiter && audio->m_headroom.load(std::memory_order_relaxed)) {
        const std::size_t frames =
            static_cast<std::size_t>(std::max(0, length)) / (2 * sizeof(float));
        audio->m_limiter->process(reinterpret_cast<float*>(stream), frames, silenced ? 0.0f : 1.0f);
    } else if (silenced) {
        // Zero is silence in every signed format, float included.
        SDL_memset(stream, 0, static_cast<std::size_t>(std::max(0, length)));
    }
}

void SdlAudio::applyMusicVolume() {
    const float level =
        m_headroom ? kMusicLevel * static_cast<float>(m_musicVolume) / 100.0f : 1.0f;
    Mix_VolumeMusic(static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
}

void SdlAudio::applyEffectVolume(int channel) {
    const float gain = m_channelGain[static_cast<std::size_t>(channel)];
    const float level =
        m_headroom ? kEffectsLevel * static_cast<float>(m_effectsVolume) / 100.0f : 1.0f;
    Mix_Volume(channel, static_cast<int>(
                            std::lround(std::clamp(gain * level, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudio::setMusicVolume(int volume) {
    m_musicVolume = std::clamp(volume, 0, 100);
    if (m_open) applyMusicVolume();
}

void SdlAudio::setEffectsVolume(int volume) {
    m_effectsVolume = std::clamp(volume, 0, 100);
    if (!m_open) return;
    for (int channel = 0; channel < kChannels; ++channel) applyEffectVolume(channel);
}

void SdlAudio::setMuted(bool muted) {
    m_muted = muted;
    m_silenced = muted;
}

void SdlAudio::setHeadroom(bool on) {
    m_headroom = on;
    if (!m_open) return;
    applyMusicVolume();
    for (int channel = 0; channel < kChannels; ++channel) applyEffectVolume(channel);
}

SdlAudio::~SdlAudio() {
    if (m_open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_SetPostMix(nullptr, nullptr);
    }
    freeMusic();
    for (auto& [path, cached] : m_chunks) Mix_FreeChunk(cached.chunk);
    m_chunks.clear();
    if (m_open) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (m_mixerInitialised) Mix_Quit();
}

void SdlAudio::complainOnce(const std::string& what, const std::string& file) {
    if (!m_complainedAbout.insert(file).second) return;
    std::fprintf(stderr, "wingfire: cannot %s %s: %s\n", what.c_str(), file.c_str(),
                 Mix_GetError());
}

void SdlAudio::freeMusic() {
    if (!m_music) return;
    if (m_open) Mix_HaltMusic();
    Mix_FreeMusic(m_music);
    m_music = nullptr;
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    m_track.play(file, loop);
    freeMusic();
    if (!open()) return;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        SDL_SetError("file not found");
        complainOnce("play music", file);
        return;
    }
    m_music = Mix_LoadMUS(path.c_str());
    if (!m_music) {
        complainOnce("play music", file);
        return;
    }
    if (Mix_PlayMusic(m_music, loop ? -1 : 0) != 0) complainOnce("play music", file);
}

void SdlAudio::stopBackgroundMusic() {
    m_track.stop();
    freeMusic();
}

void SdlAudio::pauseBackgroundMusic() {
    if (!m_track.pause()) return;
    if (m_open && m_music) Mix_PauseMusic();
}

void SdlAudio::resumeBackgroundMusic() {
    if (!m_track.resume()) return;
    if (m_open && m_music) Mix_ResumeMusic();
}

Mix_Chunk* SdlAudio::chunkFor(const std::string& fullPath) {
    auto found = m_chunks.find(fullPath);
    if (found != m_chunks.end()) {
        m_chunkUse.splice(m_chunkUse.begin(), m_chunkUse, found->second.use);
        return found->second.chunk;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) return nullptr;
    if (m_chunks.size() >= kEffectCacheSize) {
        const std::string& oldest = m_chunkUse.back();
        Mix_Chunk* evicted = m_chunks.at(oldest).chunk;
        // A chunk must not be freed while a channel still reads it.
        for (int channel = 0; channel < kChannels; ++channel) {
            if (Mix_GetChunk(channel) == evicted) Mix_HaltChannel(channel);
        }
        Mix_FreeChunk(evicted);
        m_chunks.erase(oldest);
        m_chunkUse.pop_back();
    }
    m_chunkUse.push_front(fullPath);
    m_chunks.emplace(fullPath, CachedChunk{chunk, m_chunkUse.begin()});
    return chunk;
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                              float gain) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) return 0;
    if (!open()) return m_nextEffectId++;

    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) {
        complainOnce("play effect", file);
        return 0;
    }
    // The channel is chosen first so that its volume and panning are in place before the first
    // sample plays.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return 0;  // every channel is busy: the effect is dropped
    m_channelGain[static_cast<std::size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
    applyEffectVolume(channel);
    float p = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    // Full volume on both sides removes the panning a channel kept from its last effect.
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return 0;
    return m_nextEffectId++;
}

void SdlAudio::pauseAllEffects() {
    m_effectsPaused = true;
    if (m_open) Mix_Pause(-1);
}

void SdlAudio::resumeAllEffects() {
    m_effectsPaused = false;
    if (m_open) Mix_Resume(-1);
}

void SdlAudio::stopAllEffects() {
    m_effectsPaused = false;
    if (m_open) Mix_HaltChannel(-1);
}

}  // namespace engine
