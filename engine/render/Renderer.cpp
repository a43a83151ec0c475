#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

PresentRect fitFrame(Size frame, int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || frame.width <= 0 || frame.height <= 0) {
        return {0, 0, outputWidth, outputHeight};
    }
    const float scale = std::min(static_cast<float>(outputWidth) / frame.width,
                                 static_cast<float>(outputHeight) / frame.height);
    const int w = std::max(1, static_cast<int>(frame.width * scale + 0.5f));
    const int h = std::max(1, static_cast<int>(frame.height * scale + 0.5f));
    return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

}  // namespace engine
