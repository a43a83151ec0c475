/*
 * Builds a frame animation in one step from a list of sprite frames, keeping its own reference to
 * each frame that is not null.
 */
#include "engine/scene/Animation.h"

#include <cmath>

namespace engine {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    m_frames.reserve(frames.size());
    for (SpriteFrame* frame : frames) {
        if (frame != nullptr) m_frames.emplace_back(frame);
    }
    // Infinity passes the "> 0" test, so the finite check is what keeps it out of getDuration.
    m_delayPerUnit = std::isfinite(delayPerUnit) && delayPerUnit > 0 ? delayPerUnit : 0.0f;
    m_loops = loops;
    return true;
}

}  // namespace engine
