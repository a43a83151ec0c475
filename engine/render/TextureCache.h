#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/render/DecodeWorkers.h"
#include "engine/render/Texture.h"

namespace engine {

template <class T>
class Singleton;

/// The shared store of textures loaded from image files, keyed by the file's full path, so that
/// every sprite of one file shares one texture. Pictures can be decoded ahead of need on worker
/// threads (preloadImages()); the cache itself, and every texture, lives on the main thread.
class TextureCache {
public:
    /// The process-wide cache.
    static TextureCache& getInstance();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Loads the image file (resolved through FileUtils) or returns the texture already loaded
    /// from it. The cache owns the texture; callers that keep it past the cache's clearing must
    /// retain it. Returns null, without logging, when the file is missing or not a readable PNG.
    /// A preloaded file is not decoded again: its texture is made of the worker's pixels, waiting
    /// for the worker only if it has not finished.
    Texture* addImage(const std::string& filename);
    /// Starts decoding the image files (resolved through FileUtils) on worker threads, in the
    /// order given, so that a later addImage() of one of them only makes the texture. Files
    /// already loaded or on their way, and names that resolve to no file, are skipped. What the
    /// cache holds does not change until addImage() asks for a file.
    void preloadImages(const std::vector<std::string>& filenames);
    /// Whether the file (resolved through FileUtils) is preloaded and not yet asked for.
    [[nodiscard]] bool isPreloaded(const std::string& filename) const;
    /// Number of preloaded files that addImage() has not asked for yet.
    [[nodiscard]] std::size_t getPreloadCount() const { return m_preloads.size(); }
    /// The texture stored under a full path, or under the full path that `key` resolves to;
    /// null when none is loaded. Owned by the cache.
    [[nodiscard]] Texture* getTextureForKey(const std::string& key) const;
    /// Drops the cache's reference to the texture of `key`, if any, and its preload.
    void removeTextureForKey(const std::string& key);
    /// Drops every texture reference of the cache, and every preload; textures still used by
    /// sprites live on.
    void removeAllTextures();
    /// The keys (full paths) of the cached textures, sorted.
    [[nodiscard]] std::vector<std::string> getKeys() const;
    /// Number of cached textures.
    [[nodiscard]] std::size_t getTextureCount() const { return m_textures.size(); }

private:
    friend class Singleton<TextureCache>;
    TextureCache() = default;
    ~TextureCache();
    void forgetWorkersOfAnotherProcess();

    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
    std::unordered_map<std::string, DecodeWorkers::Result> m_preloads;
    // Started at the first preload, so that a process that never preloads runs no thread.
    std::unique_ptr<DecodeWorkers> m_workers;
};

}  // namespace engine
