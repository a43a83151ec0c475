/*
 * Reads sprite-sheet property lists into named frames and keeps them in a map. loadPlist resolves
 * the path, parses the XML, finds the texture, then takes each entry of the frames dict through
 * readFrame, fitsTexture and SpriteFrame::create to addSpriteFrame. The value readers return an
 * empty optional for text they cannot read, which is how one garbled entry drops its own frame and
 * leaves the others. A list's path is remembered only after its texture was found and its entries
 * were gone through, so a failed load can be tried again.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "engine/core/NumberText.h"
#include "engine/core/Singleton.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// --- reading the values of an XML property list --------------------------------------------

std::string_view trim(std::string_view text) {
    // The result is a view into the caller's text, so that text must outlive it.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<float> parseNumber(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] = engine::parseFloating(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12px" stops before the end and is refused rather than
    // read as 12. Infinities and NaN are refused too, so the later size comparisons deal with
    // finite values.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

/// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}"; braces only group, so they are dropped.
template <std::size_t N>
std::optional<std::array<float, N>> parseTuple(std::string_view text) {
    std::array<float, N> values{};
    std::size_t count = 0;
    std::string cleaned;
    cleaned.reserve(text.size());
    for (char c : text) {
        // "{{1,2},{3,4}}" becomes "1,2,3,4", so the loop below only has to split at commas.
        if (c != '{' && c != '}') cleaned.push_back(c);
    }
    std::string_view rest = cleaned;
    while (true) {
        const std::size_t comma = rest.find(',');
        // With no comma left, the count is npos and substr takes all the remaining text as the
        // last number.
        auto value = parseNumber(rest.substr(0, comma));
        // The count is tested before the write below, so a surplus number fails the tuple instead
        // of running past the array. A trailing comma fails as well, since it leaves an empty text
        // to parse.
        if (!value || count == N) return std::nullopt;
        values[count++] = *value;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Too few numbers also fail: "{5}" read as a pair ends with a count of 1.
    if (count != N) return std::nullopt;
    return values;
}

bool isElement(pugi::xml_node node, std::string_view name) {
    return node.type() == pugi::node_element && name == node.name();
}

pugi::xml_node nextElement(pugi::xml_node node) {
    // Passes over siblings that are not elements, such as text, so a key is paired with the
    // element after it. Gives an empty node at the end of the list.
    node = node.next_sibling();
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

/// The value element that follows `<key>name</key>` in a dict; empty when the key is absent.
pugi::xml_node dictValue(pugi::xml_node dict, std::string_view key) {
    for (pugi::xml_node child : dict.children()) {
        if (isElement(child, "key") && key == child.text().get()) {
            pugi::xml_node value = nextElement(child);
            // A key followed directly by another key has no value and counts as absent; without
            // this test the next key would be taken as the value. When a key occurs twice, the
            // first one decides.
            return isElement(value, "key") ? pugi::xml_node() : value;
        }
    }
    return {};
}

/// Calls `visit(key, value)` for each key/value pair of a dict, skipping keys without a value.
template <class Visit>
void forEachEntry(pugi::xml_node dict, Visit&& visit) {
    // Repeated keys are each visited, in document order, so with addSpriteFrame the last usable
    // frame of a name is the one kept.
    for (pugi::xml_node child : dict.children()) {
        if (!isElement(child, "key")) continue;
        pugi::xml_node value = nextElement(child);
        if (!value || isElement(value, "key")) continue;
        visit(std::string(child.text().get()), value);
    }
}

/// One optional entry of a frame: absent gives the fallback; present but unreadable fails the
/// frame, because a garbled number would draw the wrong pixels.
template <class T>
struct Entry {
    bool ok = true;
    T value{};
};

template <class Parse, class T>
Entry<T> readEntry(pugi::xml_node dict, std::string_view key, const T& fallback, Parse&& parse) {
    pugi::xml_node value = dictValue(dict, key);
    if (!value) return {true, fallback};
    auto parsed = parse(value);
    if (!parsed) return {false, fallback};
    return {true, *parsed};
}

std::optional<float> numberValue(pugi::xml_node value) {
    // The element kind does not limit the number: a string element holding 12 reads the same as an
    // integer element holding 12.
    if (isElement(value, "integer") || isElement(value, "real") || isElement(value, "string")) {
        return parseNumber(value.text().get());
    }
    return std::nullopt;
}

std::optional<bool> boolValue(pugi::xml_node value) {
    if (isElement(value, "true")) return true;
    if (isElement(value, "false")) return false;
    if (isElement(value, "integer") || isElement(value, "string")) {
        const std::string_view text = trim(value.text().get());
        if (text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
    }
    // Any other text, such as "yes", is unreadable rather than false, so readEntry reports the
    // frame as failed.
    return std::nullopt;
}

std::optional<Rect> rectValue(pugi::xml_node value) {
    if (!isElement(value, "string")) return std::nullopt;
    // The order is x, y, width, height: "{{2,3},{16,8}}" gives a rectangle at (2, 3), 16 wide and
    // 8 high.
    auto v = parseTuple<4>(value.text().get());
    if (!v) return std::nullopt;
    return Rect((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

std::optional<Vec2> pointValue(pugi::xml_node value) {
    if (!isElement(value, "string")) return std::nullopt;
    auto v = parseTuple<2>(value.text().get());
    if (!v) return std::nullopt;
    return Vec2((*v)[0], (*v)[1]);
}

std::optional<Size> sizeValue(pugi::xml_node value) {
    auto point = pointValue(value);
    if (!point) return std::nullopt;
    return Size(point->x, point->y);
}

std::string stringValue(pugi::xml_node value) {
    // Empty stands for a missing, wrongly typed or blank value; the callers skip an empty alias
    // and find no texture for an empty name.
    return isElement(value, "string") ? std::string(trim(value.text().get())) : std::string();
}

// --- frames --------------------------------------------------------------------------------

struct FrameData {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// The rectangle's four numbers are required. Without the other entries the frame counts as
// untrimmed: offset zero and the original size equal to the shown size.
std::optional<FrameData> readFormat0(pugi::xml_node dict) {
    auto x = numberValue(dictValue(dict, "x"));
    auto y = numberValue(dictValue(dict, "y"));
    auto width = numberValue(dictValue(dict, "width"));
    auto height = numberValue(dictValue(dict, "height"));
    if (!x || !y || !width || !height) return std::nullopt;
    auto offsetX = readEntry(dict, "offsetX", 0.0f, numberValue);
    auto offsetY = readEntry(dict, "offsetY", 0.0f, numberValue);
    auto originalWidth = readEntry(dict, "originalWidth", *width, numberValue);
    auto originalHeight = readEntry(dict, "originalHeight", *height, numberValue);
    if (!offsetX.ok || !offsetY.ok || !originalWidth.ok || !originalHeight.ok) return std::nullopt;
    FrameData frame;
    frame.rect = Rect(*x, *y, *width, *height);
    frame.offset = Vec2(offsetX.value, offsetY.value);
    // Old packers wrote negative original sizes for some trimmed frames.
    frame.originalSize = Size(std::fabs(originalWidth.value), std::fabs(originalHeight.value));
    return frame;
}

std::optional<FrameData> readFormat2(pugi::xml_node dict) {
    auto rect = rectValue(dictValue(dict, "frame"));
    if (!rect) return std::nullopt;
    auto rotated = readEntry(dict, "rotated", false, boolValue);
    auto offset = readEntry(dict, "offset", Vec2(), pointValue);
    // Falls back to the frame's own size, so a frame without this entry counts as untrimmed.
    auto sourceSize = readEntry(dict, "sourceSize", rect->size, sizeValue);
    if (!rotated.ok || !offset.ok || !sourceSize.ok) return std::nullopt;
    FrameData frame;
    frame.rect = *rect;
    frame.rotated = rotated.value;
    frame.offset = offset.value;
    frame.originalSize = sourceSize.value;
    return frame;
}

std::optional<FrameData> readFormat3(pugi::xml_node dict) {
    auto rect = rectValue(dictValue(dict, "textureRect"));
    if (!rect) return std::nullopt;
    auto spriteSize = readEntry(dict, "spriteSize", rect->size, sizeValue);
    auto rotated = readEntry(dict, "textureRotated", false, boolValue);
    auto offset = readEntry(dict, "spriteOffset", Vec2(), pointValue);
    if (!spriteSize.ok || !rotated.ok || !offset.ok) return std::nullopt;
    // Read after the check above because its fallback is the sprite size, which has to be valid
    // first.
    auto sourceSize = readEntry(dict, "spriteSourceSize", spriteSize.value, sizeValue);
    if (!sourceSize.ok) return std::nullopt;
    FrameData frame;
    // The position comes from textureRect, the size from spriteSize. With a textureRect of
    // {{2,3},{16,8}}, a spriteSize of {8,16} and the rotated flag, the rect is 8 by 16 at (2, 3),
    // and its region in the texture is 16 across and 8 down.
    frame.rect =
        Rect(rect->origin.x, rect->origin.y, spriteSize.value.width, spriteSize.value.height);
    frame.rotated = rotated.value;
    frame.offset = offset.value;
    frame.originalSize = sourceSize.value;
    // Aliases are optional and cannot fail the frame: a value that is not an array is ignored, and
    // items without a usable string are skipped.
    if (pugi::xml_node aliases = dictValue(dict, "aliases"); isElement(aliases, "array")) {
        for (pugi::xml_node alias : aliases.children()) {
            std::string name = stringValue(alias);
            if (!name.empty()) frame.aliases.push_back(std::move(name));
        }
    }
    return frame;
}

/// Reads one frame in the file's format; files that name no known format are read by the keys
/// each frame carries.
std::optional<FrameData> readFrame(pugi::xml_node dict, int format) {
    if (!isElement(dict, "dict")) return std::nullopt;
    switch (format) {
        case 0:
            return readFormat0(dict);
        case 1:
        case 2:
            return readFormat2(dict);
        case 3:
            return readFormat3(dict);
        default:
            break;
    }
    // Each test looks for the one key its reader cannot do without; a dict with neither is tried
    // as format 0, which needs x, y, width and height.
    if (dictValue(dict, "textureRect")) return readFormat3(dict);
    if (dictValue(dict, "frame")) return readFormat2(dict);
    return readFormat0(dict);
}

/// Whether the frame lies wholly inside the texture with a real size.
bool fitsTexture(const FrameData& frame, const Texture& texture) {
    const Rect& r = frame.rect;
    // Sides are swapped for a rotated frame as in getTextureRegion, because the bounds concern the
    // pixels covered, not the size shown. A region that ends exactly on the texture's edge still
    // fits.
    const float regionWidth = frame.rotated ? r.size.height : r.size.width;
    const float regionHeight = frame.rotated ? r.size.width : r.size.height;
    return r.origin.x >= 0 && r.origin.y >= 0 && regionWidth > 0 && regionHeight > 0 &&
           r.origin.x + regionWidth <= static_cast<float>(texture.getPixelsWide()) &&
           r.origin.y + regionHeight <= static_cast<float>(texture.getPixelsHigh());
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "ui/menu.plist" gives "ui/",
    // and a bare name gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory, not to an extension: "art.v2/hero"
    // becomes "art.v2/hero.png", while "art/hero.plist" becomes "art/hero.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path + ".png";
    }
    return path.substr(0, dot) + ".png";
}

/// Loads a texture named by a plist: beside the plist first, then through the search paths.
Texture* loadTextureNear(const std::string& name, const std::string& plistDirectory) {
    if (name.empty()) return nullptr;
    // A name that starts with a slash is already a full path, so the plist's directory is not put
    // before it.
    if (name.front() != '/' && !plistDirectory.empty()) {
        if (Texture* texture = TextureCache::getInstance().addImage(plistDirectory + name)) {
            return texture;
        }
    }
    return TextureCache::getInstance().addImage(name);
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    // The lambda makes the object here because the constructor is private to this class.
    return Singleton<SpriteFrameCache>::get([] { return new SpriteFrameCache(); });
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return loadPlist(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    return loadPlist(plist, &textureFile);
}

// A null textureFile means the texture is chosen from the metadata or the plist's name. A given
// one is the only candidate: if it cannot be loaded, the call fails without trying those.
bool SpriteFrameCache::loadPlist(const std::string& plist, const std::string* textureFile) {
    if (plist.empty()) return false;
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(plist);
    if (fullPath.empty()) return false;
    // Keyed by full path, so different names that resolve to one file count as one list. The
    // texture file plays no part in the test: a second call with another texture returns true and
    // keeps the frames already stored.
    if (m_loadedPlists.count(fullPath) != 0) return true;

    const std::string content = FileUtils::getInstance().getStringFromFile(fullPath);
    pugi::xml_document document;
    if (content.empty() || !document.load_buffer(content.data(), content.size())) {
        return false;
    }
    pugi::xml_node root = document.child("plist").first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!isElement(root, "dict")) return false;
    pugi::xml_node frames = dictValue(root, "frames");
    if (!isElement(frames, "dict")) return false;
    pugi::xml_node metadata = dictValue(root, "metadata");

    const std::string directory = directoryOf(fullPath);
    Texture* texture = nullptr;
    if (textureFile != nullptr) {
        texture = loadTextureNear(*textureFile, directory);
    } else {
        for (const char* key : {"textureFileName", "realTextureFileName"}) {
            // The second key is tried only when the first gave no texture, whether it was absent
            // or its file could not be loaded.
            if (texture == nullptr && metadata) {
                texture = loadTextureNear(stringValue(dictValue(metadata, key)), directory);
            }
        }
        if (texture == nullptr) {
            texture = TextureCache::getInstance().addImage(withPngExtension(fullPath));
        }
    }
    if (texture == nullptr) return false;

    int format = -1;
    if (metadata) {
        auto number = numberValue(dictValue(metadata, "format"));
        // The range is checked before the cast. Anything else leaves -1, which sends readFrame to
        // its choice by keys.
        if (number && *number >= 0 && *number <= 3) format = static_cast<int>(*number);
    }

    forEachEntry(frames, [&](const std::string& name, pugi::xml_node value) {
        if (name.empty()) return;
        std::optional<FrameData> frame = readFrame(value, format);
        if (!frame || !fitsTexture(*frame, *texture)) return;
        Size original = frame->originalSize;
        // An original size with a zero or negative side is replaced as a whole by the shown size:
        // {0,0} over a 16 by 8 rect gives 16 by 8, so a sprite's content size is not empty.
        if (!(original.width > 0) || !(original.height > 0)) original = frame->rect.size;
        SpriteFrame* spriteFrame =
            SpriteFrame::create(texture, frame->rect, frame->rotated, frame->offset, original);
        addSpriteFrame(spriteFrame, name);
        // Aliases share the one frame object, so several names can lead to the same pointer;
        // getNameOfFrame has to choose among them.
        for (const std::string& alias : frame->aliases) addSpriteFrame(spriteFrame, alias);
    });
    // Reached even when some or all entries were skipped, so such a list counts as loaded.
    m_loadedPlists.insert(fullPath);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame == nullptr) return;
    // Replacing drops only the cache's reference to the old frame; a sprite showing it owns its
    // own and keeps it.
    m_frames.insert_or_assign(name, RefPtr<SpriteFrame>(frame));
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second.get();
}

std::string SpriteFrameCache::getNameOfFrame(const SpriteFrame* frame) const {
    const std::string* best = nullptr;
    if (frame == nullptr) return {};
    for (const auto& [name, stored] : m_frames) {
        // The map has no fixed order, so the smallest name is sought through the whole map;
        // stopping at the first match could give a different alias from run to run.
        if (stored.get() == frame && (best == nullptr || name < *best)) best = &name;
    }
    return best != nullptr ? *best : std::string();
}

bool SpriteFrameCache::isPlistLoaded(const std::string& plist) const {
    // Tried first with the text as given, which answers for a full path without a file search.
    if (m_loadedPlists.count(plist) != 0) return true;
    if (plist.empty()) return false;
    return m_loadedPlists.count(FileUtils::getInstance().fullPathForFilename(plist)) != 0;
}

// The list the frame came from stays marked as loaded, so adding that list again does not bring
// the frame back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { m_frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
    // Both are cleared together: if the paths stayed, loadPlist would return true at once for a
    // list whose frames are gone.
    m_frames.clear();
    m_loadedPlists.clear();
}

}  // namespace engine
