#pragma once

// The one reset of the process-wide state for tests: every singleton is on the engine's list
// from its first creation, and every switch registers its own reset, so none is named here.

#include "engine/core/Singleton.h"

namespace engine::test {

/// Puts every singleton back as a new process has it: each one made so far (stage, director,
/// caches, store, files, audio, the game's data, any a test made) is destroyed, newest first,
/// and made afresh on its next use; the switches go back to their defaults (the real clock,
/// no texture key, the default context attributes, the built-in screens, English).
inline void resetSingletons() { Singletons::resetAll(); }

}  // namespace engine::test
