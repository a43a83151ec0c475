#pragma once

#include <string>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"

namespace engine {

/// A picture that sprites draw from: the decoded pixels, kept in memory so that sizes are real
/// in every backend, plus an optional handle that a drawing backend attaches (its GPU copy).
/// Texture coordinates are pixels with the origin at the top-left corner, as atlas files give
/// them.
class Texture : public Ref {
public:
    ~Texture() override;

    /// Makes a texture of the image, remembered under `key` (the full path for files).
    /// Returns an autoreleased texture, or null when the image holds no pixels.
    static Texture* createWithImage(Image image, std::string key);

    /// Width of the picture in pixels.
    [[nodiscard]] int getPixelsWide() const { return m_image.width; }
    /// Height of the picture in pixels.
    [[nodiscard]] int getPixelsHigh() const { return m_image.height; }
    /// Size of the picture in design units (one pixel is one unit).
    [[nodiscard]] Size getContentSize() const {
        return {static_cast<float>(m_image.width), static_cast<float>(m_image.height)};
    }
    /// The decoded pixels, owned by the texture.
    [[nodiscard]] const Image& getImage() const { return m_image; }
    /// The key the texture was made under (the full path of its file, or the caller's name).
    [[nodiscard]] const std::string& getKey() const { return m_key; }

    /// Attaches a backend's own object (such as its GPU texture); `destroy` is called with it
    /// when the texture dies or another handle replaces it. The texture owns the handle.
    void setBackendHandle(void* handle, void (*destroy)(void*));
    /// The attached backend object, still owned by the texture; null when none is attached.
    [[nodiscard]] void* getBackendHandle() const { return m_backendHandle; }
    /// The picture's silhouette: every pixel white with the picture's alpha, the same size, so
    /// the same texture coordinates draw a sprite flashed white. Made on first use and kept
    /// with this texture, which owns it.
    [[nodiscard]] Texture* getWhiteSilhouette();

private:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    Texture() = default;
    bool init(Image image, std::string key);
    void destroyBackendHandle();

    Image m_image;
    std::string m_key;
    void* m_backendHandle = nullptr;
    RefPtr<Texture> m_silhouette;
    void (*m_backendDestroy)(void*) = nullptr;
};

}  // namespace engine
