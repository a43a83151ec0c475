/*
 * Checks the generated asset pack on disk against what the game expects of it, without starting
 * the game. The manifest is compared with the folders in both directions, the pictures loaded by
 * name must exist, and sizes, pixel formats and sound lengths must hold. Most picture checks go
 * through imageSize, which reads just the PNG header; one test decodes the pictures in full by two
 * decoders and compares the results. ASSERT is used where going on would read a missing value or
 * buffer, EXPECT where the remaining items can still be checked.
 */
#include <gtest/gtest.h>

#include <set>

#include "AssetPack.h"
#include "engine/render/Image.h"

using namespace assettest;

namespace {

// Image files the game loads by file name (not as atlas frames).
std::vector<std::string> requiredImageFiles() {
    // Kept by hand: a picture that the game newly loads by name is covered only once it is added
    // here.
    std::vector<std::string> names = {"Default.png",
                                      "mainbg.png",
                                      "moneybg1.png",
                                      "upbg.png",
                                      "bg1.png",
                                      "bg2.png",
                                      "mapbg2.png",
                                      "tile.png",
                                      "greennum.png",
                                      "button_normal.png",
                                      "button_selected.png",
                                      "pause.png",
                                      "myhpbg.png",
                                      "blood.png",
                                      "bosshpbg.png",
                                      "bossblood.png",
                                      "buwinman.png",
                                      "warning.png",
                                      "pausebg.png",
                                      "win.png",
                                      "fail.png",
                                      "kuang.png",
                                      "coinsbg.png",
                                      "coins.png",
                                      "diamond.png",
                                      "abil.png",
                                      "abilitys.png",
                                      "purchase.png",
                                      "gold.png",
                                      "mark.png",
                                      "guang.png",
                                      "fighterbg.png",
                                      "planebg3.png",
                                      "ge1.png",
                                      "ge2.png"};
    // Each stem stands for two files, normal and pressed, such as start_1.png and start_2.png.
    // ButtonStatesMatchInSize repeats this list of stems, so a new button has to go into both.
    for (const char* button : {"start", "bossmode", "abilities", "reward", "continue", "back",
                               "relive", "buy", "buyplane", "up", "nextplane", "add", "backicon"}) {
        names.push_back(std::string(button) + "_1.png");
        names.push_back(std::string(button) + "_2.png");
    }
    for (int i = 0; i <= 5; ++i) {
        names.push_back(format("head%d.png", i));
    }
    for (int level = 0; level <= 14; ++level) {
        names.push_back(format("boss%d-1.png", level));
    }
    return names;
}

// Empty for a missing file as well as for one that is not a PNG, because readFile returns no bytes
// for it and pngSize needs at least 24.
std::optional<std::pair<int, int>> imageSize(const std::string& name) {
    return pngSize(packRoot() / "Image" / name);
}

}  // namespace

TEST(AssetPack, EveryManifestEntryExistsAndEveryFileIsListed) {
    const std::vector<ManifestEntry> entries = readManifest();
    // A manifest that cannot be read comes back as an empty list, which would let the loop below
    // pass without checking anything.
    ASSERT_GT(entries.size(), 300u) << "manifest.txt is missing or nearly empty";
    std::set<std::string> listed;
    for (const ManifestEntry& e : entries) {
        // For a frame entry the path is its atlas, so the same file is tested again for each of
        // its frames.
        EXPECT_TRUE(std::filesystem::is_regular_file(packRoot() / e.path)) << e.path;
        if (e.kind == "file") {
            // Only "file" lines go into the set. Frames of one atlas share its path and would
            // count as duplicates here; the atlas therefore needs a "file" line of its own to pass
            // the folder check below.
            EXPECT_TRUE(listed.insert(e.path).second) << "listed twice: " << e.path;
        } else {
            EXPECT_EQ(e.kind, "frame") << e.path;
            EXPECT_FALSE(e.frame.empty()) << e.path;
        }
    }
    // Nothing in the pack's folders escapes the manifest.
    for (const char* folder : {"Image", "json", "Music"}) {
        // The iterator does not descend into subfolders; a subfolder would itself be reported as
        // an unlisted entry.
        for (const auto& f : std::filesystem::directory_iterator(packRoot() / folder)) {
            // Joined with a plain slash to match the spelling in the manifest, as in
            // Image/bg1.png.
            const std::string rel = std::string(folder) + "/" + f.path().filename().string();
            EXPECT_TRUE(listed.count(rel)) << "not in the manifest: " << rel;
        }
    }
}

TEST(AssetPack, EveryImageFileTheGameLoadsIsAPng) {
    for (const std::string& name : requiredImageFiles()) {
        EXPECT_TRUE(imageSize(name).has_value()) << name;
    }
}

// Every shipped picture is stored without an alpha channel when all its pixels are opaque, and
// in a form the loader's quick road takes, giving the very pixels libpng gives.
TEST(AssetPack, PicturesAreCompactAndTakeTheQuickRoad) {
    int pictures = 0;
    int opaquePictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(packRoot() / "Image")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || name == "contact_sheet.png") continue;
        const std::string bytes = readFile(entry.path());
        // The colour type is read from byte 25 further down, so at least 26 bytes must be there.
        ASSERT_GT(bytes.size(), 26u) << name;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        // The libpng result is the reference, both for the quick decoder's pixels and for deciding
        // whether the picture is opaque.
        const std::optional<engine::Image> reference =
            engine::decodePngThroughLibpng(data, bytes.size());
        const std::optional<engine::Image> quick = engine::decodePlainPng(data, bytes.size());
        ASSERT_TRUE(reference.has_value()) << name;
        ASSERT_TRUE(quick.has_value()) << name << " does not take the quick road";
        // Compared inside EXPECT_TRUE so that a mismatch reports the name and not two whole pixel
        // buffers.
        EXPECT_TRUE(quick->rgba == reference->rgba) << name << ": the two roads differ";
        bool opaque = true;
        // Pixels are four bytes in RGBA order, so alpha sits at 3, 7, 11 and so on. The loop ends
        // at the first alpha below 255.
        for (std::size_t i = 3; i < reference->rgba.size() && opaque; i += 4) {
            opaque = reference->rgba[i] == 255;
        }
        // Byte 25 follows the 8-byte signature, the chunk's length and type, width, height and bit
        // depth. Type 2 is RGB and 6 is RGBA, so palette and greyscale files fail here too, as
        // does an opaque picture that still carries alpha.
        const int colourType = static_cast<unsigned char>(bytes[25]);
        EXPECT_EQ(colourType, opaque ? 2 : 6) << name << (opaque ? " is opaque" : " has alpha");
        ++pictures;
        opaquePictures += opaque ? 1 : 0;
    }
    // Guards against a loop that matched few or no files, and the next line against a run in which
    // the opaque case never came up.
    EXPECT_GT(pictures, 100);
    EXPECT_GT(opaquePictures, 0);
}

TEST(AssetPack, FixedSizesHold) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {
        {"bg1.png", 640, 1920},          {"bg2.png", 640, 1920},    {"mapbg2.png", 640, 1920},
        {"Default.png", 640, 960},       {"mainbg.png", 640, 960},  {"moneybg1.png", 640, 960},
        {"upbg.png", 640, 960},          {"greennum.png", 210, 30}, {"button_normal.png", 16, 16},
        {"button_selected.png", 16, 16},
    };
    for (const Case& c : cases) {
        const auto size = imageSize(c.name);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(size.has_value()) << c.name;
        EXPECT_EQ(size->first, c.width) << c.name;
        EXPECT_EQ(size->second, c.height) << c.name;
    }
}

TEST(AssetPack, ButtonStatesMatchInSize) {
    // A menu item swaps its normal and pressed images in place; a size change would make it jump.
    for (const char* button : {"start", "bossmode", "abilities", "reward", "continue", "back",
                               "relive", "buy", "buyplane", "up", "nextplane", "add", "backicon"}) {
        // Two missing files would compare equal as empty optionals;
        // EveryImageFileTheGameLoadsIsAPng covers their presence with the same stems.
        EXPECT_EQ(imageSize(std::string(button) + "_1.png"),
                  imageSize(std::string(button) + "_2.png"))
            << button;
    }
}

TEST(AssetPack, SizesKeepTheGameGeometrySound) {
    // Bosses fly between w/2 and W - w/2: they must leave room to move on a 640-wide screen.
    for (int level = 0; level <= 14; ++level) {
        const auto size = imageSize(format("boss%d-1.png", level));
        ASSERT_TRUE(size.has_value()) << level;
        // At the limit of 300 a boss's centre can still move from 150 to 490 on the 640-wide
        // screen.
        EXPECT_LE(size->first, 300) << "boss " << level;
        EXPECT_LE(size->second, 320) << "boss " << level;
    }
    // The level bar is drawn over its frame at the same anchor, so both must be the same size.
    EXPECT_EQ(imageSize("ge1.png"), imageSize("ge2.png"));
    // The boss's health bar sits inside its background.
    const auto bg = imageSize("bosshpbg.png");
    const auto bar = imageSize("bossblood.png");
    ASSERT_TRUE(bg && bar);
    // Only the sizes are compared: the bar must be no larger than its background in either
    // direction.
    EXPECT_LE(bar->first, bg->first);
    EXPECT_LE(bar->second, bg->second);
}

TEST(AssetPack, SoundsAreRealAudioOfTheRightLength) {
    // Walks the MPEG audio frames from the first to the last byte; returns the duration, or a
    // negative value when the stream is broken.
    auto mp3Seconds = [](const std::string& bytes) {
        // Layer III bit rates in kbit/s by the header's 4-bit index, MPEG-1 in the first row and
        // MPEG-2 in the second. The zeros at both ends mark indexes with no fixed rate, which the
        // walk rejects.
        static const int kBitrates[2][16] = {
            {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
        static const int kRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};
        std::size_t at = 0;
        // Skips a leading ID3 tag. Its size field holds four bytes of 7 bits each and leaves out
        // the 10-byte tag header: size bytes 0, 0, 2, 1 mean 257, so the first audio frame starts
        // at 267.
        if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() > 10) {
            at = 10 + ((static_cast<std::size_t>(bytes[6]) & 0x7F) << 21 |
                       (static_cast<std::size_t>(bytes[7]) & 0x7F) << 14 |
                       (static_cast<std::size_t>(bytes[8]) & 0x7F) << 7 |
                       (static_cast<std::size_t>(bytes[9]) & 0x7F));
        }
        double seconds = 0;
        int frames = 0;
        // Needs a whole 4-byte frame header. A shorter tail ends the loop with `at` short of the
        // size, and the final check then reports it.
        while (at + 4 <= bytes.size()) {
            const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
            const auto b2 = static_cast<unsigned char>(bytes[at + 2]);
            if (static_cast<unsigned char>(bytes[at]) != 0xFF || (b1 & 0xE0) != 0xE0 ||
                ((b1 >> 1) & 3) != 1) {
                return -1.0;  // no frame sync or not layer III
            }
            const int mpeg1 = (b1 >> 3) & 1;
            const int bitrate = kBitrates[mpeg1 ? 0 : 1][b2 >> 4] * 1000;
            const int srIndex = (b2 >> 2) & 3;
            // Besides marking a broken stream, this keeps srIndex inside the three-entry rate
            // table and the frame length above zero, so the walk always moves forward.
            if (bitrate == 0 || srIndex == 3) {
                return -1.0;
            }
            const int rate = kRates[mpeg1 ? 0 : 1][srIndex];
            const int samples = mpeg1 ? 1152 : 576;
            // Bytes per frame, rounded down, plus one if the padding bit is set. MPEG-1 at 128
            // kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417, or 418 with padding, and lasts
            // 1152 / 44100 s, about 26 ms.
            const std::size_t length =
                static_cast<std::size_t>(samples / 8 * bitrate / rate + ((b2 >> 1) & 1));
            at += length;
            seconds += static_cast<double>(samples) / rate;
            ++frames;
        }
        // The frames must end exactly at the last byte. A cut-off last frame carries `at` past the
        // end, and stray bytes after the audio fail the sync test or leave `at` short; both give
        // -1.
        return frames > 0 && at == bytes.size() ? seconds : -1.0;
    };
    for (const char* music : {"Title", "Stage1", "Stage2", "Stage3", "GameOver"}) {
        const std::string bytes = readFile(packRoot() / "Music" / (std::string(music) + ".mp3"));
        ASSERT_GT(bytes.size(), 4u) << music;
        EXPECT_TRUE(bytes.compare(0, 3, "ID3") == 0 ||
                    (static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0))
            << music;
        EXPECT_GE(mp3Seconds(bytes), 20.0) << music << " is broken or shorter than 20 s";
    }
    for (const char* effect : {"Explosion", "Fly", "GainGold", "GainJewel", "GainMissile"}) {
        // A missing file needs no check of its own: it reads as empty, yields no frames and
        // returns -1, which fails the lower bound.
        const double s =
            mp3Seconds(readFile(packRoot() / "Music" / (std::string(effect) + ".mp3")));
        EXPECT_GT(s, 0.1) << effect << " is broken or empty";
        EXPECT_LT(s, 3.0) << effect << " is too long for an effect";
    }
    const std::string wav = readFile(packRoot() / "Music" / "warning.wav");
    // 44 bytes are the RIFF header (12), a plain format chunk (8 + 16) and the data chunk's header
    // (8), and they cover the fixed offsets read below.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    EXPECT_EQ(wav.substr(12, 4), "fmt ");
    // Finding "data" at 36 requires a 16-byte format chunk with no other chunk between the two,
    // since 12 + 8 + 16 = 36.
    EXPECT_EQ(wav.substr(36, 4), "data");
    // The RIFF size covers the rest of the file.
    const auto riffSize = static_cast<std::size_t>(static_cast<unsigned char>(wav[4])) |
                          static_cast<std::size_t>(static_cast<unsigned char>(wav[5])) << 8 |
                          static_cast<std::size_t>(static_cast<unsigned char>(wav[6])) << 16 |
                          static_cast<std::size_t>(static_cast<unsigned char>(wav[7])) << 24;
    // The size is stored low byte first and leaves out the 4-byte "RIFF" mark and the size field
    // itself: a file of 1044 bytes stores 1036.
    EXPECT_EQ(riffSize + 8, wav.size());
}
