/*
 * Checks the sprite atlases: that each property list parses, that its frames lie inside the
 * texture without overlapping, and that names and sizes are what the game expects. parse() turns
 * one plist into a ParsedAtlas and collects its complaints there, which lets the first test print
 * them all before it stops. expectedFrames() is the hand-kept list that drives the first two
 * tests, so a new atlas or frame series has to be added there to be covered. The third test looks
 * up single frames by name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <pugixml.hpp>
#include <set>

#include "AssetPack.h"

using namespace assettest;

namespace {

struct FrameRect {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// ok is true only when parse() found no error; frames may hold entries even when it is false.
struct ParsedAtlas {
    bool ok = false;
    std::string texture;
    int width = 0;
    int height = 0;
    int format = 0;
    std::vector<FrameRect> frames;
    std::vector<std::string> errors;
};

// The value element that follows <key>name</key> in a property-list dictionary.
pugi::xml_node valueOf(pugi::xml_node dict, const char* name) {
    // Keys and values alternate as siblings, so the element after a matching key is its value. An
    // absent name gives an empty node, whose text reads as "" in the callers.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        if (std::string(key.child_value()) == name) {
            return key.next_sibling();
        }
    }
    return {};
}

ParsedAtlas parse(const std::string& plist) {
    ParsedAtlas atlas;
    pugi::xml_document doc;
    if (!doc.load_file((packRoot() / "Image" / plist).c_str())) {
        atlas.errors.push_back("not XML");
        return atlas;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = valueOf(root, "frames");
    const pugi::xml_node meta = valueOf(root, "metadata");
    if (!frames || !meta) {
        atlas.errors.push_back("no frames or metadata");
        return atlas;
    }
    atlas.format = valueOf(meta, "format").text().as_int();
    atlas.texture = valueOf(meta, "textureFileName").child_value();
    // "{1024,512}" fills both numbers and returns 2; a missing or malformed entry returns less.
    if (std::sscanf(valueOf(meta, "size").child_value(), "{%d,%d}", &atlas.width, &atlas.height) !=
        2) {
        atlas.errors.push_back("bad size");
    }
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        const pugi::xml_node dict = key.next_sibling("dict");
        FrameRect f;
        f.name = key.child_value();
        if (std::sscanf(valueOf(dict, "frame").child_value(), "{{%d,%d},{%d,%d}}", &f.x, &f.y, &f.w,
                        &f.h) != 4) {
            atlas.errors.push_back(f.name + ": bad frame");
        }
        int sw = 0;
        int sh = 0;
        // A frame trimmed of its transparent border would have a source size larger than its
        // rectangle; such atlases are refused, and so is a missing entry.
        if (std::sscanf(valueOf(dict, "sourceSize").child_value(), "{%d,%d}", &sw, &sh) != 2 ||
            sw != f.w || sh != f.h) {
            atlas.errors.push_back(f.name + ": source size differs from the frame");
        }
        // A property list writes a boolean as an empty element, so the value is the element's
        // name. A missing key gives an empty name and is refused as well.
        if (std::string(valueOf(dict, "rotated").name()) != "false") {
            atlas.errors.push_back(f.name + ": rotated");
        }
        atlas.frames.push_back(f);
    }
    atlas.ok = atlas.errors.empty();
    return atlas;
}

std::vector<std::string> numberedNames(const char* pattern, int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        names.push_back(format(pattern, i));
    }
    return names;
}

// The frames each atlas must hold, as the game names them.
std::map<std::string, std::vector<std::string>> expectedFrames() {
    std::map<std::string, std::vector<std::string>> atlases;
    atlases["plane.plist"] = numberedNames("plane%d-1.png", 1, 6);
    atlases["plane.plist"].push_back("planesmall1-1.png");
    atlases["Shield.plist"] = numberedNames("Shield_%02d.png", 1, 10);
    atlases["Shoot.plist"] = numberedNames("Shoot_%02d.png", 1, 4);
    atlases["bullet.plist"] = numberedNames("bullet%d.png", 1, 30);
    for (const std::string& n : numberedNames("bossbullet%d.png", 1, 11)) {
        atlases["bullet.plist"].push_back(n);
    }
    for (int level = 1; level <= 15; ++level) {
        for (int kind = 1; kind <= 5; ++kind) {
            atlases["enemy.plist"].push_back("enemy" + std::to_string(level) + "-" +
                                             std::to_string(kind) + ".png");
        }
    }
    atlases["item.plist"] = numberedNames("item%d.png", 0, 6);
    for (const std::string& n : numberedNames("shuijing%d.png", 1, 3)) {
        atlases["item.plist"].push_back(n);
    }
    for (const std::string& n : numberedNames("money%d.png", 1, 5)) {
        atlases["item.plist"].push_back(n);
    }
    atlases["explosion.plist"] = numberedNames("explosion_%02d.png", 1, 34);
    atlases["attack.plist"] = numberedNames("attack_%d.png", 1, 7);
    return atlases;
}

}  // namespace

TEST(Atlas, EveryAtlasParsesAndHoldsItsFramesInsideItsTexture) {
    for (const auto& [plist, names] : expectedFrames()) {
        SCOPED_TRACE(plist);
        const ParsedAtlas atlas = parse(plist);
        for (const std::string& e : atlas.errors) {
            ADD_FAILURE() << e;
        }
        // Leaves the whole test at the first atlas with an error, after its messages have been
        // reported above; the size and texture below would mean nothing.
        ASSERT_TRUE(atlas.ok);
        EXPECT_EQ(atlas.format, 2);
        const auto size = pngSize(packRoot() / "Image" / atlas.texture);
        ASSERT_TRUE(size.has_value()) << "texture " << atlas.texture;
        EXPECT_EQ(size->first, atlas.width);
        EXPECT_EQ(size->second, atlas.height);
        EXPECT_LE(atlas.width, 4096);
        EXPECT_LE(atlas.height, 4096);
        std::set<std::string> present;
        for (const FrameRect& f : atlas.frames) {
            present.insert(f.name);
            EXPECT_GT(f.w, 0) << f.name;
            EXPECT_GT(f.h, 0) << f.name;
            EXPECT_GE(f.x, 0) << f.name;
            EXPECT_GE(f.y, 0) << f.name;
            EXPECT_LE(f.x + f.w, atlas.width) << f.name;
            EXPECT_LE(f.y + f.h, atlas.height) << f.name;
        }
        // Only absence fails here; a surplus frame passes as long as the manifest lists it, which
        // the next test compares.
        for (const std::string& n : names) {
            EXPECT_TRUE(present.count(n)) << "missing frame " << n;
        }
        // Overlapping frames would show pieces of one another.
        for (std::size_t i = 0; i < atlas.frames.size(); ++i) {
            for (std::size_t j = i + 1; j < atlas.frames.size(); ++j) {
                const FrameRect& a = atlas.frames[i];
                const FrameRect& b = atlas.frames[j];
                // Frames are apart when one ends before the other begins on either axis. Touching
                // edges are allowed: x = 0 with width 100 and x = 100 count as apart.
                const bool apart =
                    a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
            }
        }
    }
}

TEST(Atlas, ManifestListsExactlyTheFramesOfEachAtlas) {
    std::map<std::string, std::set<std::string>> listed;
    for (const ManifestEntry& e : readManifest()) {
        if (e.kind == "frame") {
            listed[e.path].insert(e.frame);
        }
    }
    for (const auto& [plist, names] : expectedFrames()) {
        std::set<std::string> inFile;
        for (const FrameRect& f : parse(plist).frames) {
            inFile.insert(f.name);
        }
        // operator[] gives an empty set for an atlas the manifest does not mention, which then
        // differs from any frames in the file. Sets ignore order and repeats.
        EXPECT_EQ(listed["Image/" + plist], inFile) << plist;
    }
}

TEST(Atlas, FramesHaveTheSizesTheGameExpects) {
    // Parses the plist again on each call. An unknown name gives a zero-sized rectangle, which the
    // lower bounds on plane and item heights reject.
    auto frameOf = [](const std::string& plist, const std::string& name) {
        for (const FrameRect& f : parse(plist).frames) {
            if (f.name == name) {
                return f;
            }
        }
        return FrameRect{};
    };
    // Plane bodies of about 100 to 140 units, each dearer plane larger than the one before.
    int previous = 0;
    for (int type = 1; type <= 6; ++type) {
        const FrameRect f = frameOf("plane.plist", format("plane%d-1.png", type));
        EXPECT_GE(f.h, 100) << type;
        EXPECT_LE(f.h, 140) << type;
        // Strict growth from a start of 0: two planes of equal height fail, and six rising whole
        // numbers have to fit into 100 to 140.
        EXPECT_GT(f.h, previous) << type;
        previous = f.h;
    }
    // Items stay well under half of the shortest screen (960 units).
    for (int kind = 0; kind <= 6; ++kind) {
        const FrameRect f = frameOf("item.plist", format("item%d.png", kind));
        EXPECT_GT(f.h, 0) << kind;
        EXPECT_LE(f.h, 120) << kind;
    }
    // Every explosion frame has one size, so the animation does not jitter.
    const FrameRect first = frameOf("explosion.plist", "explosion_01.png");
    // Frame 1 is the reference, so the comparison starts at 2.
    for (int i = 2; i <= 34; ++i) {
        const FrameRect f = frameOf("explosion.plist", format("explosion_%02d.png", i));
        EXPECT_EQ(f.w, first.w) << i;
        EXPECT_EQ(f.h, first.h) << i;
    }
}
