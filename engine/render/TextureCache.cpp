#include "engine/render/TextureCache.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/TextureKey.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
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
    const auto bytes = FileUtils::getInstance().getDataFromFile(fullPath);
    auto image = decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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

void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_textures.erase(key) == 0 && !key.empty()) {
        m_textures.erase(FileUtils::getInstance().fullPathForFilename(key));
    }
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

}  // namespace engine
