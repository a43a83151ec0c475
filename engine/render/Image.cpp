#include "engine/render/Image.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace engine {
namespace {

std::uint32_t readBigEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// Whether the file's compressed pixel data (its IDAT chunks) can hold the picture its header
// claims. Deflate expands at most 1032 to 1, so a header that promises more pixels than that
// is a damaged file; without this check a few dozen bytes could make the decoder reserve and
// clear a gigabyte before it finds out.
bool hasRoomForItsPixels(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeaderEnd = 8 + 8 + 13;
    constexpr std::uint64_t kDeflateMaxRatio = 1032;
    if (size < kHeaderEnd || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const std::uint64_t width = readBigEndian32(data + 16);
    const std::uint64_t height = readBigEndian32(data + 20);
    const unsigned bitDepth = data[24];
    const unsigned colourType = data[25];
    unsigned channels = 0;
    switch (colourType) {
        case 0:
            channels = 1;
            break;  // grey
        case 2:
            channels = 3;
            break;  // RGB
        case 3:
            channels = 1;
            break;  // palette index
        case 4:
            channels = 2;
            break;  // grey and alpha
        case 6:
            channels = 4;
            break;  // RGBA
        default:
            return false;
    }
    std::uint64_t compressed = 0;
    std::size_t at = 8;
    while (at + 12 <= size) {
        // Only the bytes that are there count, whatever a damaged length field says.
        const std::uint64_t present = size - at - 12;
        const std::uint64_t length = readBigEndian32(data + at);
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0)
            compressed += length < present ? length : present;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0 || length > present) break;
        at += 12 + static_cast<std::size_t>(length);
    }
    if (width * height > kMaxImagePixels) return false;
    // The pixel bits alone, without the filter bytes: a lower bound for any interlacing.
    const std::uint64_t pixelBytes = (width * height * channels * bitDepth + 7) / 8;
    return compressed * kDeflateMaxRatio >= pixelBytes;
}

// The file as libpng is given it: text chunks (which never change a pixel) left out, and the
// chunks cut off at the first that claims more bytes than the file holds. libpng reserves a
// chunk's claimed length before it reads it, so a 66-byte file claiming a 1.9 GB text chunk
// took 1.9 GB, and its simplified reader has no hook for a chunk allocation limit; here no
// chunk can claim more than the file's own size.
std::vector<std::uint8_t> chunksWithinTheFile(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSignature = 8;
    std::vector<std::uint8_t> out(data, data + kSignature);
    out.reserve(size);
    std::size_t at = kSignature;
    while (at + 12 <= size) {
        const std::size_t length = readBigEndian32(data + at);
        if (length > size - at - 12) break;
        const std::uint8_t* type = data + at + 4;
        const bool text = std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
                          std::memcmp(type, "iTXt", 4) == 0;
        if (!text) out.insert(out.end(), data + at, data + at + 12 + length);
        at += 12 + length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
    }
    return out;
}

// The quick road for the files the asset pack is made of: 8-bit RGB or RGBA, not interlaced,
// no chunk that changes the pixels. libdeflate inflates the whole image in one call, two to
// three times as fast as zlib's streaming inflate that libpng drives, and the rows are
// unfiltered straight into the image's own buffer. Anything else, and any file this road does
// not like, goes to libpng, so that what a file decodes to never depends on the road taken.
class QuickPngReader {
public:
    QuickPngReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::optional<Image> read() {
        if (!readChunks()) return std::nullopt;
        const std::size_t stride = static_cast<std::size_t>(m_width) * m_channels;
        const std::size_t rawSize = (stride + 1) * static_cast<std::size_t>(m_height);
        std::vector<std::uint8_t> compressed;
        const std::uint8_t* in = m_idat.front().first;
        std::size_t inSize = m_idat.front().second;
        if (m_idat.size() > 1) {
            for (const auto& [at, length] : m_idat)
                compressed.insert(compressed.end(), at, at + length);
            in = compressed.data();
            inSize = compressed.size();
        }
        Image image;
        image.width = static_cast<int>(m_width);
        image.height = static_cast<int>(m_height);
        // RGBA rows are inflated into the image's own buffer and unfiltered down over the filter
        // bytes; RGB rows are widened from a buffer of their own.
        std::vector<std::uint8_t> rgbRows;
        std::vector<std::uint8_t>& raw = m_channels == 4 ? image.rgba : rgbRows;
        raw.resize(rawSize + (m_channels == 3 ? 1 : 0));
        std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
            libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        std::size_t produced = 0;
        if (!inflater ||
            libdeflate_zlib_decompress(inflater.get(), in, inSize, raw.data(), rawSize,
                                       &produced) != LIBDEFLATE_SUCCESS ||
            produced != rawSize) {
            return std::nullopt;
        }
        if (m_channels == 3) image.rgba.resize(static_cast<std::size_t>(m_width) * m_height * 4);
        const std::uint8_t* previous = nullptr;
        for (std::size_t y = 0; y < m_height; ++y) {
            std::uint8_t* row = raw.data() + y * (stride + 1);
            if (m_channels == 4) {
                // Unfiltered straight into its place in the image, y + 1 bytes lower.
                std::uint8_t* target = image.rgba.data() + y * stride;
                if (!unfilter<4>(row[0], row + 1, target, previous, stride)) return std::nullopt;
                previous = target;
            } else {
                if (!unfilter<3>(row[0], row + 1, row + 1, previous, stride)) return std::nullopt;
                std::uint8_t* target = image.rgba.data() + y * m_width * 4;
                // Four bytes copied a pixel, the fourth then made opaque: one load and store
                // instead of four of each. The last pixel's fourth byte read is the next row's
                // filter byte, or the spare byte at the end of the buffer.
                const std::uint8_t* from = row + 1;
                for (std::size_t x = 0; x < m_width; ++x) {
                    std::memcpy(target + x * 4, from + x * 3, 4);
                    target[x * 4 + 3] = 255;
                }
                previous = row + 1;
            }
        }
        image.rgba.resize(static_cast<std::size_t>(m_width) * m_height * 4);
        return image;
    }

private:
    // Walks the chunks; true when the file is one this road decodes exactly as libpng would.
    bool readChunks() {
        constexpr std::size_t kSignature = 8;
        std::size_t at = kSignature;
        bool seenEnd = false;
        bool idatEnded = false;
        while (at + 12 <= m_size && !seenEnd) {
            const std::size_t length = readBigEndian32(m_data + at);
            if (length > m_size - at - 12) return false;
            const std::uint8_t* type = m_data + at + 4;
            const std::uint8_t* body = type + 4;
            const bool critical = (type[0] & 0x20) == 0;
            if (at == kSignature) {
                if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || !crcMatches(type, length))
                    return false;
                m_width = readBigEndian32(body);
                m_height = readBigEndian32(body + 4);
                const unsigned colourType = body[9];
                if (body[8] != 8 || (colourType != 2 && colourType != 6) || body[10] != 0 ||
                    body[11] != 0 || body[12] != 0) {
                    return false;
                }
                m_channels = colourType == 6 ? 4 : 3;
            } else if (std::memcmp(type, "IDAT", 4) == 0) {
                if (idatEnded || !crcMatches(type, length)) return false;
                m_idat.emplace_back(body, length);
            } else if (std::memcmp(type, "IEND", 4) == 0) {
                seenEnd = true;
            } else if (critical || !isHarmless(type)) {
                return false;
            }
            if (!m_idat.empty() && std::memcmp(type, "IDAT", 4) != 0) idatEnded = true;
            at += 12 + length;
        }
        return seenEnd && !m_idat.empty() && m_width > 0 && m_height > 0 &&
               m_width <= static_cast<std::size_t>(kMaxImageSide) &&
               m_height <= static_cast<std::size_t>(kMaxImageSide) &&
               hasRoomForItsPixels(m_data, m_size);
    }

    // Ancillary chunks that do not change what the simplified libpng read gives as RGBA8.
    static bool isHarmless(const std::uint8_t* type) {
        for (const char* name : {"tEXt", "zTXt", "iTXt", "tIME", "pHYs", "bKGD"}) {
            if (std::memcmp(type, name, 4) == 0) return true;
        }
        return false;
    }

    static bool crcMatches(const std::uint8_t* type, std::size_t length) {
        const std::uint32_t crc = libdeflate_crc32(0, type, length + 4);
        return crc == readBigEndian32(type + 4 + length);
    }

    // Unfilters the row `in` into `out`, which is `in` itself or lies below it (each byte is
    // read before anything is written over it), against the unfiltered row above.
    template <int Bpp>
    static bool unfilter(std::uint8_t filter, const std::uint8_t* in, std::uint8_t* out,
                         const std::uint8_t* previous, std::size_t stride) {
        switch (filter) {
            case 0:
                if (out != in) std::memmove(out, in, stride);
                return true;
            case 1:
                for (std::size_t i = 0; i < stride; ++i) {
                    const unsigned left = i >= Bpp ? out[i - Bpp] : 0;
                    out[i] = static_cast<std::uint8_t>(in[i] + left);
                }
                return true;
            case 2:
                if (previous == nullptr) {
                    if (out != in) std::memmove(out, in, stride);
                    return true;
                }
                addUp(in, out, previous, stride);
                return true;
            case 3:
                for (std::size_t i = 0; i < stride; ++i) {
                    const unsigned left = i >= Bpp ? out[i - Bpp] : 0;
                    const unsigned up = previous != nullptr ? previous[i] : 0;
                    out[i] = static_cast<std::uint8_t>(in[i] + ((left + up) >> 1));
                }
                return true;
            case 4:
                for (std::size_t i = 0; i < stride; ++i) {
                    const int left = i >= Bpp ? out[i - Bpp] : 0;
                    const int up = previous != nullptr ? previous[i] : 0;
                    const int upLeft = i >= Bpp && previous != nullptr ? previous[i - Bpp] : 0;
                    const int pa = std::abs(up - upLeft);
                    const int pb = std::abs(left - upLeft);
                    const int pc = std::abs(left + up - 2 * upLeft);
                    const int predictor = pa <= pb && pa <= pc ? left : (pb <= pc ? up : upLeft);
                    out[i] = static_cast<std::uint8_t>(in[i] + predictor);
                }
                return true;
            default:
                return false;
        }
    }

    // The filter the pack's pictures use, eight byte-wise sums at a time: the low seven bits of
    // each byte are added, the top bits put back without carrying into the next byte. A loop of
    // single bytes is what a build without vector instructions (WebAssembly) made of it.
    static void addUp(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* previous,
                      std::size_t stride) {
        constexpr std::uint64_t kLow = 0x7f7f7f7f7f7f7f7full;
        std::size_t i = 0;
        for (; i + 8 <= stride; i += 8) {
            std::uint64_t a;
            std::uint64_t b;
            std::memcpy(&a, in + i, 8);
            std::memcpy(&b, previous + i, 8);
            const std::uint64_t sum = ((a & kLow) + (b & kLow)) ^ ((a ^ b) & ~kLow);
            std::memcpy(out + i, &sum, 8);
        }
        for (; i < stride; ++i) out[i] = static_cast<std::uint8_t>(in[i] + previous[i]);
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
    std::size_t m_channels = 0;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> m_idat;
};

// Puts `bytes` at `path` through a temporary file of this process's own making renamed over it,
// so that a failure part way leaves whatever was there as it was. Only a regular file (or
// nothing) is replaced; a link is followed to the file it names, as opening the path would.
// Nothing but the temporary file is ever removed.
bool replaceFileWith(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        target = fs::weakly_canonical(target, error);
        if (error) return false;
    }
    const fs::file_status status = fs::symlink_status(target, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) return false;
    static std::atomic<unsigned> s_counter{0};
    const std::string temporary =
        target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) done += static_cast<std::size_t>(written);
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return std::nullopt;
    }
    if (auto image = decodePlainPng(data, size)) return image;
    return decodePngThroughLibpng(data, size);
}

std::optional<Image> decodePlainPng(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return std::nullopt;
    }
    return QuickPngReader(data, size).read();
}

std::optional<Image> decodePngThroughLibpng(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return std::nullopt;
    }
    // The simplified API converts every colour type, bit depth, palette and tRNS chunk to RGBA8
    // and reports corrupt or truncated data through its return value instead of longjmp-ing
    // through our frames.
    if (!hasRoomForItsPixels(data, size)) return std::nullopt;
    const std::vector<std::uint8_t> bytes = chunksWithinTheFile(data, size);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    // The pixel budget was checked on the same header above (hasRoomForItsPixels).
    if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(kMaxImageSide) ||
        png.height > static_cast<png_uint_32>(kMaxImageSide)) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

bool encodePng(const Image& image, const std::string& path) {
    if (!image.isValid() || path.empty() || path.back() == '/') {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> bytes;
    bool ok =
        png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0,
                                       nullptr) != 0;
        bytes.resize(size);
    }
    png_image_free(&png);
    return ok && replaceFileWith(bytes, path);
}

}  // namespace engine
