#pragma once

#include <utility>

namespace engine {

/// An owning reference to a Ref-derived object: retains on copy or assignment, releases on
/// destruction. Used inside the engine where an object must outlive the frame.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    /// Takes a new reference to the object (which may be null).
    RefPtr(T* object) : m_object(object) {
        if (m_object) m_object->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& other) : RefPtr(other.m_object) {}
    /// Takes over the reference the caller holds (a fresh `new` object's own, say) instead of
    /// taking a new one: the pointer then owns the only reference.
    [[nodiscard]] static RefPtr adopt(T* object) {
        RefPtr adopted;
        adopted.m_object = object;
        return adopted;
    }
    RefPtr(RefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~RefPtr() {
        if (m_object) m_object->release();
    }

    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    /// The object, still owned by this pointer.
    [[nodiscard]] T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.m_object == b.m_object; }

private:
    T* m_object = nullptr;
};

}  // namespace engine
