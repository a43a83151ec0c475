/*
 * Logs each playback call before acting on it, then passes music calls to the MusicTrack, whose
 * answer to pause and resume is ignored. Effects have no state beyond one shared pause flag and a
 * running id. m_effectsMark is an index into the log, so whatever shortens the log must move it
 * too.
 */
#include "engine/platform/RecordingAudio.h"

#include <utility>

namespace engine {

void RecordingAudio::record(Call call) {
    // The oldest half goes at once, so that keeping the log short costs little per call.
    if (m_calls.size() + 1 >= 2 * kKeptCalls) {
        // With 8191 calls held, 4096 go and 4095 stay, so the log has kKeptCalls once the new one
        // is added.
        const std::size_t dropped = m_calls.size() + 1 - kKeptCalls;
        m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<std::ptrdiff_t>(dropped));
        // The mark moves with its call: 5000 becomes 904, while 3000 becomes 0, as the call it
        // pointed at is gone.
        m_effectsMark = m_effectsMark > dropped ? m_effectsMark - dropped : 0;
    }
    m_calls.push_back(std::move(call));
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    record({.op = "playBackgroundMusic", .file = file, .loop = loop});
    m_music.play(file, loop);
}

void RecordingAudio::stopBackgroundMusic() {
    record({.op = "stopBackgroundMusic"});
    m_music.stop();
}

void RecordingAudio::pauseBackgroundMusic() {
    record({.op = "pauseBackgroundMusic"});
    m_music.pause();
}

void RecordingAudio::resumeBackgroundMusic() {
    record({.op = "resumeBackgroundMusic"});
    m_music.resume();
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    record(
        {.op = "playEffect", .file = file, .loop = loop, .pitch = pitch, .pan = pan, .gain = gain});
    // Ids start at 1 and are handed out even while effects are paused.
    return m_nextEffectId++;
}

void RecordingAudio::pauseAllEffects() {
    record({.op = "pauseAllEffects"});
    m_effectsPaused = true;
}

void RecordingAudio::resumeAllEffects() {
    record({.op = "resumeAllEffects"});
    m_effectsPaused = false;
}

void RecordingAudio::stopAllEffects() {
    record({.op = "stopAllEffects"});
    m_effectsPaused = false;
}

MusicState RecordingAudio::getMusicState() const { return m_music.getState(); }

std::string RecordingAudio::getMusicFile() const { return m_music.getFile(); }

bool RecordingAudio::isMusicLooping() const { return m_music.isLooping(); }

const std::vector<RecordingAudio::Call>& RecordingAudio::getCalls() const { return m_calls; }

void RecordingAudio::clearCalls() {
    m_calls.clear();
    m_effectsMark = 0;
}

std::vector<RecordingAudio::Call> RecordingAudio::takeEffectsStarted() {
    std::vector<Call> effects;
    for (std::size_t i = m_effectsMark; i < m_calls.size(); ++i) {
        if (m_calls[i].op == "playEffect") effects.push_back(m_calls[i]);
    }
    // Music calls are passed over as well, so the next take looks only at calls recorded from here
    // on.
    m_effectsMark = m_calls.size();
    return effects;
}

bool RecordingAudio::areEffectsPaused() const { return m_effectsPaused; }

}  // namespace engine
