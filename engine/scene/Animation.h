#pragma once

#include <vector>

#include "engine/core/Create.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

/// A frame animation: sprite frames shown one after another, each for the same delay, played
/// `loops` times by the frame-animation action.
class Animation : public Ref {
public:
    /// An autoreleased animation of the frames (retained by it). Null entries are left out, so
    /// an atlas that lacks a frame shortens the animation instead of breaking the sprite that
    /// plays it. A negative or non-finite delay counts as 0.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops = 1);

    /// The frames in playing order, owned by the animation.
    [[nodiscard]] const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return m_frames; }
    /// Seconds each frame is shown.
    [[nodiscard]] float getDelayPerUnit() const { return m_delayPerUnit; }
    /// How many times the frames play.
    [[nodiscard]] unsigned getLoops() const { return m_loops; }
    /// Seconds of one loop: the number of frames times the delay.
    [[nodiscard]] float getDuration() const {
        return static_cast<float>(m_frames.size()) * m_delayPerUnit;
    }

private:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);

    Animation() = default;
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    std::vector<RefPtr<SpriteFrame>> m_frames;
    float m_delayPerUnit = 0;
    unsigned m_loops = 1;
};

}  // namespace engine
