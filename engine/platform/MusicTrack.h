#pragma once

#include <string>

#include "engine/platform/Audio.h"

namespace engine {

/// The music state machine that every Audio keeps (see Audio): playing a file starts it from
/// the beginning, pause acts only on playing music, resume only on paused music, stop returns to
/// Stopped from anywhere. The Audio carries out on its device whatever the calls here allow.
class MusicTrack {
public:
    /// `file` starts from its beginning, once or looped.
    void play(const std::string& file, bool loop);
    /// Back to Stopped, with no file.
    void stop();
    /// Playing music pauses; false, and nothing changes, when none plays.
    bool pause();
    /// Paused music plays on; false, and nothing changes, when none is paused.
    bool resume();

    [[nodiscard]] MusicState getState() const { return m_state; }
    /// The file that plays or is paused; "" when stopped.
    [[nodiscard]] const std::string& getFile() const { return m_file; }
    [[nodiscard]] bool isLooping() const { return m_looping; }

private:
    MusicState m_state = MusicState::Stopped;
    std::string m_file;
    bool m_looping = false;
};

}  // namespace engine
