#include "battle/actors/CUnitSprite.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Truncates toward zero into the 32-bit range; values beyond it (or not a number) would make
// the plain conversion undefined, so they are pinned to its ends.
std::int64_t truncateOffset(float value) {
    constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
    if (!(value == value)) return 0;
    if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
    if (value <= -kMax) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

float CUnitSprite::getDist(float x, float y) const {
    if (m_pSprite == nullptr) return 0.0f;
    const engine::Vec2& position = m_pSprite->getPosition();
    const std::int64_t dx = truncateOffset(position.x - x);
    const std::int64_t dy = truncateOffset(position.y - y);
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

void CUnitSprite::setBody(engine::Sprite* body) {
    m_pSprite = body;
    const engine::Size& size = body->getContentSize();
    m_iWidth = static_cast<int>(size.width);
    m_iHeight = static_cast<int>(size.height);
}
