/*
 * Packs separate images into one texture and writes the property list that tells where each one
 * lies. packAtlas sorts the frames by height, lets shelve lay them out at several widths, keeps
 * the smallest result and draws the images there. atlasPlist only formats such a result, so it has
 * to come after a successful packing.
 */
#include "Atlas.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace assetgen {

namespace {

// Gap kept between frames and along the texture's edges, so that filtered lookups at a frame's rim
// do not pick up its neighbour.
constexpr int kPadding = 2;
constexpr int kMaxSide = 4096;

// Places the frames on shelves for one texture width; returns the height used or -1.
int shelve(const std::vector<AtlasFrame>& frames, const std::vector<std::size_t>& order, int width,
           std::vector<PackedFrame>& placed) {
    // The caller reuses this vector for each width, so it is reset first. Entries are stored under
    // the frame's input index, not its place in the sorted order.
    placed.assign(frames.size(), PackedFrame{});
    int x = kPadding;
    int y = kPadding;
    int shelfHeight = 0;
    for (const std::size_t i : order) {
        const int w = frames[i].image.width();
        const int h = frames[i].image.height();
        // Padding is needed on both sides, so a 128 wide texture takes frames up to 124 wide.
        if (w + 2 * kPadding > width) {
            return -1;
        }
        // At width 128, two frames 60 wide go to x 2 and 64; a third would start at 126 and so
        // opens a new shelf below the tallest frame of this one.
        if (x + w + kPadding > width) {
            x = kPadding;
            y += shelfHeight + kPadding;
            shelfHeight = 0;
        }
        placed[i] = {frames[i].name, x, y, w, h};
        x += w + kPadding;
        shelfHeight = std::max(shelfHeight, h);
    }
    return y + shelfHeight + kPadding;
}

}  // namespace

bool packAtlas(const std::vector<AtlasFrame>& frames, PackedAtlas& out) {
    std::vector<std::size_t> order(frames.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Tallest first keeps shelves full; ties keep the given order, so packing is deterministic.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return frames[a].image.height() > frames[b].image.height();
    });
    long bestArea = -1;
    int bestWidth = 0;
    int bestHeight = 0;
    std::vector<PackedFrame> best;
    std::vector<PackedFrame> placed;
    // Only the width is a power of two; the height is whatever the shelves need. A layout that
    // fails is skipped, since a wider one may still fit.
    for (int width = 128; width <= kMaxSide; width *= 2) {
        const int height = shelve(frames, order, width, placed);
        if (height < 0 || height > kMaxSide) {
            continue;
        }
        const long area = static_cast<long>(width) * height;
        // Prefer the smaller texture; among equals the squarer one.
        if (bestArea < 0 || area < bestArea ||
            (area == bestArea && std::abs(width - height) < std::abs(bestWidth - bestHeight))) {
            bestArea = area;
            bestWidth = width;
            bestHeight = height;
            best = placed;
        }
    }
    // On failure `out` is left untouched. An empty frame list does not fail: it yields a 128 x 4
    // texture.
    if (bestArea < 0) {
        return false;
    }
    out.texture = Canvas(bestWidth, bestHeight);
    out.frames = best;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        out.texture.draw(frames[i].image, static_cast<float>(best[i].x),
                         static_cast<float>(best[i].y));
    }
    return true;
}

std::string atlasPlist(const PackedAtlas& atlas, const std::string& textureName) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    // Offsets are zero, nothing is rotated and source sizes equal frame sizes, because the packer
    // neither trims nor turns images. Names are written as they are, so they must not contain
    // characters that XML reserves.
    for (const PackedFrame& f : atlas.frames) {
        s << "        <key>" << f.name << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << f.x << ',' << f.y << "},{"
          << f.width << ',' << f.height << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{0,0}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << f.width
          << ',' << f.height << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << f.width << ','
          << f.height << "}</string>\n"
          << "        </dict>\n";
    }
    s << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>realTextureFileName</key>\n        <string>" << textureName << "</string>\n"
      << "        <key>size</key>\n        <string>{" << atlas.texture.width() << ','
      << atlas.texture.height() << "}</string>\n"
      << "        <key>textureFileName</key>\n        <string>" << textureName << "</string>\n"
      << "    </dict>\n</dict>\n</plist>\n";
    return s.str();
}

}  // namespace assetgen
