/*
 * Implements the delayed release: autorelease() queues an object without retaining it, and drain()
 * drops one reference per queued entry, so an object queued twice is released twice.
 */
#include "engine/core/Ref.h"

#include <algorithm>

#include "engine/core/Singleton.h"

namespace engine {

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    return Singleton<AutoreleasePool>::get([] { return new AutoreleasePool(); });
}

void AutoreleasePool::addObject(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::drain() {
    // Releasing may run destructors that autorelease again; those wait for the next drain.
    std::vector<Ref*> pending;
    // Swapping first leaves m_objects free to grow during the loop without invalidating its
    // iterators.
    pending.swap(m_objects);
    for (Ref* object : pending) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace engine
