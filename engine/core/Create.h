#pragma once

#include <utility>

namespace engine {

/// The one place of the allocate / init / autorelease convention: allocates a T, runs
/// `init(args...)`, and returns the object auto-released (the caller owns nothing and must
/// retain or add it to the scene graph to keep it), or null after dropping it when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    object->release();
    return nullptr;
}

}  // namespace engine
