#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

namespace engine {

/// Base of every engine object that the scene graph or the game shares: an intrusive reference
/// count. A fresh object has a count of 1, owned by its creator; autorelease() hands that
/// reference to the pool, which drops it after the current frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Takes one more reference.
    void retain() {
        assert(m_referenceCount > 0 && "retain of a released object");
        ++m_referenceCount;
    }
    /// Drops one reference; the object deletes itself when none is left.
    void release() {
        assert(m_referenceCount > 0 && "release of a released object");
        if (--m_referenceCount == 0) delete this;
    }
    /// Gives the caller's reference to the autorelease pool; returns this for chaining.
    Ref* autorelease();
    /// Number of references held right now.
    [[nodiscard]] unsigned getReferenceCount() const { return m_referenceCount; }

protected:
    Ref() = default;

private:
    unsigned m_referenceCount = 1;
};

/// Holds the references given up by autorelease() until the end of the frame.
class AutoreleasePool {
public:
    /// The process-wide pool.
    static AutoreleasePool& getInstance();
    /// Releases what is still pending, so objects autoreleased after the last frame are freed
    /// when the process ends; so are those their destructors autorelease.
    ~AutoreleasePool() {
        while (!m_objects.empty()) drain();
    }
    /// Adds one pending release of the object.
    void addObject(Ref* object);
    /// Releases every object added since the last drain. Objects autoreleased while draining
    /// are kept for the next drain.
    void drain();
    /// Whether the object has a pending release in the pool.
    [[nodiscard]] bool contains(const Ref* object) const;
    /// Number of pending releases.
    [[nodiscard]] std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

}  // namespace engine
