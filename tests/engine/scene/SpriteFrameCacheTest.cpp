/*
 * Checks how the SpriteFrameCache turns plist files into named frames over a texture. Small
 * helpers put together plist text, the fixture writes it beside a generated 64 x 32 sheet in a
 * temporary folder, and the tests load it and look frames up by name. They cover three file
 * formats, the search for the texture, broken files as opposed to single broken entries, and how
 * long frames and the memory of loaded files last. The frame and texture caches are shared by the
 * whole process and are emptied after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SearchPathScope.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace {

// Both arguments are pasted in as they are, so they must be runs of key and value elements; the
// tests use this to put damaged entries inside an otherwise whole file.
std::string plist(const std::string& frames, const std::string& metadata) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>)" +
           frames + R"(</dict>
    <key>metadata</key>
    <dict>)" +
           metadata + R"(</dict>
</dict>
</plist>
)";
}

// The format number tells the loader which keys to expect in the frame entries.
std::string metadata(int format, const std::string& texture) {
    return "<key>format</key><integer>" + std::to_string(format) +
           "</integer><key>textureFileName</key><string>" + texture + "</string>";
}

// Rectangles, offsets and sizes are strings in braces and go in unchecked, so a test can pass
// malformed ones. sourceColorRect is the same for every frame, and no expectation depends on it.
std::string format2Frame(const std::string& name, const std::string& frame, bool rotated,
                         const std::string& offset, const std::string& sourceSize) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") +
           "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string><key>sourceSize</key><string>" +
           sourceSize + "</string></dict>";
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 64 x 32 sheet; frames must lie inside it.
        ASSERT_TRUE(encodePng(test::solidImage(64, 32, 1, 2, 3), m_dir / "sheet.png"));
    }
    void TearDown() override {
        // Frames go first, then the textures they were cut from, and the drain last, for whatever
        // the pool still holds. Leftovers would upset the frame counts that the tests compare.
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        AutoreleasePool::getInstance().drain();
    }
    // Returns the full path, the form in which the tests hand it to the cache. Writing the same
    // name again replaces the content.
    std::string write(const std::string& name, const std::string& content) {
        test::writeFile(m_dir / name, content);
        return m_dir / name;
    }
    // Gives null for a name that the cache does not have, so tests assert on it before reading the
    // frame.
    SpriteFrame* frame(const std::string& name) {
        return SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    }

    test::TempDir m_dir;
    // Must be declared after m_dir: it is built from that folder's path, and it is destroyed
    // before the folder is.
    test::SearchPathScope m_readable{m_dir.path()};
};

TEST_F(SpriteFrameCacheTest, ReadsFormat2WithTrimmingAndRotation) {
    // The three frames are a plain one, one trimmed from 16 x 14 to 10 x 8 and one stored turned.
    // The spaces inside the trimmed rectangle are deliberate: they must not stop it from being
    // read.
    const std::string file = write(
        "ships.plist",
        plist(format2Frame("plain.png", "{{0,0},{20,10}}", false, "{0,0}", "{20,10}") +
                  format2Frame("trimmed.png", "{{20, 0}, {10, 8}}", false, "{-2,3}", "{16,14}") +
                  format2Frame("turned.png", "{{40,0},{30,12}}", true, "{1,-1}", "{32,14}"),
              metadata(2, "sheet.png")));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(file));
    EXPECT_TRUE(cache.isPlistLoaded(file));
    EXPECT_EQ(cache.getSpriteFrameCount(), 3u);

    // The metadata says just "sheet.png", but the texture is kept under its full path next to the
    // plist.
    Texture* sheet = TextureCache::getInstance().getTextureForKey(m_dir / "sheet.png");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(frame("plain.png"), nullptr);
    EXPECT_EQ(frame("plain.png")->getTexture(), sheet);
    EXPECT_EQ(frame("plain.png")->getRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(frame("plain.png")->getOriginalSize(), Size(20, 10));

    ASSERT_NE(frame("trimmed.png"), nullptr);
    EXPECT_EQ(frame("trimmed.png")->getRect(), Rect(20, 0, 10, 8));
    EXPECT_EQ(frame("trimmed.png")->getOffset(), Vec2(-2, 3));
    // The untrimmed size comes from sourceSize, not from the rectangle.
    EXPECT_EQ(frame("trimmed.png")->getOriginalSize(), Size(16, 14));

    // A rotated 30 x 12 frame covers 12 x 30 of the sheet: inside a 64 x 32 sheet at x 40.
    ASSERT_NE(frame("turned.png"), nullptr);
    EXPECT_TRUE(frame("turned.png")->isRotated());
    // The rectangle keeps the size of the upright frame, 30 x 12; only the area taken on the sheet
    // has its sides swapped.
    EXPECT_EQ(frame("turned.png")->getRect(), Rect(40, 0, 30, 12));
    EXPECT_EQ(frame("turned.png")->getOriginalSize(), Size(32, 14));
    EXPECT_EQ(frame("missing.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, ReadsFormat3WithAliases) {
    // Format 3 uses other keys for the same facts and adds aliases, further names for a frame. The
    // second entry has an empty alias list, which is valid.
    const std::string frames = R"(
        <key>explosion_01.png</key>
        <dict>
            <key>aliases</key><array><string>boom.png</string><string>bang.png</string></array>
            <key>spriteOffset</key><string>{1,2}</string>
            <key>spriteSize</key><string>{12,10}</string>
            <key>spriteSourceSize</key><string>{16,16}</string>
            <key>textureRect</key><string>{{4,6},{12,10}}</string>
            <key>textureRotated</key><false/>
        </dict>
        <key>explosion_02.png</key>
        <dict>
            <key>aliases</key><array/>
            <key>spriteOffset</key><string>{0,0}</string>
            <key>spriteSize</key><string>{8,20}</string>
            <key>spriteSourceSize</key><string>{8,20}</string>
            <key>textureRect</key><string>{{30,2},{8,20}}</string>
            <key>textureRotated</key><true/>
        </dict>)";
    const std::string file = write("explosion.plist", plist(frames, metadata(3, "sheet.png")));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(file));

    SpriteFrame* first = frame("explosion_01.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRect(), Rect(4, 6, 12, 10));
    EXPECT_EQ(first->getOffset(), Vec2(1, 2));
    EXPECT_EQ(first->getOriginalSize(), Size(16, 16));
    // Pointer equality: an alias leads to the very same frame, not to a copy.
    EXPECT_EQ(frame("boom.png"), first);
    EXPECT_EQ(frame("bang.png"), first);

    SpriteFrame* second = frame("explosion_02.png");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isRotated());
    // The turned 8 x 20 frame takes up 20 x 8 on the sheet, from the same corner.
    EXPECT_EQ(second->getTextureRegion(), Rect(30, 2, 20, 8));
}

TEST_F(SpriteFrameCacheTest, ReadsFormat0) {
    // Format 0 spells out each number under its own key, as integer or real. The original width is
    // given as -14 and read as 14: the sign is dropped.
    const std::string frames = R"(
        <key>old.png</key>
        <dict>
            <key>x</key><integer>2</integer><key>y</key><integer>3</integer>
            <key>width</key><integer>10</integer><key>height</key><real>12.0</real>
            <key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>
            <key>originalWidth</key><integer>-14</integer><key>originalHeight</key><integer>16</integer>
        </dict>)";
    const std::string file = write("old.plist", plist(frames, metadata(0, "sheet.png")));
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(file));
    ASSERT_NE(frame("old.png"), nullptr);
    EXPECT_EQ(frame("old.png")->getRect(), Rect(2, 3, 10, 12));
    EXPECT_EQ(frame("old.png")->getOffset(), Vec2(1.5f, -1));
    EXPECT_EQ(frame("old.png")->getOriginalSize(), Size(14, 16));
}

TEST_F(SpriteFrameCacheTest, FindsTheTexture) {
    ASSERT_TRUE(encodePng(test::solidImage(8, 8, 0, 0, 0), m_dir / "other.png"));
    // The frame is 8 x 8 so that it fits both textures, the small other.png and the sheet. Which
    // one was chosen then shows only in the texture's key.
    const std::string oneFrame = format2Frame("f.png", "{{0,0},{8,8}}", false, "{0,0}", "{8,8}");
    struct Case {
        const char* name;
        std::string metadata;
        std::string plistName;
        const char* textureArgument;  // null: taken from the file
        std::string expectedTexture;
    };
    // The texture named in the metadata is tried first, under either key. If there is no name, or
    // the named file is missing, the plist's own name with .png is used. A texture given by the
    // caller wins over a name that would have worked.
    const std::vector<Case> cases = {
        {"named in metadata", metadata(2, "other.png"), "a.plist", nullptr, m_dir / "other.png"},
        {"real name when the name is missing",
         "<key>format</key><integer>2</integer><key>realTextureFileName</key><string>other.png</"
         "string>",
         "b.plist", nullptr, m_dir / "other.png"},
        {"plist name with .png", "<key>format</key><integer>2</integer>", "sheet.plist", nullptr,
         m_dir / "sheet.png"},
        {"metadata names a missing file", metadata(2, "gone.png"), "sheet.plist", nullptr,
         m_dir / "sheet.png"},
        {"given by the caller", metadata(2, "sheet.png"), "c.plist", "other.png",
         m_dir / "other.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also forgets which plists were loaded. Two cases use sheet.plist with different content,
        // and the second would otherwise count as loaded and not be read.
        SpriteFrameCache::getInstance().removeSpriteFrames();
        const std::string file = write(c.plistName, plist(oneFrame, c.metadata));
        const bool loaded =
            c.textureArgument != nullptr
                ? SpriteFrameCache::getInstance().addSpriteFramesWithFile(file, c.textureArgument)
                : SpriteFrameCache::getInstance().addSpriteFramesWithFile(file);
        ASSERT_TRUE(loaded);
        ASSERT_NE(frame("f.png"), nullptr);
        EXPECT_EQ(frame("f.png")->getTexture()->getKey(), c.expectedTexture);
    }
}

TEST_F(SpriteFrameCacheTest, UnreadableFilesAddNothing) {
    const std::string good = format2Frame("f.png", "{{0,0},{8,8}}", false, "{0,0}", "{8,8}");
    // A file that does load as it stands, so that the cases built from it fail only through what
    // was changed.
    const std::string whole = plist(good, metadata(2, "sheet.png"));
    // The faults run from the bytes of the file, through the shape of the plist, to a sound plist
    // whose texture cannot be found.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"truncated", whole.substr(0, whole.size() * 2 / 3)},
        {"not xml", "\x01\x02 binary \xff\xfe garbage"},
        {"not a plist", "<html><body>hello</body></html>"},
        {"root is an array", "<plist><array><string>x</string></array></plist>"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames not a dict", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"texture missing", plist(good, metadata(2, "nowhere.png"))},
    };
    int index = 0;
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Named so that the plist-name fallback finds no texture either.
        const std::string file = write("bad" + std::to_string(index++) + ".plist", content);
        EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(file));
        // A failed file is not remembered as loaded, so a later attempt would read it again. The
        // count shows that no frames were left behind halfway.
        EXPECT_FALSE(SpriteFrameCache::getInstance().isPlistLoaded(file));
        EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameCount(), 0u);
    }
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(m_dir / "absent.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(""));
    // The metadata in this plist names the sheet, which exists, but a missing texture given by the
    // caller is not replaced by it: the load fails.
    EXPECT_FALSE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(write("d.plist", whole),
                                                                         m_dir / "no-texture.png"));
}

TEST_F(SpriteFrameCacheTest, SkipsOnlyTheFramesThatCannotBeRead) {
    // Each entry between the two good ones has a single fault. For the bounds, 60 + 8 = 68 passes
    // the width of 64 and 30 + 8 = 38 the height of 32. The dangling key has no value and is
    // followed directly by the key of good2.png, which must still be read.
    const std::string frames =
        format2Frame("good.png", "{{0,0},{8,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("garbage-number.png", "{{0,0},{8,abc}}", false, "{0,0}", "{8,8}") +
        format2Frame("too-few-numbers.png", "{{0,0},{8}}", false, "{0,0}", "{8,8}") +
        format2Frame("too-many-numbers.png", "{{0,0},{8,8,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("bad-offset.png", "{{0,0},{8,8}}", false, "{x,0}", "{8,8}") +
        format2Frame("nan.png", "{{0,0},{nan,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("huge.png", "{{0,0},{1e999,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("outside-right.png", "{{60,0},{8,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("outside-bottom.png", "{{0,30},{8,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("negative.png", "{{-1,0},{8,8}}", false, "{0,0}", "{8,8}") +
        format2Frame("empty.png", "{{0,0},{0,8}}", false, "{0,0}", "{8,8}") +
        // Fits unrotated (40 + 20 <= 64) but not when turned: it covers 8 x 20 down from y 20.
        format2Frame("rotated-outside.png", "{{40,20},{20,8}}", true, "{0,0}", "{20,8}") +
        "<key>no-rect.png</key><dict><key>offset</key><string>{0,0}</string></dict>"
        "<key>not-a-dict.png</key><string>{{0,0},{8,8}}</string>"
        "<key>bad-bool.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
        "<key>rotated</key><string>maybe</string></dict>"
        "<key>dangling-key.png</key>"
        "<key>good2.png</key><dict><key>frame</key><string>{{8,8},{4,4}}</string></dict>";
    const std::string file = write("mixed.plist", plist(frames, metadata(2, "sheet.png")));
    // Skipped entries do not make the load fail; the file counts as loaded with the frames that
    // could be read.
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(file));
    EXPECT_NE(frame("good.png"), nullptr);
    ASSERT_NE(frame("good2.png"), nullptr);
    // Missing optional entries take their defaults: no offset, unrotated, untrimmed.
    EXPECT_EQ(frame("good2.png")->getOriginalSize(), Size(4, 4));
    // Exactly the two good ones, so none of the bad entries got in under any name.
    EXPECT_EQ(SpriteFrameCache::getInstance().getSpriteFrameCount(), 2u);
}

TEST_F(SpriteFrameCacheTest, LoadsAPlistOnceAndForgetsOnRemoval) {
    const std::string file =
        write("once.plist", plist(format2Frame("f.png", "{{0,0},{8,8}}", false, "{0,0}", "{8,8}"),
                                  metadata(2, "sheet.png")));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(file));
    SpriteFrame* first = frame("f.png");
    // The second load succeeds without reading the frames again: the pointer below is unchanged,
    // so sprites and animations holding the frame would not be split between two copies.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(file));
    EXPECT_EQ(frame("f.png"), first);

    cache.removeSpriteFrames();
    EXPECT_FALSE(cache.isPlistLoaded(file));
    EXPECT_EQ(frame("f.png"), nullptr);
    // Removal has also cleared the record of the file, so this call really loads it. The new frame
    // is only compared with null, as first may be gone by now and its address used again.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(file));
    EXPECT_NE(frame("f.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, StoredFramesReplaceAndOutliveThePool) {
    Texture* texture = TextureCache::getInstance().addImage(m_dir / "sheet.png");
    ASSERT_NE(texture, nullptr);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    SpriteFrame* dot = SpriteFrame::create(texture, Rect(0, 0, 16, 16));
    cache.addSpriteFrame(dot, "button_normal.png");
    // Takes away the pool's reference, so reading dot afterwards relies on the one that the cache
    // took.
    AutoreleasePool::getInstance().drain();
    ASSERT_EQ(frame("button_normal.png"), dot);
    EXPECT_EQ(dot->getRect(), Rect(0, 0, 16, 16));

    SpriteFrame* replacement = SpriteFrame::create(texture, Rect(16, 0, 16, 16));
    cache.addSpriteFrame(replacement, "button_normal.png");
    // The later frame takes over the name. From here on dot is not used, because the cache held
    // it.
    EXPECT_EQ(frame("button_normal.png"), replacement);
    // Null is ignored and leaves the stored frame in place; taking a name out needs
    // removeSpriteFrameByName.
    cache.addSpriteFrame(nullptr, "button_normal.png");
    EXPECT_EQ(frame("button_normal.png"), replacement);
    cache.removeSpriteFrameByName("button_normal.png");
    EXPECT_EQ(frame("button_normal.png"), nullptr);
}

}  // namespace
}  // namespace engine
