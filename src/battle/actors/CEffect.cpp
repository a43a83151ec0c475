#include "battle/actors/CEffect.h"

#include <cstdio>
#include <vector>

#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// Registers the frames format(1) .. format(count) under `name`; each animation gets a fresh
// frame list so no frame leaks from one animation into the next.
void registerAnimation(const char* name, const char* format, int count, float delay) {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> list;
    list.reserve(static_cast<std::size_t>(count));
    char frameName[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(frameName, sizeof frameName, format, i);
        list.push_back(frames.getSpriteFrameByName(frameName));
    }
    engine::AnimationCache::getInstance().addAnimation(
        engine::Animation::createWithSpriteFrames(list, delay, 1), name);
}

}  // namespace

void CEffect::sharedExplosion() {
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("explosion.plist");
    registerAnimation("Explosion", "explosion_%02d.png", 34, 0.04f);
}

void CEffect::sharedGold() {
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("item.plist", "item.png");
    registerAnimation("shuijing", "shuijing%d.png", 3, 0.2f);
    registerAnimation("coin", "money%d.png", 5, 0.2f);
}
