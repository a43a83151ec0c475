/*
 * Keeps state, file name and loop flag in step: only play() and stop() touch the file and the
 * flag, so pause and resume keep the same music.
 */
#include "engine/platform/MusicTrack.h"

namespace engine {

void MusicTrack::play(const std::string& file, bool loop) {
    m_state = MusicState::Playing;
    m_file = file;
    m_looping = loop;
}

void MusicTrack::stop() {
    m_state = MusicState::Stopped;
    m_file.clear();
    m_looping = false;
}

bool MusicTrack::pause() {
    if (m_state != MusicState::Playing) return false;
    m_state = MusicState::Paused;
    return true;
}

bool MusicTrack::resume() {
    if (m_state != MusicState::Paused) return false;
    m_state = MusicState::Playing;
    return true;
}

}  // namespace engine
