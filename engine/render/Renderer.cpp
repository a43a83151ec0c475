/*
 * Turns a sprite's local rectangle into a world quad, and computes the centred rectangle in which
 * a frame is shown in an output.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/QuadStream.h"

namespace engine {

void SpriteQuad::setTexCoords(Vec2 bl, Vec2 br, Vec2 tl, Vec2 tr) {
    texCoords[0] = bl;
    texCoords[1] = br;
    texCoords[2] = tl;
    texCoords[3] = tr;
    for (int k = 0; k < 4; ++k) {
        packed[k].u = QuadStream::packTexCoord(texCoords[k].x);
        packed[k].v = QuadStream::packTexCoord(texCoords[k].y);
    }
}

Quad SpriteQuad::toQuad(const AffineTransform& toWorld, Color3B color, std::uint8_t opacity) const {
    Quad quad;
    // The same corner order as texCoords and `out`: bl, br, tl, tr.
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    Vertex* out[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    for (int k = 0; k < 4; ++k) {
        out[k]->position = toWorld.apply(corners[k]);
        out[k]->texCoord = texCoords[k];
        out[k]->r = color.r;
        out[k]->g = color.g;
        out[k]->b = color.b;
        out[k]->a = opacity;
    }
    return quad;
}

PresentRect fitFrame(Size frame, int outputWidth, int outputHeight) {
    // Keeps the divisions below away from zero; the output size is handed back unchanged.
    if (outputWidth <= 0 || outputHeight <= 0 || frame.width <= 0 || frame.height <= 0) {
        return {0, 0, outputWidth, outputHeight};
    }
    // The smaller ratio lets both sides fit. A 480x320 frame in 1920x1080 has ratios 4 and 3.375,
    // so it becomes 1620x1080 at x 150, y 0.
    const float scale = std::min(static_cast<float>(outputWidth) / frame.width,
                                 static_cast<float>(outputHeight) / frame.height);
    // A very thin frame still gets at least one pixel.
    const int w = std::max(1, static_cast<int>(frame.width * scale + 0.5f));
    const int h = std::max(1, static_cast<int>(frame.height * scale + 0.5f));
    return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

}  // namespace engine
