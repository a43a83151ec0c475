/*
 * Keeps the process-wide audio backend in a Singleton, whose factory supplies a RecordingAudio
 * when no other has been installed.
 */
#include "engine/platform/Audio.h"

#include "engine/core/Singleton.h"
#include "engine/platform/RecordingAudio.h"

namespace engine {

Audio::~Audio() = default;

Audio& Audio::getInstance() {
    return Singleton<Audio>::get([] { return new RecordingAudio(); });
}

void Audio::setInstance(std::unique_ptr<Audio> audio) {
    Singleton<Audio>::replace(std::move(audio));
}

}  // namespace engine
