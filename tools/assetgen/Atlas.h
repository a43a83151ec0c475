#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

/// One named picture of an atlas.
struct AtlasFrame {
    std::string name;
    Canvas image;
};

/// Where a frame landed in the packed texture.
struct PackedFrame {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// A packed atlas: one texture and the frame rectangles inside it.
struct PackedAtlas {
    Canvas texture;
    std::vector<PackedFrame> frames;
};

/// Packs frames on shelves (tallest first, 2 px apart, never rotated), trying texture widths
/// from 128 to 4096 and keeping the smallest texture; frame order in the result is the order
/// given. Returns false when the frames do not fit into 4096 x 4096.
[[nodiscard]] bool packAtlas(const std::vector<AtlasFrame>& frames, PackedAtlas& out);

/// The sprite-sheet property list (format 2) of a packed atlas whose texture is `textureName`.
[[nodiscard]] std::string atlasPlist(const PackedAtlas& atlas, const std::string& textureName);

} // namespace assetgen
