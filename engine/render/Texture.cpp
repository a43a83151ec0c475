/*
 * Builds textures from valid images only, derives their white silhouette on demand, and destroys
 * the attached backend object when another replaces it or the texture dies.
 */
#include "engine/render/Texture.h"

#include <utility>

namespace engine {

Texture::~Texture() { destroyBackendHandle(); }

Texture* Texture::createWithImage(Image image, std::string key) {
    return createAutoreleased<Texture>(std::move(image), std::move(key));
}

bool Texture::init(Image image, std::string key) {
    if (!image.isValid()) {
        return false;
    }
    m_image = std::move(image);
    m_key = std::move(key);
    return true;
}

Texture* Texture::getWhiteSilhouette() {
    if (!m_silhouette) {
        Image white = m_image;
        // Only the first three bytes of each four-byte pixel change, so the alpha keeps the
        // picture's shape.
        for (std::size_t i = 0; i + 3 < white.rgba.size(); i += 4) {
            white.rgba[i] = white.rgba[i + 1] = white.rgba[i + 2] = 255;
        }
        m_silhouette = createWithImage(std::move(white), m_key + "#white");
    }
    return m_silhouette.get();
}

void Texture::setBackendHandle(void* handle, void (*destroy)(void*)) {
    // Attaching the same pair again must do nothing: going on would destroy the handle and then
    // store it as if it were still alive.
    if (handle == m_backendHandle && destroy == m_backendDestroy) {
        return;
    }
    destroyBackendHandle();
    m_backendHandle = handle;
    m_backendDestroy = destroy;
}

void Texture::destroyBackendHandle() {
    // Clear the fields first so that a destroy callback that looks at the texture sees no handle.
    void* handle = std::exchange(m_backendHandle, nullptr);
    auto destroy = std::exchange(m_backendDestroy, nullptr);
    if (handle != nullptr && destroy != nullptr) {
        destroy(handle);
    }
}

}  // namespace engine
