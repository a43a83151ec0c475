/*
 * Holds the one Audio object of the process in a function-local static, creating a RecordingAudio
 * on request whenever the slot is empty.
 */
#include "engine/platform/Audio.h"

#include "engine/platform/RecordingAudio.h"

namespace engine {
namespace {

std::unique_ptr<Audio>& instanceSlot() {
    static std::unique_ptr<Audio> instance;
    return instance;
}

}  // namespace

Audio::~Audio() = default;

Audio& Audio::getInstance() {
    std::unique_ptr<Audio>& instance = instanceSlot();
    if (!instance) instance = std::make_unique<RecordingAudio>();
    return *instance;
}

void Audio::setInstance(std::unique_ptr<Audio> audio) { instanceSlot() = std::move(audio); }

}  // namespace engine
