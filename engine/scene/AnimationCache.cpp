/*
 * Each stored name holds one reference to its animation, so a pointer from a lookup may dangle
 * after removal or replacement unless the caller retains it.
 */
#include "engine/scene/AnimationCache.h"

#include "engine/core/Singleton.h"

namespace engine {

AnimationCache& AnimationCache::getInstance() {
    // The constructor is private; a lambda inside a member may still call it.
    return Singleton<AnimationCache>::get([] { return new AnimationCache(); });
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation == nullptr) return;
    m_animations.insert_or_assign(name, RefPtr<Animation>(animation));
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

// A name that is not stored is a no-op.
void AnimationCache::removeAnimation(const std::string& name) { m_animations.erase(name); }

void AnimationCache::removeAll() { m_animations.clear(); }

}  // namespace engine
