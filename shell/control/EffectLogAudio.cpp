/*
 * Passes audio calls through to a wrapped backend while keeping a list of the effect files
 * requested. The list grows with each effect and is handed over whole when taken, so every request
 * is reported once. A free function does the same for whichever audio the process uses, so the
 * scene dump need not know which kind is installed.
 */
#include "EffectLogAudio.h"

#include <utility>

#include "engine/platform/RecordingAudio.h"

namespace wingfire::control {

EffectLogAudio::EffectLogAudio(std::unique_ptr<engine::Audio> inner) : m_inner(std::move(inner)) {
    // The forwarding methods use m_inner without a check, so it must not stay null after
    // construction.
    if (!m_inner) m_inner = std::make_unique<engine::RecordingAudio>();
}

void EffectLogAudio::playBackgroundMusic(const std::string& file, bool loop) {
    m_inner->playBackgroundMusic(file, loop);
}
void EffectLogAudio::stopBackgroundMusic() { m_inner->stopBackgroundMusic(); }
void EffectLogAudio::pauseBackgroundMusic() { m_inner->pauseBackgroundMusic(); }
void EffectLogAudio::resumeBackgroundMusic() { m_inner->resumeBackgroundMusic(); }

unsigned EffectLogAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    // Noted whether or not the device could play it: the dump tells what the game asked for.
    m_started.push_back(file);
    // The inner audio's return value is passed on unchanged, so callers see the same number as
    // without the wrapper.
    return m_inner->playEffect(file, loop, pitch, pan, gain);
}

void EffectLogAudio::pauseAllEffects() { m_inner->pauseAllEffects(); }
void EffectLogAudio::resumeAllEffects() { m_inner->resumeAllEffects(); }
void EffectLogAudio::stopAllEffects() { m_inner->stopAllEffects(); }
engine::MusicState EffectLogAudio::getMusicState() const { return m_inner->getMusicState(); }
std::string EffectLogAudio::getMusicFile() const { return m_inner->getMusicFile(); }
bool EffectLogAudio::isMusicLooping() const { return m_inner->isMusicLooping(); }

std::vector<std::string> EffectLogAudio::takeEffectsStarted() {
    std::vector<std::string> started;
    // Swapping with an empty vector hands over the entries without copying them and starts a new
    // list. A file played twice appears twice.
    started.swap(m_started);
    return started;
}

std::vector<std::string> takeEffectsStarted() {
    engine::Audio& audio = engine::Audio::getInstance();
    // A pointer cast gives null on a mismatch, so audio of neither kind ends with an empty list. A
    // wrapper answers from its own list, even when what it wraps is a RecordingAudio.
    if (auto* log = dynamic_cast<EffectLogAudio*>(&audio)) return log->takeEffectsStarted();
    std::vector<std::string> files;
    if (auto* recording = dynamic_cast<engine::RecordingAudio*>(&audio)) {
        for (const auto& call : recording->takeEffectsStarted()) files.push_back(call.file);
    }
    return files;
}

}  // namespace wingfire::control
