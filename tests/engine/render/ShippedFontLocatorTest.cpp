#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/TempDir.h"
#include "engine/render/fonts/ShippedFontLocator.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The files the browser build ships (see shell/web/CMakeLists.txt), from Debian's font packages.
const char* const kShipped[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

class ShippedFonts : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : kShipped) {
            if (!fs::exists(file)) GTEST_SKIP() << file << " is not installed";
            fs::copy_file(file, m_dir / fs::path(file).filename().string());
        }
        fs::copy_file(std::string(WINGFIRE_SOURCE_DIR) + "/shell/web/fonts/aliases.txt",
                      m_dir / "aliases.txt");
        // Not a font, whatever its name says: skipped, never a crash.
        test::writeFile(m_dir / "broken.ttf", "not a font at all");
    }

    static std::string fileOf(const std::optional<FontFileMatch>& match) {
        return match ? fs::path(match->file).filename().string() : "(none)";
    }

    test::TempDir m_dir;
};

TEST_F(ShippedFonts, NamesResolveToTheShippedFamiliesAndStyles) {
    ShippedFontLocator fonts(m_dir.path());
    // The collection holds two faces: Micro Hei and Micro Hei Mono.
    EXPECT_EQ(fonts.faceCount(), 5u);
    using namespace font_style;
    struct Case {
        const char* family;
        int weight;
        int slant;
        const char* file;
    } const cases[] = {
        {"", kWeightRegular, kSlantRoman, "DejaVuSans.ttf"},
        {"DejaVu Sans", kWeightBold, kSlantRoman, "DejaVuSans-Bold.ttf"},
        {"dejavu-sans", kWeightRegular, kSlantRoman, "DejaVuSans.ttf"},
        {"Arial", kWeightRegular, kSlantRoman, "DejaVuSans.ttf"},
        {"Arial", kWeightBold, kSlantRoman, "DejaVuSans-Bold.ttf"},
        // Bold italic Courier: the fixed-pitch family, the closest style it has.
        {"Courier New", kWeightBold, kSlantItalic, "DejaVuSansMono-Bold.ttf"},
        {"No Such Font", kWeightRegular, kSlantRoman, "DejaVuSans.ttf"},
        // The Chinese face by its English and its Chinese family names.
        {"WenQuanYi Micro Hei", kWeightRegular, kSlantRoman, "wqy-microhei.ttc"},
        {"文泉驿微米黑", kWeightRegular, kSlantRoman, "wqy-microhei.ttc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(fileOf(fonts.match(c.family, c.weight, c.slant)), c.file);
    }
    EXPECT_EQ(fonts.match("文泉驿微米黑", kWeightRegular, kSlantRoman)->index, 0);
    // An alias is a stand-in: the family asked for is not among the face's own.
    const std::optional<FontFileMatch> arial = fonts.match("Arial", kWeightRegular, kSlantRoman);
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->families, std::vector<std::string>{"DejaVu Sans"});
}

TEST_F(ShippedFonts, FallbacksAreTheFacesThatHaveTheCharacter) {
    ShippedFontLocator fonts(m_dir.path());
    const std::vector<FontFileMatch> han =
        fonts.fallbacks(U'机', font_style::kWeightBold, font_style::kSlantRoman);
    ASSERT_EQ(han.size(), 2u);
    for (const FontFileMatch& face : han)
        EXPECT_EQ(fs::path(face.file).filename(), "wqy-microhei.ttc");
    // Every shipped face has "A"; the bold ones come first for bold text.
    const std::vector<FontFileMatch> latin =
        fonts.fallbacks(U'A', font_style::kWeightBold, font_style::kSlantRoman);
    ASSERT_EQ(latin.size(), 5u);
    EXPECT_NE(latin[0].file.find("Bold"), std::string::npos);
    EXPECT_TRUE(fonts.fallbacks(U'\U0010FFFD', font_style::kWeightRegular, font_style::kSlantRoman)
                    .empty());
}

TEST(ShippedFontLocator, AnEmptyOrMissingDirectoryHasNoFonts) {
    test::TempDir empty;
    test::writeFile(empty / "aliases.txt", "sans-serif = Nothing\nArial = Arial\n");
    for (const std::string& dir : {empty.path(), empty / "missing"}) {
        ShippedFontLocator fonts(dir);
        EXPECT_EQ(fonts.faceCount(), 0u);
        EXPECT_FALSE(fonts.match("Arial", font_style::kWeightRegular, font_style::kSlantRoman));
        EXPECT_TRUE(
            fonts.fallbacks(U'A', font_style::kWeightRegular, font_style::kSlantRoman).empty());
    }
}

}  // namespace
}  // namespace engine
