#pragma once

#include "engine/core/RefPtr.h"
#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>

namespace engine {

/// The shared store of textures loaded from image files, keyed by the file's full path, so that
/// every sprite of one file shares one texture.
class TextureCache {
public:
    /// The process-wide cache.
    static TextureCache& getInstance();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Loads the image file (resolved through FileUtils) or returns the texture already loaded
    /// from it. The cache owns the texture; callers that keep it past the cache's clearing must
    /// retain it. Returns null, without logging, when the file is missing or not a readable PNG.
    Texture* addImage(const std::string& filename);
    /// The texture stored under a full path, or under the full path that `key` resolves to;
    /// null when none is loaded. Owned by the cache.
    [[nodiscard]] Texture* getTextureForKey(const std::string& key) const;
    /// Drops the cache's reference to the texture of `key`, if any.
    void removeTextureForKey(const std::string& key);
    /// Drops every texture reference of the cache; textures still used by sprites live on.
    void removeAllTextures();
    /// Number of cached textures.
    [[nodiscard]] std::size_t getTextureCount() const { return m_textures.size(); }

private:
    TextureCache() = default;

    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
};

}  // namespace engine
