#include "engine/core/Singleton.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

struct Registry {
    std::vector<Singletons::Entry> entries;  // oldest first
    std::vector<void (*)()> resetHooks;
    bool exitHandlerSet = false;
};

// Never destroyed: a destructor that runs after the teardown at exit may still ask for a
// singleton, and the list it goes on must be there.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

}  // namespace

void Singletons::adopt(Entry entry) {
    Registry& list = registry();
    list.entries.push_back(entry);
    // Set at the first creation, so the teardown runs before the static objects made earlier
    // are destroyed, as a static local made then would.
    if (!list.exitHandlerSet) {
        list.exitHandlerSet = true;
        std::atexit(&Singletons::destroyAll);
    }
}

void Singletons::forget(void (*destroy)()) {
    std::vector<Entry>& entries = registry().entries;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [destroy](const Entry& entry) { return entry.destroy == destroy; }),
        entries.end());
}

void Singletons::destroyAll() {
    std::vector<Entry>& entries = registry().entries;
    // Cleared on a copy: a clear may make a singleton, which is then destroyed below.
    const std::vector<Entry> cleared = entries;
    for (auto entry = cleared.rbegin(); entry != cleared.rend(); ++entry) {
        if (entry->clear != nullptr) entry->clear();
    }
    while (!entries.empty()) {
        const Entry newest = entries.back();
        entries.pop_back();
        newest.destroy();
    }
}

void Singletons::resetAll() {
    destroyAll();
    for (void (*reset)() : registry().resetHooks) reset();
}

Singletons::ResetHook::ResetHook(void (*reset)()) { registry().resetHooks.push_back(reset); }

}  // namespace engine
