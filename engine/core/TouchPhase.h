#pragma once

namespace engine {

/// Where a finger is in its touch. Every source of touches (a window's pointer, the steering
/// finger, a recording, a queued touch) speaks in these, and the dispatcher alone turns one
/// into its call.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

}  // namespace engine
