/*
 * Puts the shake and the hit flash behind one process-wide switch, tested at each request, so
 * callers need no check.
 */
#include "battle/VisualEffects.h"

#include "engine/core/Singleton.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace {

bool s_enabled = true;
const engine::Singletons::ResetHook kEnabledOnReset{[] { s_enabled = true; }};

}  // namespace

void VisualEffects::setEnabled(bool enabled) {
    s_enabled = enabled;
    // Zero seconds and zero reach replace a shake that is still running.
    if (!enabled) engine::Stage::getInstance().shakeView(0, 0);
}

bool VisualEffects::isEnabled() { return s_enabled; }

void VisualEffects::shake() {
    if (s_enabled) engine::Stage::getInstance().shakeView(kShakeSeconds, kShakeAmplitude);
}

void VisualEffects::flash(engine::Sprite* body) {
    if (s_enabled && body != nullptr) body->setFlashFrames(kFlashFrames);
}
