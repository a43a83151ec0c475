#include "engine/render/FontLibrary.h"
#include "engine/render/TextRenderer.h"

// fcfreetype.h needs the declarations of fontconfig.h before it.
// clang-format off
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
// clang-format on
#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

RenderedText render(const std::string& text, float size = 24, Size box = {},
                    TextAlign align = TextAlign::Left, const std::string& font = "") {
    TextStyle style;
    style.fontName = font;
    style.fontSize = size;
    style.box = box;
    style.align = align;
    return renderText(text, style);
}

/// Columns (or rows) of the picture that hold any ink.
struct InkBounds {
    int left = -1, right = -1, top = -1, bottom = -1;
};

InkBounds inkBounds(const Image& image) {
    InkBounds bounds;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] < 128) continue;
            if (bounds.left < 0 || x < bounds.left) bounds.left = x;
            if (x > bounds.right) bounds.right = x;
            if (bounds.top < 0) bounds.top = y;
            bounds.bottom = y;
        }
    }
    return bounds;
}

TEST(TextRenderer, SizeComesFromTheGlyphs) {
    const RenderedText text = render("Score 1234");
    EXPECT_GT(text.size.width, 60);
    EXPECT_GT(text.size.height, 20);
    EXPECT_LT(text.size.height, 40);
    ASSERT_TRUE(text.image.isValid());
    EXPECT_EQ(text.image.width, static_cast<int>(text.size.width));
    EXPECT_EQ(text.image.height, static_cast<int>(text.size.height));
    const InkBounds ink = inkBounds(text.image);
    EXPECT_GE(ink.left, 0);
    EXPECT_GT(ink.right - ink.left, text.size.width / 2);
    // The glyphs are white: the colour is the label's, applied when drawn.
    EXPECT_EQ(text.image.rgba[0], 255);

    EXPECT_GT(render("Score 12345").size.width, text.size.width);
}

TEST(TextRenderer, GrowsWithTheFontSize) {
    float lastWidth = 0;
    float lastHeight = 0;
    for (float size : {12.0f, 24.0f, 32.0f, 64.0f}) {
        SCOPED_TRACE(size);
        const RenderedText text = render("100", size);
        EXPECT_GT(text.size.width, lastWidth);
        EXPECT_GT(text.size.height, lastHeight);
        EXPECT_GE(text.size.height, size);
        lastWidth = text.size.width;
        lastHeight = text.size.height;
    }
}

TEST(TextRenderer, LineBreaksStackLines) {
    const RenderedText one = render("chapter");
    const RenderedText two = render("chapter\nnot open");
    const RenderedText three = render("a\n\nb");
    EXPECT_FLOAT_EQ(two.size.height, 2 * one.size.height);
    EXPECT_FLOAT_EQ(three.size.height, 3 * one.size.height);
    EXPECT_EQ(two.size.width, render("not open").size.width);  // the widest line
    EXPECT_FLOAT_EQ(render("x\r\ny").size.height, two.size.height);
    const InkBounds ink = inkBounds(two.image);
    EXPECT_LT(ink.top, one.size.height);
    EXPECT_GT(ink.bottom, one.size.height);
}

TEST(TextRenderer, ChineseFallsBackToAFontThatHasIt) {
    const RenderedText name =
        render("发现号", 32, {}, TextAlign::Center, "CourierNewPS-BoldItalicMT");
    EXPECT_GT(name.size.width, 3 * 20);
    EXPECT_GT(name.size.height, 0);
    const InkBounds ink = inkBounds(name.image);
    // Real glyphs, not three missing-glyph boxes: ink reaches across most of the width.
    EXPECT_GT(ink.right - ink.left, name.size.width * 2 / 3);

    const RenderedText mixed = render("Lv 发现号 2");
    EXPECT_GT(mixed.size.width, render("Lv  2").size.width);
}

TEST(TextRenderer, EmptyTextHasNoSizeUnlessBoxed) {
    EXPECT_EQ(render("").size, Size(0, 0));
    EXPECT_FALSE(render("").image.isValid());
    EXPECT_EQ(render("", 24, {100, 40}).size, Size(100, 40));
    EXPECT_EQ(render("x", 0).size, Size(0, 0));
    EXPECT_EQ(render("x", -5).size, Size(0, 0));
}

TEST(TextRenderer, FixedBoxWrapsAndAligns) {
    const float lineHeight = render("x").size.height;
    const RenderedText wrapped = render("the quick brown fox jumps over", 24, {120, 0});
    EXPECT_FLOAT_EQ(wrapped.size.width, 120);
    EXPECT_GE(wrapped.size.height, 3 * lineHeight);
    EXPECT_LE(inkBounds(wrapped.image).right, 120);

    // A word longer than the box breaks inside itself instead of running out of it.
    const RenderedText longWord = render("abcdefghijklmnopqrstuvwxyz", 24, {60, 0});
    EXPECT_GE(longWord.size.height, 3 * lineHeight);

    // Chinese wraps between characters.
    EXPECT_GE(render("发现号发现号发现号", 24, {60, 0}).size.height, 2 * lineHeight);

    // A box height is the size even when the text needs more or less; the picture is clipped.
    const RenderedText clipped = render("a\nb\nc\nd", 24, {100, 30});
    EXPECT_EQ(clipped.size, Size(100, 30));
    EXPECT_EQ(clipped.image.height, 30);

    const RenderedText left = render("ok", 24, {200, 40}, TextAlign::Left);
    const RenderedText centre = render("ok", 24, {200, 40}, TextAlign::Center);
    const RenderedText right = render("ok", 24, {200, 40}, TextAlign::Right);
    EXPECT_LT(inkBounds(left.image).right, 50);
    EXPECT_NEAR((inkBounds(centre.image).left + inkBounds(centre.image).right) / 2.0, 100, 4);
    EXPECT_GT(inkBounds(right.image).left, 150);
    EXPECT_GE(inkBounds(right.image).right, 195);
}

TEST(TextRenderer, HugeBoxesKeepTheirSizeButNotTheirPixels) {
    const RenderedText text = render("x", 24, {100000, 50});
    EXPECT_EQ(text.size, Size(100000, 50));
    EXPECT_EQ(text.image.width, kMaxTextImageSide);
    EXPECT_TRUE(text.image.isValid());
}

TEST(TextRenderer, MalformedUtf8StillRenders) {
    for (const std::string& text : {std::string("\xff\xfe"), std::string("ab\xe5\x8f"),
                                    std::string("\xc0\xaf"), std::string("\xed\xa0\x80")}) {
        EXPECT_GT(render(text).size.width, 0);
    }
}

// Whether fontconfig's spacing property calls the face monospaced (or dual-width, as CJK
// monospaced faces are).
bool isMonospaced(FT_Face face) {
    FcPattern* pattern =
        FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(""), 0, nullptr);
    int spacing = FC_PROPORTIONAL;
    if (pattern != nullptr) {
        FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
        FcPatternDestroy(pattern);
    }
    return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

TEST(FontLibrary, ResolvesNamesToTheClosestInstalledFont) {
    FontLibrary& fonts = FontLibrary::getInstance();
    for (const char* name :
         {"", "Arial", "CourierNewPS-BoldItalicMT", "No Such Font", "missing.ttf"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(fonts.resolve(name).primary, nullptr);
    }
    // The PostScript name's style reaches the face, and Courier New resolves to a fixed-pitch
    // face, so the name label looks like what it names.
    FT_Face courier = fonts.resolve("CourierNewPS-BoldItalicMT").primary;
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(courier));
    EXPECT_TRUE(courier->style_flags & FT_STYLE_FLAG_BOLD);
    EXPECT_TRUE(courier->style_flags & FT_STYLE_FLAG_ITALIC);
    EXPECT_FALSE(fonts.resolve("").primary->style_flags & FT_STYLE_FLAG_BOLD);
    // Monospaced as fontconfig judges the face chosen, not by the pixel widths of a face that
    // depends on the fonts installed (a slanted face's ink reaches past its advance).
    EXPECT_TRUE(isMonospaced(courier));
    EXPECT_FALSE(isMonospaced(fonts.resolve("Arial").primary));
}

}  // namespace
}  // namespace engine
