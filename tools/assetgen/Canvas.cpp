/*
 * Keeps a picture as float RGBA pixels with premultiplied alpha and offers drawing, scaling,
 * filtering and PNG input and output on it. Colours passed to blend() and fill() carry straight
 * alpha and are multiplied on the way in; loadPng() does the same for file bytes, and savePng()
 * divides the alpha out again. Between those points the pixel operations can add, average and
 * scale all four channels alike, without transparent pixels tinting their neighbours. Additive
 * light may push a channel above its alpha or above 1, and it is clipped only when the picture is
 * saved.
 */
#include "Canvas.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace assetgen {

Canvas::Canvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_px(static_cast<std::size_t>(width) * height, Color(0, 0, 0, 0)) {}

void Canvas::blend(int x, int y, const Color& c, float coverage, Blend mode) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0) {
        return;
    }
    Color& d = at(x, y);
    const float a = saturate(c.a * coverage);
    if (mode == Blend::Over) {
        const float k = 1 - a;
        d.r = c.r * a + d.r * k;
        d.g = c.g * a + d.g * k;
        d.b = c.b * a + d.b * k;
        d.a = a + d.a * k;
    } else {
        d.r += c.r * a;
        d.g += c.g * a;
        d.b += c.b * a;
        // Light on a transparent sprite still needs some opacity to show up over the game.
        const float lum = saturate(std::max({c.r, c.g, c.b}) * a);
        // The brightest channel serves as the opacity of the light. Colour (1, 0.5, 0) with a =
        // 0.4 on an empty pixel gives lum = 0.4 and so alpha 0.4; on an opaque pixel alpha stays
        // 1.
        d.a = d.a + lum * (1 - d.a);
    }
}

void Canvas::fill(const Color& c) {
    for (Color& p : m_px) {
        // Replaces the old pixel instead of blending over it, so a translucent fill also makes an
        // opaque canvas translucent.
        p = Color(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    }
}

// Bilinear lookup in coordinates where pixel centres lie at halves: (0.5, 0.5) returns pixel (0,
// 0) unmixed. Neighbours outside the canvas count as transparent, so borders fade out: at (0, 0)
// only a quarter of pixel (0, 0) is left.
Color Canvas::sample(float x, float y) const {
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    // floor() and not a bare cast, which rounds towards zero: -0.5 has to give index -1 and weight
    // 0.5, not index 0 and weight -0.5.
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix);
    const float ty = fy - static_cast<float>(iy);
    auto px = [this](int qx, int qy) {
        if (qx < 0 || qy < 0 || qx >= m_width || qy >= m_height) {
            return Color(0, 0, 0, 0);
        }
        return at(qx, qy);
    };
    const Color top = mix(px(ix, iy), px(ix + 1, iy), tx);
    const Color bottom = mix(px(ix, iy + 1), px(ix + 1, iy + 1), tx);
    return mix(top, bottom, ty);
}

// Composites `src` with its top-left corner at (x, y). A negative scaleX mirrors the picture
// within the same rectangle, so the corner does not move.
void Canvas::draw(const Canvas& src, float x, float y, float scaleX, float scaleY, float opacity,
                  Blend mode) {
    if (scaleX == 1 && scaleY == 1 && opacity == 1 && mode == Blend::Over && x == std::floor(x) &&
        y == std::floor(y)) {
        // Whole-pixel copies (atlas packing, the contact sheet) need no resampling.
        const int ox = static_cast<int>(x);
        const int oy = static_cast<int>(y);
        for (int sy = 0; sy < src.height(); ++sy) {
            const int dy = oy + sy;
            if (dy < 0 || dy >= m_height) {
                continue;
            }
            for (int sx = 0; sx < src.width(); ++sx) {
                const int dx = ox + sx;
                if (dx < 0 || dx >= m_width) {
                    continue;
                }
                const Color& s = src.at(sx, sy);
                Color& d = at(dx, dy);
                // The source is already premultiplied, so it is added as it is and only the
                // destination is weighted.
                const float k = 1 - s.a;
                d = Color(s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k);
            }
        }
        return;
    }
    // Clipping the target rectangle to the canvas first keeps the at() calls below in range, since
    // at() is reached here without a test of its own.
    const Box box = Box{x, y, x + static_cast<float>(src.width()) * std::abs(scaleX),
                        y + static_cast<float>(src.height()) * std::abs(scaleY)}
                        .intersected(bounds());
    for (int py = static_cast<int>(std::floor(box.y0)); py < static_cast<int>(std::ceil(box.y1));
         ++py) {
        for (int px = static_cast<int>(std::floor(box.x0));
             px < static_cast<int>(std::ceil(box.x1)); ++px) {
            // Maps the centre of the target pixel back into the source. With x = 10 and scaleX =
            // 2, target pixel 13 gives (13.5 - 10) / 2 = 1.75, a quarter of the way from the
            // centre of source pixel 1 to that of pixel 2.
            float sx = (static_cast<float>(px) + 0.5f - x) / std::abs(scaleX);
            const float sy = (static_cast<float>(py) + 0.5f - y) / std::abs(scaleY);
            if (scaleX < 0) {
                // Reads from the other side for a mirrored copy: in a source 8 wide, 1.75 becomes
                // 6.25.
                sx = static_cast<float>(src.width()) - sx;
            }
            const Color s = src.sample(sx, sy);
            if (s.a <= 0 && mode == Blend::Over) {
                continue;
            }
            Color& d = at(px, py);
            if (mode == Blend::Over) {
                // Opacity scales the premultiplied colour and the alpha together, so the share of
                // the background kept has to come from the scaled alpha too.
                const float k = 1 - s.a * opacity;
                d.r = s.r * opacity + d.r * k;
                d.g = s.g * opacity + d.g * k;
                d.b = s.b * opacity + d.b * k;
                d.a = s.a * opacity + d.a * k;
            } else {
                d.r += s.r * opacity;
                d.g += s.g * opacity;
                d.b += s.b * opacity;
                d.a = d.a + saturate(s.a * opacity) * (1 - d.a);
            }
        }
    }
}

// Enlarging in both directions interpolates with sample(); as soon as one direction shrinks, each
// target pixel averages the whole source pixels it covers, because four samples would skip detail.
// From 10 to 4 pixels wide sx is 2.5, so target 0 averages columns 0 and 1, and target 1 averages
// columns 2 to 4.
Canvas Canvas::resized(int newWidth, int newHeight) const {
    Canvas out(newWidth, newHeight);
    const float sx = static_cast<float>(m_width) / static_cast<float>(newWidth);
    const float sy = static_cast<float>(m_height) / static_cast<float>(newHeight);
    for (int y = 0; y < newHeight; ++y) {
        for (int x = 0; x < newWidth; ++x) {
            if (sx <= 1 && sy <= 1) {
                out.at(x, y) = sample((static_cast<float>(x) + 0.5f) * sx,
                                      (static_cast<float>(y) + 0.5f) * sy);
                continue;
            }
            // Area average over the source footprint of the target pixel.
            const int x0 = static_cast<int>(static_cast<float>(x) * sx);
            const int y0 = static_cast<int>(static_cast<float>(y) * sy);
            // At least one column is taken even when this axis grows while the other shrinks;
            // without that the range could be empty and n would be 0.
            const int x1 = std::max(
                x0 + 1, std::min(m_width, static_cast<int>(static_cast<float>(x + 1) * sx)));
            const int y1 = std::max(
                y0 + 1, std::min(m_height, static_cast<int>(static_cast<float>(y + 1) * sy)));
            Color acc(0, 0, 0, 0);
            for (int yy = y0; yy < y1; ++yy) {
                for (int xx = x0; xx < x1; ++xx) {
                    const Color& p = at(xx, yy);
                    acc.r += p.r;
                    acc.g += p.g;
                    acc.b += p.b;
                    acc.a += p.a;
                }
            }
            const float n = static_cast<float>((x1 - x0) * (y1 - y0));
            out.at(x, y) = Color(acc.r / n, acc.g / n, acc.b / n, acc.a / n);
        }
    }
    return out;
}

Canvas Canvas::mirroredX() const {
    Canvas out(m_width, m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            out.at(x, y) = at(m_width - 1 - x, y);
        }
    }
    return out;
}

// Three rounds of box blur, across and then down, come close to a Gaussian. A running sum makes
// the cost per pixel independent of the radius. The divisor stays 2 * radius + 1 at the borders,
// where outside pixels add nothing, so edges fade: with radius 1, the first pixel of an opaque row
// drops to 2/3 in the first pass.
void Canvas::blur(int radius) {
    if (radius <= 0 || m_width == 0 || m_height == 0) {
        return;
    }
    std::vector<Color> line(static_cast<std::size_t>(std::max(m_width, m_height)));
    auto pass = [&](int count, int length, auto get) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) {
                // The line is copied because the results overwrite the canvas while the window
                // still has to subtract the old values. One buffer, as long as the longer side,
                // serves both directions.
                line[static_cast<std::size_t>(j)] = get(i, j);
            }
            Color acc(0, 0, 0, 0);
            auto add = [&](int j, float s) {
                if (j >= 0 && j < length) {
                    const Color& c = line[static_cast<std::size_t>(j)];
                    acc.r += c.r * s;
                    acc.g += c.g * s;
                    acc.b += c.b * s;
                    acc.a += c.a * s;
                }
            };
            // Fills the window for pixel 0; add() skips the positions before the start of the
            // line.
            for (int j = -radius; j <= radius; ++j) {
                add(j, 1);
            }
            const float inv = 1.0f / static_cast<float>(2 * radius + 1);
            for (int j = 0; j < length; ++j) {
                get(i, j) = Color(acc.r * inv, acc.g * inv, acc.b * inv, acc.a * inv);
                // Slides the window on to pixel j + 1: the leftmost value leaves and the next one
                // on the right enters. This must follow the write, which uses the window of pixel
                // j.
                add(j - radius, -1);
                add(j + radius + 1, 1);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        // In get(i, j), i picks the line and j the place along it, so the row pass swaps them to
        // reach at(x, y).
        pass(m_height, m_width, [this](int i, int j) -> Color& { return at(j, i); });
        pass(m_width, m_height, [this](int i, int j) -> Color& { return at(i, j); });
    }
}

void Canvas::fade(float factor) {
    for (Color& p : m_px) {
        // Scaling alpha along with the premultiplied channels changes the opacity and keeps the
        // hue.
        p = Color(p.r * factor, p.g * factor, p.b * factor, p.a * factor);
    }
}

// Returns an empty canvas when the file cannot be opened or decoded, so callers can tell a failure
// by its zero size.
Canvas Canvas::loadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return {};
    }
    // Asks libpng to convert whatever the file holds to four 8-bit channels. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    Canvas c(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            const unsigned char* q = &bytes[(static_cast<std::size_t>(y) * c.width() + x) * 4];
            const float a = static_cast<float>(q[3]) / 255.0f;
            c.at(x, y) =
                Color(static_cast<float>(q[0]) / 255.0f * a, static_cast<float>(q[1]) / 255.0f * a,
                      static_cast<float>(q[2]) / 255.0f * a, a);
        }
    }
    return c;
}

// The rectangle may reach past the canvas; the part outside stays transparent. Negative sizes
// become 0.
Canvas Canvas::cropped(int x, int y, int w, int h) const {
    Canvas out(std::max(0, w), std::max(0, h));
    for (int yy = 0; yy < out.height(); ++yy) {
        for (int xx = 0; xx < out.width(); ++xx) {
            if (x + xx >= 0 && y + yy >= 0 && x + xx < m_width && y + yy < m_height) {
                out.at(xx, yy) = at(x + xx, y + yy);
            }
        }
    }
    return out;
}

namespace {

// Appends the most significant byte first, as PNG requires: 300 becomes 0, 0, 1, 44.
void putU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// Appends one PNG chunk: length, four type letters, data, checksum. The length counts the data
// alone while the CRC covers type and data, which is why `start` is taken after the length. An
// empty chunk is 12 bytes long and may pass null data.
void putChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data,
              std::size_t size) {
    putU32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    putU32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Each row as PNG filter `type` leaves it (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth), after its
// filter byte; `bpp` bytes a pixel.
std::vector<unsigned char> filterRows(const std::vector<unsigned char>& pixels, std::size_t stride,
                                      std::size_t bpp, std::size_t height, unsigned char type) {
    std::vector<unsigned char> filtered((stride + 1) * height);
    for (std::size_t y = 0; y < height; ++y) {
        const unsigned char* row = &pixels[y * stride];
        const unsigned char* above = y > 0 ? row - stride : nullptr;
        unsigned char* out = &filtered[y * (stride + 1)];
        out[0] = type;
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours outside the picture count as 0, as a PNG decoder assumes when it undoes
            // the filter.
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int up = above ? above[i] : 0;
            const int upLeft = above && i >= bpp ? above[i - bpp] : 0;
            int predicted = 0;
            switch (type) {
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    predicted = (left + up) >> 1;
                    break;
                case 4: {
                    // Paeth picks the neighbour nearest to left + up - upLeft, with ties going to
                    // left and then up. For left 10, up 20 and upLeft 10 the estimate is 20, the
                    // distances are 10, 0 and 10, and up is chosen.
                    const int pa = std::abs(up - upLeft);
                    const int pb = std::abs(left - upLeft);
                    const int pc = std::abs(left + up - 2 * upLeft);
                    predicted = pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft);
                    break;
                }
                default:
                    break;
            }
            // The difference wraps modulo 256, and the decoder's addition wraps back: 5 - 10 is
            // stored as 251, and 251 + 10 gives 5 again.
            out[i + 1] = static_cast<unsigned char>(row[i] - predicted);
        }
    }
    return filtered;
}

// The zlib stream of `data` at libdeflate's `level`; empty when it cannot be made.
std::vector<unsigned char> zlibCompress(const std::vector<unsigned char>& data, int level) {
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(std::clamp(level, 1, 12)), &libdeflate_free_compressor);
    if (!compressor) return {};
    std::vector<unsigned char> stream(
        libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    // libdeflate returns the number of bytes written, or 0 on failure, so this resize also
    // produces the empty result that callers test for.
    stream.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(),
                                           stream.data(), stream.size()));
    return stream;
}

}  // namespace

// Converts the pixels to bytes, picks a row filter by trial, compresses, and writes the file in
// one go. `compression` is the libdeflate level, and values above 2 also switch on the filter
// trials. Returns false when compressing, opening, writing or closing fails.
bool Canvas::savePng(const std::string& path, int compression) const {
    // Straight-alpha RGBA bytes; a picture with no transparent pixel drops its alpha bytes, as
    // an RGB file decodes to the same RGBA (alpha 255) and is several per cent smaller.
    const std::size_t pixelCount = static_cast<std::size_t>(m_width) * m_height;
    std::vector<unsigned char> pixels(pixelCount * 4);
    bool opaque = true;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const Color& p = m_px[i];
        const float a = saturate(p.a);
        unsigned char* o = &pixels[i * 4];
        auto byte = [](float v) {
            return static_cast<unsigned char>(std::lround(saturate(v) * 255.0f));
        };
        // Handled apart because the division below needs an alpha above 0. Clearing the colour
        // bytes as well drops light that has no opacity.
        if (a <= 0.0f) {
            o[0] = o[1] = o[2] = o[3] = 0;
            opaque = false;
            continue;
        }
        // Takes the alpha back out: 0.25 at alpha 0.5 is 0.5, stored as 128. A channel brighter
        // than its alpha is clipped to 255.
        o[0] = byte(p.r / a);
        o[1] = byte(p.g / a);
        o[2] = byte(p.b / a);
        o[3] = byte(a);
        // Tests the rounded byte, so an alpha of 0.999, which is stored as 255, still counts as
        // opaque.
        opaque = opaque && o[3] == 255;
    }
    const std::size_t bpp = opaque ? 3 : 4;
    if (opaque) {
        for (std::size_t i = 0; i < pixelCount; ++i) {
            // Packs the pixels in place from front to back, so no source is overwritten before it
            // is read. Pixel 1 moves from bytes 4-6 to bytes 3-5; such overlap rules out memcpy.
            std::memmove(&pixels[i * 3], &pixels[i * 4], 3);
        }
        pixels.resize(pixelCount * 3);
    }
    const std::size_t stride = static_cast<std::size_t>(m_width) * bpp;
    const std::size_t height = static_cast<std::size_t>(m_height);

    // One filter for all rows of a picture: whichever of None, Sub and Up makes the smallest file
    // at a quick level (within 0.1 % of the choice at the top level, at a fraction of its time).
    // Average and Paeth are left out: they saved 1 % more but took half as long again to undo
    // over the pack, and the game decodes a screen's pictures when it first builds the screen. A
    // per-row choice by the usual smallest-sum rule made the backgrounds larger. Ties keep Up,
    // then Sub. Quick files (the contact sheet) take Sub without a trial.
    unsigned char filter = 1;
    if (compression > 2) {
        // 0 means that no trial has succeeded yet; if none does, the filter remains Sub.
        std::size_t smallest = 0;
        for (const unsigned char type : {2, 1, 0}) {
            const std::size_t size =
                zlibCompress(filterRows(pixels, stride, bpp, height, type), 1).size();
            if (size > 0 && (smallest == 0 || size < smallest)) {
                smallest = size;
                filter = type;
            }
        }
    }
    // The shipped pictures take libdeflate's top level: the smallest lossless stream it makes.
    const std::vector<unsigned char> stream =
        zlibCompress(filterRows(pixels, stride, bpp, height, filter), compression);
    if (stream.empty()) return false;

    // Signature, header, one data chunk, end: no time or text chunks.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putU32(header, static_cast<std::uint32_t>(m_width));
    putU32(header, static_cast<std::uint32_t>(m_height));
    // 8 bits, RGB or RGBA, deflate, adaptive filters, not interlaced.
    header.insert(header.end(), {8, static_cast<unsigned char>(opaque ? 2 : 6), 0, 0, 0});
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", stream.data(), stream.size());
    putChunk(png, "IEND", nullptr, 0);

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size()) return false;
    // Buffered bytes may reach the disk only on closing, so the result of fclose() counts as part
    // of the write. release() keeps the smart pointer from closing the file a second time.
    return std::fclose(file.release()) == 0;
}

}  // namespace assetgen
