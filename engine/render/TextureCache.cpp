#include "engine/render/TextureCache.h"

#include <algorithm>

#include "engine/core/Singleton.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/TextureKey.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    return Singleton<TextureCache>::get([] { return new TextureCache(); });
}

TextureCache::~TextureCache() {
    // A forked process that ends through exit() must not stop its parent's workers.
    forgetWorkersOfAnotherProcess();
}

Texture* TextureCache::addImage(const std::string& filename) {
    if (filename.empty()) {
        return nullptr;
    }
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(filename);
    if (fullPath.empty()) {
        return nullptr;
    }
    if (auto found = m_textures.find(fullPath); found != m_textures.end()) {
        return found->second.get();
    }
    TextureKey::noteTextureLoad();
    forgetWorkersOfAnotherProcess();
    std::optional<Image> image;
    if (auto preload = m_preloads.find(fullPath); preload != m_preloads.end()) {
        image = preload->second.get();
        m_preloads.erase(preload);
    } else {
        const auto bytes = FileUtils::readBytesAt(fullPath);
        image = decodePng(bytes.data(), bytes.size());
    }
    if (!image) {
        return nullptr;
    }
    Texture* texture = Texture::createWithImage(std::move(*image), fullPath);
    if (texture == nullptr) {
        return nullptr;
    }
    m_textures.emplace(fullPath, texture);
    return texture;
}

void TextureCache::preloadImages(const std::vector<std::string>& filenames) {
    // Without threads to decode on, the pictures load when first used, as without a preload.
    if (DecodeWorkers::defaultThreadCount() == 0) return;
    forgetWorkersOfAnotherProcess();
    for (const std::string& filename : filenames) {
        const std::string fullPath = FileUtils::getInstance().fullPathForFilename(filename);
        if (fullPath.empty() || m_textures.count(fullPath) != 0 || m_preloads.count(fullPath) != 0)
            continue;
        TextureKey::noteTextureLoad();
        if (!m_workers)
            m_workers = std::make_unique<DecodeWorkers>(DecodeWorkers::defaultThreadCount());
        m_preloads.emplace(fullPath, m_workers->decode(fullPath));
    }
}

void TextureCache::forgetWorkersOfAnotherProcess() {
    if (!m_workers || m_workers->runHere()) return;
    // A forked process (the kill tests fork the game) has the workers' bookkeeping but not
    // their threads: what they were decoding never arrives, and the object can be neither
    // stopped nor destroyed here, so it is left as it is and new workers start on demand.
    static_cast<void>(m_workers.release());
    m_preloads.clear();
}

bool TextureCache::isPreloaded(const std::string& filename) const {
    return !filename.empty() &&
           m_preloads.count(FileUtils::getInstance().fullPathForFilename(filename)) != 0;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    if (key.empty()) {
        return nullptr;
    }
    if (auto found = m_textures.find(key); found != m_textures.end()) {
        return found->second.get();
    }
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(key);
    if (auto found = m_textures.find(fullPath); found != m_textures.end()) {
        return found->second.get();
    }
    return nullptr;
}

std::vector<std::string> TextureCache::getKeys() const {
    std::vector<std::string> keys;
    keys.reserve(m_textures.size());
    for (const auto& entry : m_textures) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_textures.erase(key) + m_preloads.erase(key) == 0 && !key.empty()) {
        const std::string fullPath = FileUtils::getInstance().fullPathForFilename(key);
        m_textures.erase(fullPath);
        m_preloads.erase(fullPath);
    }
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
    // A file may change before it is asked for again (tests write fixtures under one name), so
    // nothing decoded before the clearing is kept; jobs under way finish into nothing.
    m_preloads.clear();
    if (m_workers) m_workers->dropQueued();
}

}  // namespace engine
