/*
 * Fits a design rectangle to a pixel frame at one scale for both axes and turns frame points back
 * into design units. A change of either size or of the policy ends in updateScale(), which derives
 * the scale and the centred viewport that the queries read. The context attributes are static,
 * shared by all views.
 */
#include "engine/render/View.h"

#include <algorithm>

#include "engine/core/Singleton.h"

namespace engine {

namespace {
GLContextAttrs g_contextAttrs;
const Singletons::ResetHook kDefaultAttrsOnReset{[] { g_contextAttrs = {}; }};
}  // namespace

View* View::create(const std::string& title, Size frameSize) {
    return createAutoreleased<View>(title, frameSize);
}

bool View::init(const std::string& title, Size frameSize) {
    m_title = title;
    m_frameSize = frameSize;
    m_designSize = frameSize;
    updateScale();
    return true;
}

void View::setFrameSize(Size frameSize) {
    m_frameSize = frameSize;
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    m_designSize = {width, height};
    m_policy = policy;
    updateScale();
}

void View::updateScale() {
    if (m_designSize.width <= 0 || m_designSize.height <= 0) return;
    float sx = m_frameSize.width / m_designSize.width;
    float sy = m_frameSize.height / m_designSize.height;
    // A frame of 800x600 and a design of 400x400 give ratios 2 and 1.5: ShowAll takes 1.5, a
    // 600x600 viewport at (100, 0), while NoBorder takes 2, an 800x800 viewport at (0, -100).
    float scale = m_policy == ResolutionPolicy::NoBorder ? std::max(sx, sy) : std::min(sx, sy);
    m_scaleX = m_scaleY = scale;
    float vw = m_designSize.width * scale;
    float vh = m_designSize.height * scale;
    m_viewport = {(m_frameSize.width - vw) / 2, (m_frameSize.height - vh) / 2, vw, vh};
}

bool View::isLetterboxed() const {
    // Half a pixel of rounding is no bar.
    return m_viewport.origin.x > 0.5f || m_viewport.origin.y > 0.5f ||
           m_viewport.size.width < m_frameSize.width - 1.0f ||
           m_viewport.size.height < m_frameSize.height - 1.0f;
}

Size View::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::NoBorder) {
        return {m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY};
    }
    return m_designSize;
}

Vec2 View::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NoBorder) {
        Size visible = getVisibleSize();
        // With that NoBorder example 400x300 units are visible, starting at (0, 50).
        return {(m_designSize.width - visible.width) / 2,
                (m_designSize.height - visible.height) / 2};
    }
    return {};
}

Vec2 View::convertFramePointToDesign(Vec2 framePoint) const {
    float x = (framePoint.x - m_viewport.origin.x) / m_scaleX;
    // Frame points count y downwards but the viewport is measured from the bottom, so y is flipped
    // before the offset is taken off.
    float y = (m_frameSize.height - framePoint.y - m_viewport.origin.y) / m_scaleY;
    return {x, y};
}

void View::setGLContextAttrs(const GLContextAttrs& attrs) { g_contextAttrs = attrs; }

GLContextAttrs View::getGLContextAttrs() { return g_contextAttrs; }

}  // namespace engine
