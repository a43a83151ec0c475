/*
 * Turns the progress of the whole action into a frame number and sets that frame on the sprite,
 * touching it only when the number changes.
 */
#include "engine/actions/Animate.h"

#include <cmath>

#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    m_animation = animation;
    return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_shownIndex = -1;
    update(0.0f);
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    const auto& frames = m_animation->getFrames();
    if (!sprite || frames.empty()) return;
    const auto total =
        static_cast<long>(frames.size()) * static_cast<long>(m_animation->getLoops());
    // Zero loops play nothing; without this the last index would be -1.
    if (total <= 0) return;
    // The small addition makes up for rounding: with 10 frames, 0.7f times 10 is just under 7 and
    // would still show frame 6.
    long index =
        static_cast<long>(std::floor(static_cast<double>(t) * static_cast<double>(total) + 1e-4));
    // Progress 1 gives an index equal to total, one past the end; it is held at the last frame.
    if (index >= total) index = total - 1;
    int frameIndex = static_cast<int>(index % static_cast<long>(frames.size()));
    if (frameIndex == m_shownIndex) return;
    m_shownIndex = frameIndex;
    sprite->setSpriteFrame(frames[static_cast<std::size_t>(frameIndex)].get());
}

}  // namespace engine
