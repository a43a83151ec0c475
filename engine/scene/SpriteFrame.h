#pragma once

#include <string>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Types.h"
#include "engine/render/Texture.h"

namespace engine {

/// Normalised texture coordinates (0..1, v measured from the top of the texture) of a frame's
/// four corners as the sprite shows them.
struct FrameTexCoords {
    Vec2 bl, br, tl, tr;
};

/// A rectangle of a texture that a sprite shows, with the trimming data of sprite packers.
///
/// The rectangle is in texture pixels with the origin at the texture's top-left corner; its size
/// is the size as shown. A rotated frame is stored turned 90 degrees clockwise, so in the texture
/// it covers `rect.size.height` across and `rect.size.width` down. The offset (y up) moves the
/// trimmed rectangle's centre from the centre of the original, untrimmed picture.
class SpriteFrame : public Ref {
public:
    /// An autoreleased frame of `rectInPixels` of the texture, untrimmed and unrotated; null
    /// when the texture is null.
    static SpriteFrame* create(Texture* texture, const Rect& rectInPixels);
    /// An autoreleased frame with packer data; null when the texture is null.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                               Size originalSize);
    /// An autoreleased frame of a whole image file (loaded through the TextureCache); null when
    /// the file is missing or unreadable.
    static SpriteFrame* createWithImageFile(const std::string& filename);

    /// The texture, owned (retained) by the frame.
    [[nodiscard]] Texture* getTexture() const { return m_texture.get(); }
    /// The rectangle in texture pixels (origin top-left), sized as shown.
    [[nodiscard]] const Rect& getRect() const { return m_rect; }
    /// Whether the frame is stored turned 90 degrees clockwise in the texture.
    [[nodiscard]] bool isRotated() const { return m_rotated; }
    /// Offset of the trimmed rectangle's centre from the original picture's centre (y up).
    [[nodiscard]] Vec2 getOffset() const { return m_offset; }
    /// The untrimmed size: the content size of a sprite showing this frame.
    [[nodiscard]] Size getOriginalSize() const { return m_originalSize; }
    /// The pixels the frame covers in the texture (width and height swapped when rotated).
    [[nodiscard]] Rect getTextureRegion() const;
    /// Texture coordinates of the shown corners, rotation applied.
    [[nodiscard]] FrameTexCoords getTexCoords() const;
    /// The picture file of a frame made with createWithImageFile, as it was named there; empty
    /// for frames of an atlas or a texture.
    [[nodiscard]] const std::string& getImageFile() const { return m_imageFile; }

private:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    SpriteFrame() = default;
    bool init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);

    RefPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_imageFile;
};

}  // namespace engine
