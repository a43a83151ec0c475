#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Image.h"

namespace engine {
namespace {

using test::pixelAt;

/// Encodes raw pixels of a libpng simplified format to PNG bytes in memory.
std::vector<std::uint8_t> encodeAs(png_uint_32 format, int width, int height,
                                   const std::vector<std::uint8_t>& pixels,
                                   const std::vector<std::uint8_t>& colormap = {}) {
    // libpng wants this struct zeroed apart from the fields set here; the version tells it which
    // layout the caller was built with.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = format;
    // An entry is four bytes, so the eight bytes of the palette case make two entries; without a
    // colormap this is 0.
    png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // With a null buffer libpng only works out the size needed. The second call writes, and sets
    // size to the bytes used, to which the vector is then cut. A row stride of 0 means rows
    // without padding.
    EXPECT_NE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, map), 0);
    std::vector<std::uint8_t> bytes(size);
    EXPECT_NE(png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, map), 0);
    bytes.resize(size);
    return bytes;
}

struct ColourTypeCase {
    const char* name;
    png_uint_32 format;
    std::vector<std::uint8_t> pixels;    // 2x1 pixels in that format
    std::vector<std::uint8_t> colormap;  // RGBA entries for palette images
    // Packed as 0xRRGGBBAA: gray 200 is 0xc8 in all three colours with an opaque 0xff, giving
    // 0xc8c8c8ff.
    std::uint32_t left;                  // expected RGBA of the two pixels
    std::uint32_t right;
};

TEST(PngDecode, EveryColourTypeBecomesStraightRgba) {
    // In the palette case the pixels are the indices 1 and 0, so the left one takes the second
    // entry: 40, 50, 60, 64 is 0x28323c40. The colour of a pixel with alpha 0 must survive too, as
    // in 0x09080700.
    const std::vector<ColourTypeCase> cases = {
        {"gray", PNG_FORMAT_GRAY, {0, 200}, {}, 0x000000ff, 0xc8c8c8ff},
        {"gray+alpha", PNG_FORMAT_GA, {10, 0, 250, 128}, {}, 0x0a0a0a00, 0xfafafa80},
        {"rgb", PNG_FORMAT_RGB, {255, 0, 0, 1, 2, 3}, {}, 0xff0000ff, 0x010203ff},
        {"rgba", PNG_FORMAT_RGBA, {200, 100, 50, 128, 9, 8, 7, 0}, {}, 0xc8643280, 0x09080700},
        {"palette+tRNS",
         PNG_FORMAT_RGBA_COLORMAP,
         {1, 0},
         {10, 20, 30, 255, 40, 50, 60, 64},
         0x28323c40,
         0x0a141eff},
    };
    for (const ColourTypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = encodeAs(c.format, 2, 1, c.pixels, c.colormap);
        const auto image = decodePng(bytes.data(), bytes.size());
        // Fatal, because the checks below dereference the optional.
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        ASSERT_TRUE(image->isValid());
        EXPECT_EQ(pixelAt(*image, 0, 0), c.left);
        EXPECT_EQ(pixelAt(*image, 1, 0), c.right);
    }
}

TEST(PngDecode, EncodeRoundTripKeepsRowsTopFirstAndAlphaStraight) {
    test::TempDir dir;
    // Every pixel starts out as transparent black; only two opposite corners are changed, so a
    // flipped or shifted image cannot compare equal.
    Image image = test::solidImage(3, 2, 0, 0, 0, 0);
    image.rgba[0] = 255;  // top-left red channel
    image.rgba[3] = 255;
    // Row 1, column 2 of an image three pixels wide is pixel 5, which starts at byte 20.
    const std::size_t bottomRight = (1 * 3 + 2) * 4;
    image.rgba[bottomRight + 0] = 200;  // half-transparent, not premultiplied
    image.rgba[bottomRight + 1] = 100;
    image.rgba[bottomRight + 2] = 50;
    image.rgba[bottomRight + 3] = 128;
    ASSERT_TRUE(encodePng(image, dir / "round.png"));

    const std::string bytes = test::readFile(dir / "round.png");
    const auto decoded =
        decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(decoded.has_value());
    // If the colours had been premultiplied on the way, 200, 100, 50 at alpha 128 would come back
    // as about 100, 50, 25.
    EXPECT_EQ(decoded->rgba, image.rgba);
    EXPECT_EQ(pixelAt(*decoded, 0, 0), 0xff0000ffu);
    EXPECT_EQ(pixelAt(*decoded, 2, 1), 0xc8643280u);
}

TEST(PngDecode, DamagedDataGivesNothing) {
    const Image image = test::solidImage(16, 16, 1, 2, 3);
    const auto good = encodeAs(PNG_FORMAT_RGBA, 16, 16, image.rgba);
    // The undamaged bytes must decode, or the failures below would prove nothing.
    ASSERT_TRUE(decodePng(good.data(), good.size()).has_value());

    std::vector<std::uint8_t> corruptData = good;
    // Spares the signature and IHDR in bytes 0 to 32 and the 12 bytes of IEND at the end, so the
    // file still begins and ends like a valid one.
    for (std::size_t i = 40; i < corruptData.size() - 12; ++i) corruptData[i] ^= 0x5a;
    std::vector<std::uint8_t> hugeHeader = good;
    // Width field of IHDR set to 2^31 - 1 (CRC left stale, as a damaged file would have it).
    hugeHeader[16] = 0x7f, hugeHeader[17] = hugeHeader[18] = hugeHeader[19] = 0xff;

    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"corrupt data", corruptData},
        {"huge header", hugeHeader},
        {"not a png", std::vector<std::uint8_t>(100, 'x')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodePng(bytes.data(), bytes.size()).has_value());
    }
    // A null pointer is refused even when the length claims there is data.
    EXPECT_FALSE(decodePng(nullptr, 100).has_value());
}

// The bytes of `png` with a chunk inserted after IHDR; `claimed` is the length its header
// states (the real data may be shorter, as in a damaged or hostile file).
std::vector<std::uint8_t> withChunkAfterHeader(const std::vector<std::uint8_t>& png,
                                               const char* type, const std::string& data,
                                               std::uint32_t claimed) {
    std::vector<std::uint8_t> chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(claimed >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const std::uint32_t crc = static_cast<std::uint32_t>(
        ::crc32(::crc32(0, reinterpret_cast<const Bytef*>(type), 4),
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    std::vector<std::uint8_t> out = png;
    out.insert(out.begin() + 33, chunk.begin(), chunk.end());
    return out;
}

// Memory is taken for pixels and chunks only as far as the picture and the file can hold them.
// Each case runs in a child that reports its peak memory: a 66-byte file once took 1.9 GB.
TEST(PngDecode, NoFileTakesMemoryBeyondItsPixelsAndItsOwnSize) {
    const Image small = test::solidImage(2, 2, 10, 20, 30);
    const auto good = encodeAs(PNG_FORMAT_RGBA, 2, 2, small.rgba);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    };
    const Case cases[] = {
        {"a text chunk claiming 1.9 GB", withChunkAfterHeader(good, "tEXt", "a\0b", 0x75000014u),
         false},
        {"a compressed text chunk claiming 1.9 GB",
         withChunkAfterHeader(good, "zTXt", "a\0\0x", 0x75000014u), false},
        {"an international text chunk claiming 1.9 GB",
         withChunkAfterHeader(good, "iTXt", "a\0", 0x75000014u), false},
        {"a palette list claiming 1.9 GB",
         withChunkAfterHeader(good, "sPLT", "a\0\x08", 0x75000014u), false},
        {"a real text chunk",
         withChunkAfterHeader(good, "tEXt", std::string("Comment\0hello", 13), 13), true},
        // Valid, and small on disk, but more pixels than any picture may have (4100 x 4100).
        {"beyond the pixel budget",
         encodeAs(PNG_FORMAT_GRAY, 4100, 4100, std::vector<std::uint8_t>(4100u * 4100u, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(fds[0]);
            rusage before{};
            ::getrusage(RUSAGE_SELF, &before);
            const auto image = decodePng(c.bytes.data(), c.bytes.size());
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            const long report[2] = {image.has_value() && image->isValid() ? 1L : 0L,
                                    after.ru_maxrss - before.ru_maxrss};
            _exit(::write(fds[1], report, sizeof report) == sizeof report ? 0 : 1);
        }
        ::close(fds[1]);
        long report[2] = {-1, -1};
        const ssize_t got = ::read(fds[0], report, sizeof report);
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof report)) << "the child ended without a report";
        EXPECT_EQ(report[0], c.decodes ? 1 : 0);
        // In kilobytes: far under the gigabytes these files once took.
        EXPECT_LT(report[1], 128 * 1024);
    }
}

/// How a test file is written with libpng's low-level writer.
struct Encoding {
    int channels;           // 3 for RGB, 4 for RGBA
    int filters;            // PNG_FILTER_* mask the writer may choose from
    std::size_t idatBytes;  // the writer's buffer, so the size of each IDAT chunk
    bool colourKey;         // a tRNS chunk that makes one RGB colour transparent
};

// Writes 8-bit RGB or RGBA rows without padding; pixels must hold at least width * height *
// channels bytes.
std::vector<std::uint8_t> encodeWith(const Encoding& how, int width, int height,
                                     const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here. Both pointers are set before this line and not
    // reassigned until then, so they can still be used to free the structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    // libpng hands over its output piece by piece, and the lambda appends each piece to out, which
    // it gets back through the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t length) {
            auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), bytes, bytes + length);
        },
        nullptr);
    // Has to be set before the rows are written, since a filled buffer goes out as one IDAT chunk.
    png_set_compression_buffer_size(png, how.idatBytes);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, how.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 how.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The key is the colour of the first pixel, so at least that pixel is sure to become
    // transparent.
    png_color_16 key{};
    key.red = pixels[0], key.green = pixels[1], key.blue = pixels[2];
    if (how.colourKey) png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * how.channels;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * stride));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Pixels with runs and noise, so that every filter has something to predict.
std::vector<std::uint8_t> testPixels(int width, int height, int channels) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Bytes 0 to 12 are noise, 13 to 38 climb by 7 and wrap at 256, 39 to 51 are noise again,
        // and so on.
        pixels[i] = (i / 13) % 3 == 0 ? static_cast<std::uint8_t>(random())
                                      : static_cast<std::uint8_t>(i * 7);
    }
    return pixels;
}

TEST(PngDecode, TheQuickerRoadGivesLibpngsPixelsForEveryFilterAndChunking) {
    struct Case {
        const char* name;
        Encoding how;
        bool quick;  // whether the quicker road takes the file
    };
    const std::vector<Case> cases = {
        {"rgba, no filter", {4, PNG_FILTER_NONE, 8192, false}, true},
        {"rgba, sub", {4, PNG_FILTER_SUB, 8192, false}, true},
        {"rgba, up", {4, PNG_FILTER_UP, 8192, false}, true},
        {"rgba, average", {4, PNG_FILTER_AVG, 8192, false}, true},
        {"rgba, paeth", {4, PNG_FILTER_PAETH, 8192, false}, true},
        {"rgba, any filter, small IDAT chunks", {4, PNG_ALL_FILTERS, 61, false}, true},
        {"rgb, up", {3, PNG_FILTER_UP, 8192, false}, true},
        {"rgb, paeth", {3, PNG_FILTER_PAETH, 8192, false}, true},
        {"rgb, any filter, small IDAT chunks", {3, PNG_ALL_FILTERS, 61, false}, true},
        {"rgb with a colour key (libpng's)", {3, PNG_ALL_FILTERS, 8192, true}, false},
    };
    // Rows of whole eight-byte words and rows with bytes over, fewer and more rows than a word.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {7, 5}, {64, 33}, {67, 12}};
    for (const Case& c : cases) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << width << "x" << height);
            const auto bytes =
                encodeWith(c.how, width, height, testPixels(width, height, c.how.channels));
            const auto reference = decodePngThroughLibpng(bytes.data(), bytes.size());
            ASSERT_TRUE(reference.has_value());
            EXPECT_EQ(decodePlainPng(bytes.data(), bytes.size()).has_value(), c.quick);
            const auto decoded = decodePng(bytes.data(), bytes.size());
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(decoded->width, width);
            EXPECT_EQ(decoded->height, height);
            EXPECT_TRUE(decoded->rgba == reference->rgba);
        }
    }
    // The colour key does make the first pixel transparent.
    const auto keyed = encodeWith({3, PNG_ALL_FILTERS, 8192, true}, 7, 5, testPixels(7, 5, 3));
    EXPECT_EQ(pixelAt(*decodePng(keyed.data(), keyed.size()), 0, 0) & 0xff, 0u);
}

TEST(PngDecode, TheQuickerRoadLeavesDamagedFilesToLibpng) {
    const auto good = encodeWith({4, PNG_ALL_FILTERS, 256, false}, 32, 32, testPixels(32, 32, 4));
    ASSERT_TRUE(decodePlainPng(good.data(), good.size()).has_value());
    // The first IDAT chunk's data starts after the signature (8), IHDR (25) and its own header.
    const std::size_t idatData = 8 + 25 + 8;
    std::vector<std::uint8_t> flipped = good;
    // The chunk's checksum is left as it was, so it no longer fits the data.
    flipped[idatData + 20] ^= 0x01;
    std::vector<std::uint8_t> shortened = good;
    // This is the lowest byte of the big-endian chunk length, which sits before the four letters
    // of the type. Changing it moves the place where a reader looks for the checksum and the next
    // chunk.
    shortened[idatData - 5] = static_cast<std::uint8_t>(shortened[idatData - 5] - 1);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"a bit flipped in IDAT", flipped},
        {"an IDAT length off by one", shortened},
        {"no IEND", std::vector<std::uint8_t>(good.begin(), good.end() - 12)},
        {"half the file", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decodePlainPng(bytes.data(), bytes.size()).has_value());
        // The outcome is compared and not fixed in advance: whether libpng accepts or refuses a
        // damaged file, decodePng has to do the same.
        EXPECT_EQ(decodePng(bytes.data(), bytes.size()).has_value(),
                  decodePngThroughLibpng(bytes.data(), bytes.size()).has_value());
    }
}

TEST(PngEncode, RefusesInvalidImagesAndUnwritablePaths) {
    test::TempDir dir;
    // One byte short: a 4x4 image needs 64 bytes and this one has 63.
    Image mismatched = test::solidImage(4, 4, 0, 0, 0);
    mismatched.rgba.pop_back();
    EXPECT_FALSE(encodePng(Image{}, dir / "empty.png"));
    EXPECT_FALSE(encodePng(mismatched, dir / "short.png"));
    // The parent directory does not exist, and encodePng reports failure instead of creating it.
    EXPECT_FALSE(encodePng(test::solidImage(2, 2, 0, 0, 0), dir / "missing-dir/x.png"));
}

// A screenshot that cannot be written leaves what is at its path alone: the picture goes to a
// temporary file of its own renamed over the target, and only a regular file is replaced.
TEST(PngEncode, AFailedWriteNeverRemovesWhatIsAtThePath) {
    test::TempDir dir;
    const Image image = test::solidImage(8, 8, 9, 8, 7);
    // A device that refuses every write, as /dev/full does (was: libpng deleted the node).
    const std::string device = dir / "full";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_FALSE(encodePng(image, device));
        struct stat status {};
        ASSERT_EQ(::lstat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(encodePng(image, fifo));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A link is written through to its file, as before; the link stays.
    const std::string target = dir / "shot.png";
    const std::string link = dir / "link.png";
    test::writeFile(target, "old");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(encodePng(image, link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    const std::string bytes = test::readFile(target);
    const auto decoded =
        decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba, image.rgba);
    // No temporary file is left.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, std::filesystem::exists(device) ? 4 : 3);
}

}  // namespace
}  // namespace engine
