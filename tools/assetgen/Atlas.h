#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

/// One named picture of an atlas.
struct AtlasFrame {
    std::string name;  ///< Frame name as the game asks for it ("plane1-1.png").
    Canvas image;      ///< The frame's picture, stored untrimmed.
};

/// Where a frame landed in the packed texture.
struct PackedFrame {
    std::string name;  ///< Frame name.
    int x = 0;         ///< Left edge in the texture.
    int y = 0;         ///< Top edge in the texture.
    int width = 0;     ///< Width in pixels.
    int height = 0;    ///< Height in pixels.
};

/// A packed atlas: one texture and the frame rectangles inside it.
struct PackedAtlas {
    Canvas texture;                   ///< All frames in one picture.
    std::vector<PackedFrame> frames;  ///< Where each frame lies, in the order given.
};

/// Packs frames on shelves (tallest first, 2 px apart, never rotated), trying texture widths
/// from 128 to 4096 and keeping the smallest texture; frame order in the result is the order
/// given. Returns false when the frames do not fit into 4096 x 4096.
[[nodiscard]] bool packAtlas(const std::vector<AtlasFrame>& frames, PackedAtlas& out);

/// The sprite-sheet property list (format 2) of a packed atlas whose texture is `textureName`.
[[nodiscard]] std::string atlasPlist(const PackedAtlas& atlas, const std::string& textureName);

}  // namespace assetgen
