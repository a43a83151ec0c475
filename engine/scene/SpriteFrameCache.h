#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

/// The shared store of named sprite frames: the frames of sprite-sheet property lists (XML
/// plists as sprite packers write them, formats 0 to 3) and frames stored by the game.
///
/// Reading never fails loudly: an unreadable or malformed file adds nothing and reports false;
/// a frame whose entries are missing, garbled or outside its texture is skipped on its own.
class SpriteFrameCache {
public:
    /// The process-wide cache.
    static SpriteFrameCache& getInstance();

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    /// Adds the frames of a property list whose texture is named in its metadata
    /// (textureFileName, then realTextureFileName, looked up beside the plist first), else the
    /// plist's own name with ".png". Returns false when the file or its texture cannot be read.
    /// A plist that is already loaded is not read again.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Adds the frames of a property list over the given texture file.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    /// Stores a frame under a name, replacing any frame of that name; the cache retains it.
    /// A null frame is ignored.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// The frame of that name, owned by the cache; null when there is none.
    [[nodiscard]] SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// The name the frame is stored under (the first in name order when it has aliases), or
    /// "" when the cache does not hold it. A search through every frame: for reports, not for
    /// every frame of the game.
    [[nodiscard]] std::string getNameOfFrame(const SpriteFrame* frame) const;
    /// Whether the property list (by name or full path) has been loaded.
    [[nodiscard]] bool isPlistLoaded(const std::string& plist) const;
    /// Forgets the frame of that name.
    void removeSpriteFrameByName(const std::string& name);
    /// Forgets every frame and every loaded property list.
    void removeSpriteFrames();
    /// Number of stored frame names (aliases included).
    [[nodiscard]] std::size_t getSpriteFrameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    bool loadPlist(const std::string& plist, const std::string* textureFile);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::unordered_set<std::string> m_loadedPlists;
};

}  // namespace engine
