#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Ref.h"

namespace engine {

/// The list every process-wide object is on: each singleton adds itself when its first
/// creation completes, so nothing has to name it for it to be destroyed. At exit, and on
/// resetAll(), the singletons are first cleared (the stage ends its scene while all the others
/// its nodes reach are alive), then destroyed newest first, so that one made by another goes
/// before it. Main thread only, like the objects themselves.
class Singletons {
public:
    /// What a singleton's creation records: how to clear it (may be null) and destroy it.
    struct Entry {
        void (*clear)() = nullptr;
        void (*destroy)() = nullptr;
    };

    /// Puts the process back as a new one has it: clears and destroys every singleton (one
    /// asked for again meanwhile is made anew and destroyed in its turn), then runs every reset
    /// hook. The next use of a singleton makes a fresh one.
    static void resetAll();

    /// A reset of process-wide state that is not an object (a switch, the clock's mode), run
    /// by resetAll(). Defined at namespace scope beside the state, so that it exists exactly
    /// when the state is linked in.
    class ResetHook {
    public:
        explicit ResetHook(void (*reset)());
    };

    /// Records a singleton whose creation has just completed (Singleton<T> calls it).
    static void adopt(Entry entry);
    /// Takes a singleton off the list; it is destroyed by its owner (Singleton<T> again).
    static void forget(void (*destroy)());

private:
    static void destroyAll();
};

/// One process-wide instance of T, made on first use and owned by Singletons: destroyed at exit
/// and by Singletons::resetAll(). A shell or a test may put an instance of its own in place.
template <class T>
class Singleton {
public:
    /// The instance; the first call makes it with `make` (a function returning a new T, given
    /// up to the list) and records `clear`, a member run before any singleton is destroyed.
    /// `make` may ask for other singletons but not for T: there is no T until it returns.
    template <class Make>
    static T& get(Make make, void (T::*clear)() = nullptr) {
        if (s_instance == nullptr) install(make(), clear);
        return *s_instance;
    }
    /// The instance, or null when none is made.
    [[nodiscard]] static T* peek() { return s_instance; }
    /// Destroys the instance and puts `instance` in its place, made now as far as the order of
    /// destruction goes; null leaves none until the next get().
    static void replace(std::unique_ptr<T> instance, void (T::*clear)() = nullptr) {
        destroy();
        if (instance) install(instance.release(), clear);
    }
    /// Destroys the instance; the next get() makes a new one.
    static void destroy() {
        if (s_instance == nullptr) return;
        Singletons::forget(&destroyInstance);
        destroyInstance();
    }

private:
    static void install(T* instance, void (T::*clear)()) {
        s_instance = instance;
        s_clear = clear;
        Singletons::adopt({&clearInstance, &destroyInstance});
    }
    static void clearInstance() {
        if (s_instance != nullptr && s_clear != nullptr) (s_instance->*s_clear)();
    }
    // The instance stays reachable while its destructor runs: what it ends may still ask for it.
    static void destroyInstance() {
        T* instance = s_instance;
        if constexpr (std::is_base_of_v<Ref, T>) {
            instance->release();
        } else {
            delete instance;
        }
        if (s_instance == instance) s_instance = nullptr;
    }

    static inline T* s_instance = nullptr;
    static inline void (T::*s_clear)() = nullptr;
};

}  // namespace engine
