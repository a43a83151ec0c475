/*
 * Checks how an Animation derives its timing from a list of frames, and how the AnimationCache
 * owns animations by name. The fixture cuts eight frames from one strip and keeps them alive
 * itself, because the ownership test drains the autorelease pool halfway through. The cache and
 * the pool are shared by the whole process, so both are emptied after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/render/RenderTestSupport.h"
#include "engine/render/Texture.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"

namespace engine {
namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The strip is exactly eight cells of 8 x 8, the last one covering x 56 to 64.
        Texture* texture = Texture::createWithImage(test::solidImage(64, 8, 0, 0, 0), "strip");
        // Held here, so the frames survive the pool drains that the tests do.
        for (int i = 0; i < 8; ++i) {
            m_held.emplace_back(SpriteFrame::create(texture, Rect(8.0f * i, 0, 8, 8)));
            m_frames.push_back(m_held.back().get());
        }
    }
    void TearDown() override {
        // The cache lets go first, then the drain drops what the pool still holds, so nothing
        // carries over into the next test.
        AnimationCache::getInstance().removeAll();
        AutoreleasePool::getInstance().drain();
    }
    // The count must not exceed the eight frames made in SetUp, or the range would run past the
    // end of the vector.
    std::vector<SpriteFrame*> frames(std::size_t count) const {
        return {m_frames.begin(), m_frames.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    // This vector owns the frames; m_frames lists the same ones in the same order as the plain
    // pointers that createWithSpriteFrames takes.
    std::vector<RefPtr<SpriteFrame>> m_held;
    std::vector<SpriteFrame*> m_frames;
};

TEST_F(AnimationTest, DurationIsFramesTimesDelay) {
    struct Case {
        std::size_t frames;
        float delay;
        unsigned loops;
        float duration;
    };
    // Loops do not count towards the duration: five frames of 0.2 stay at 1.0 with four loops. An
    // empty list still makes an animation, of zero length.
    for (const Case& c : {Case{7, 0.1f, 1, 0.7f}, Case{3, 0.2f, 1, 0.6f}, Case{5, 0.2f, 4, 1.0f},
                          Case{1, 0.04f, 1, 0.04f}, Case{0, 0.5f, 1, 0.0f}}) {
        SCOPED_TRACE(c.frames);
        Animation* animation =
            Animation::createWithSpriteFrames(frames(c.frames), c.delay, c.loops);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->getFrames().size(), c.frames);
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), c.delay);
        EXPECT_EQ(animation->getLoops(), c.loops);
        EXPECT_FLOAT_EQ(animation->getDuration(), c.duration);
    }
}

TEST_F(AnimationTest, KeepsFramesInOrderAndLeavesOutMissingOnes) {
    std::vector<SpriteFrame*> list = {m_frames[2], nullptr, m_frames[0], nullptr};
    // Nulls take up no time either: two real frames at 0.25 last 0.5, not the 1.0 of four entries.
    Animation* animation = Animation::createWithSpriteFrames(list, 0.25f);
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getFrames().size(), 2u);
    EXPECT_EQ(animation->getFrames()[0].get(), m_frames[2]);
    EXPECT_EQ(animation->getFrames()[1].get(), m_frames[0]);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.5f);

    // A negative delay is taken as zero.
    EXPECT_EQ(Animation::createWithSpriteFrames(frames(2), -1.0f)->getDelayPerUnit(), 0.0f);
}

TEST_F(AnimationTest, CacheRetainsAndReplacesByName) {
    AnimationCache& cache = AnimationCache::getInstance();
    Animation* first = Animation::createWithSpriteFrames(frames(3), 0.2f);
    cache.addAnimation(first, "shuijing");
    Animation* coin = Animation::createWithSpriteFrames(frames(5), 0.2f);
    cache.addAnimation(coin, "coin");
    // Drops the pool's references, so the count of 1 below is the cache's own.
    AutoreleasePool::getInstance().drain();
    ASSERT_EQ(cache.getAnimation("shuijing"), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(cache.getAnimation("coin")->getFrames().size(), 5u);

    // The cache is the owner after the pool drains, so replacing drops the old animation.
    Animation* second = Animation::createWithSpriteFrames(frames(4), 0.1f);
    // Keeps the animation readable after the cache has let it go. From the replacement on, first
    // may no longer be used.
    second->retain();
    cache.addAnimation(second, "shuijing");
    EXPECT_EQ(cache.getAnimation("shuijing"), second);
    EXPECT_EQ(cache.getAnimation("missing"), nullptr);

    // Adding null is ignored; it does not erase the entry of that name.
    cache.addAnimation(nullptr, "shuijing");
    EXPECT_EQ(cache.getAnimation("shuijing"), second);
    cache.removeAnimation("shuijing");
    EXPECT_EQ(cache.getAnimation("shuijing"), nullptr);
    EXPECT_NE(cache.getAnimation("coin"), nullptr);
    cache.removeAll();
    EXPECT_EQ(cache.getAnimation("coin"), nullptr);
    AutoreleasePool::getInstance().drain();
    // Creation, the retain and the cache made three references; the removal and the drain took
    // two, leaving the test's own.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

}  // namespace
}  // namespace engine
