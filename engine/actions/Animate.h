#pragma once

#include "engine/actions/Action.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Animation.h"

namespace engine {

/// Plays a frame animation on a sprite: frame k shows from k x delay to (k + 1) x delay, for
/// each loop of the animation. The last frame stays when it ends.
class Animate : public ActionInterval {
public:
    /// An auto-released player of `animation` (retained); null for a null animation.
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    [[nodiscard]] Animation* getAnimation() const { return m_animation.get(); }

private:
    RefPtr<Animation> m_animation;
    int m_shownIndex = -1;
};

}  // namespace engine
