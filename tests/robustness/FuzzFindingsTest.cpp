// Faults the fuzz targets found (fuzz/), each kept here as a regression test next to the input
// kept in its corpus.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "game/GameTestSupport.h"

namespace game::test {
namespace {

// The peak resident memory of this process, in kilobytes.
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A PNG signature and IHDR chunk for a width x height RGBA picture, followed by `rest`.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& rest) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (std::uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(side >> shift));
    }
    // 8 bits, RGBA, deflate, no filter method variant, not interlaced; the CRC is left stale,
    // as libpng's simplified reader only warns about it in the header.
    for (std::uint8_t b : {8, 6, 0, 0, 0, 0x41, 0x7e, 0xdf, 0xde}) bytes.push_back(b);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// A damaged texture whose header claims 16000 x 16000 pixels (a gigabyte as RGBA) over a few
// bytes of data made the decoder reserve and clear all of it before it found the data short;
// on a phone that alone ends the game. The fuzzer found it twice: once with the chunk length
// telling the truth, once with a length far past the end of the file.
TEST(FuzzFindings, PngHeaderClaimingMorePixelsThanItsDataHoldsDecodesToNothingCheaply) {
    // An IDAT chunk of 12 bytes of zlib data, and the same with its length field damaged.
    const std::vector<std::uint8_t> idat = {0,    0,    0,    12,   'I',  'D',  'A', 'T',
                                            0x78, 0x9c, 0x63, 0x60, 0xa0, 0x3d, 0,   0,
                                            0,    0x64, 0,    1,    0x86, 'N'};
    std::vector<std::uint8_t> lyingLength = idat;
    lyingLength[0] = 0x08;
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"honest chunk length", pngClaiming(16000, 16000, idat)},
        {"chunk length past the end", pngClaiming(16000, 16000, lyingLength)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // In a child, so that the peak memory measured is this decode's alone.
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const long before = peakResidentKb();
            const bool decoded = engine::decodePng(bytes.data(), bytes.size()).has_value();
            const long grownMb = (peakResidentKb() - before) / 1024;
            _exit(decoded ? 2 : grownMb > 64 ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "the damaged picture decoded";
        EXPECT_NE(WEXITSTATUS(status), 3) << "decoding took more than 64 MB before it failed";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// A real picture whose data is all there still decodes, however well it compresses.
TEST(FuzzFindings, PngWhoseDataHoldsItsPixelsStillDecodes) {
    TempDir dir;
    engine::Image image;
    image.width = 1024;
    image.height = 1024;
    image.rgba.assign(1024u * 1024u * 4u, 0);
    ASSERT_TRUE(engine::encodePng(image, dir / "flat.png"));
    const std::string bytes = readFile(dir / "flat.png");
    // A flat picture compresses by far more than 100 to 1.
    ASSERT_LT(bytes.size(), image.rgba.size() / 100);
    const auto decoded =
        engine::decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->rgba, image.rgba);
}

// A store file whose keys are stored out of order passed the quick check on opening; a write
// then went beside the old value instead of over it, and after a restart the old value was
// read again: the coins of a whole session lost without a word. The full check finds it, and
// the file goes aside like any other damaged store.
TEST(FuzzFindings, StoreWithKeysOutOfOrderIsSetAsideSoThatWritesReadBack) {
    TempDir dir;
    engine::FileUtils::getInstance().setWritablePath(dir.path());
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.close();
    const std::string damaged =
        readFile(WINGFIRE_SOURCE_DIR "/fuzz/corpus/key_value_store/keys_out_of_order.sqlite");
    ASSERT_FALSE(damaged.empty());
    writeFile(store.databasePath(), damaged);

    store.setIntegerForKey("money", 8);
    store.close();
    EXPECT_EQ(store.getIntegerForKey("money", 2000), 8);
    EXPECT_FALSE(store.isInMemory());
    EXPECT_TRUE(readFile(store.databasePath() + ".corrupt-1") == damaged)
        << "the damaged file was not kept as it was";
    store.close();
    engine::FileUtils::getInstance().setWritablePath("");
}

// A store file whose header asks for a newer file format for writing (byte 18 above 2: written
// by a newer SQLite, or damaged) opens and reads, but refuses every write; each coin after it
// was reported on standard error and lost. Such a file now goes aside, and the fresh store
// starts with the entries read from it, so neither the old progress nor the new is lost.
TEST(FuzzFindings, StoreThatRefusesWritesIsReplacedByOneHoldingItsEntries) {
    TempDir dir;
    engine::FileUtils::getInstance().setWritablePath(dir.path());
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.close();
    store.setIntegerForKey("money", 5);
    store.setIntegerForKey("coin", 6);
    store.close();
    std::string refusing = readFile(store.databasePath());
    ASSERT_GT(refusing.size(), 100u);
    refusing[18] = 3;
    writeFile(store.databasePath(), refusing);

    EXPECT_EQ(store.getIntegerForKey("money", 2000), 5);
    store.setIntegerForKey("money", 9);
    store.close();
    EXPECT_EQ(store.getIntegerForKey("money", 2000), 9);
    EXPECT_EQ(store.getIntegerForKey("coin", 200), 6);
    EXPECT_FALSE(store.isInMemory());
    EXPECT_TRUE(readFile(store.databasePath() + ".corrupt-1") == refusing)
        << "the refusing file was not kept as it was";
    store.close();
    engine::FileUtils::getInstance().setWritablePath("");
}

}  // namespace
}  // namespace game::test
