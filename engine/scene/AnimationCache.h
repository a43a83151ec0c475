#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/RefPtr.h"
#include "engine/scene/Animation.h"

namespace engine {

/// The shared store of named frame animations, built once and played by many sprites.
class AnimationCache {
public:
    /// The process-wide cache.
    static AnimationCache& getInstance();

    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    /// Stores the animation under the name, replacing any stored before; the cache retains it.
    /// A null animation is ignored.
    void addAnimation(Animation* animation, const std::string& name);
    /// The animation of that name, owned by the cache; null when there is none.
    [[nodiscard]] Animation* getAnimation(const std::string& name) const;
    /// Forgets the animation of that name.
    void removeAnimation(const std::string& name);
    /// Forgets every animation.
    void removeAll();

private:
    AnimationCache() = default;

    std::unordered_map<std::string, RefPtr<Animation>> m_animations;
};

}  // namespace engine
