#pragma once

#include <string>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

/// How the design resolution is fitted to the frame.
enum class ResolutionPolicy {
    /// Scale until the frame is covered, keeping the aspect; what overflows is cropped.
    NoBorder,
    /// Scale until the design fits in the frame, keeping the aspect; bars fill the rest.
    ShowAll,
};

/// Sizes of the drawing surface's colour, depth and stencil buffers, in bits.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

/// The drawing surface: its frame size in physical pixels, and the design resolution that
/// the game lays itself out in.
class View : public Ref {
public:
    /// An auto-released view with a title and a frame size in pixels.
    static View* create(const std::string& title, Size frameSize = {640, 960});
    bool init(const std::string& title, Size frameSize);

    [[nodiscard]] const std::string& getTitle() const { return m_title; }
    void setFrameSize(Size frameSize);
    [[nodiscard]] Size getFrameSize() const { return m_frameSize; }

    /// Sets the design resolution and the policy that fits it to the frame.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] Size getDesignResolutionSize() const { return m_designSize; }
    [[nodiscard]] ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    /// Pixels per design unit.
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    /// Where the design rectangle lands in the frame, in pixels from the frame's bottom left.
    [[nodiscard]] Rect getViewportRect() const { return m_viewport; }
    /// Whether the design rectangle leaves bars in the frame (show-all on a frame of another
    /// shape): what lies outside it is then not to be drawn.
    [[nodiscard]] bool isLetterboxed() const;
    /// The part of the design rectangle that the frame shows.
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;
    /// A point of the frame in pixels, origin top left (as windows report the mouse), in
    /// design units.
    [[nodiscard]] Vec2 convertFramePointToDesign(Vec2 framePoint) const;

    /// The context attributes the application asked for; backends read them before they
    /// create their surface.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    [[nodiscard]] static GLContextAttrs getGLContextAttrs();

private:
    void updateScale();

    std::string m_title;
    Size m_frameSize;
    Size m_designSize;
    ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
    float m_scaleX = 1;
    float m_scaleY = 1;
    Rect m_viewport;
};

}  // namespace engine
