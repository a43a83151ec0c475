#pragma once

#include "engine/core/Types.h"

namespace engine {
class Node;
}

/// Full-screen pictures: drawn for a 640 x 960 window, stretched to the real one.
class Backdrop {
public:
    Backdrop() = delete;

    /// The window the pictures are drawn for, in design units.
    static constexpr float kDrawnWidth = 640.0f;
    static constexpr float kDrawnHeight = 960.0f;

    /// Scales `picture` by window width / 640 across and window height / 960 up, so that a
    /// picture drawn for 640 x 960 covers `window` exactly. Position and anchor stay the caller's.
    static void stretch(engine::Node* picture, engine::Size window);
};
