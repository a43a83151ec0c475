#pragma once

/// Draws of the battle from the process-wide generator.
class CRandom {
public:
    CRandom() = delete;

    /// A draw below `bound`, or 0 when the range is empty: a window or picture too small for a
    /// range never makes a remainder by zero or by a negative number.
    [[nodiscard]] static int below(int bound);
};
