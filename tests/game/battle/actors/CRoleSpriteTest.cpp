/*
 * Puts target roles on the booted battle's enemy layer and checks how the role code handles hits,
 * distances and direction. Tests set role fields or move the sprite directly, call a role method
 * and read the fields back. The death tests go through hurt() and then move time on until the end
 * of the explosion leads to destroy(), whose calls show in m_destroyed. The last test uses no
 * role: it builds the shared animations and reads them from the animation cache.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/actors/CEffect.h"
#include "data/Config.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/AnimationCache.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

// addTarget() reaches the enemy layer through a static pointer of CGameManager, so bootBattle()
// has to run before it.
class CRoleSpriteTest : public BattleTest {
protected:
    /// A target role on the battle's enemy layer, on the stage.
    TargetRole* addTarget(Vec2 at, int hp) {
        TargetRole* role = TargetRole::create(at, {40, 40}, hp);
        CGameManager::m_pEnemyManager->addChild(role, 1, 50);
        return role;
    }
};

TEST_F(CRoleSpriteTest, DamageEqualToTheRemainingHitPointsKills) {
    bootBattle();
    TargetRole* role = addTarget({200, 600}, 100);
    // The timer and the 5 s move give the death something to stop. Without them the later checks
    // for no running action and no scheduled shoot would prove nothing.
    role->schedule(&TargetRole::shoot, 0.5f);
    role->m_pSprite->runAction(engine::MoveBy::create(5, {0, -100}));

    role->hurt(99);
    EXPECT_EQ(role->m_iHp, 1);
    EXPECT_TRUE(role->m_pSprite->isVisible());
    EXPECT_EQ(role->m_pExplosion, nullptr);

    // Drops the calls recorded so far, so that the sound found below can only come from the
    // killing hit.
    audio().clearCalls();
    role->hurt(1);
    EXPECT_EQ(role->m_iHp, 0);
    EXPECT_FALSE(role->m_pSprite->isVisible());
    EXPECT_EQ(role->m_pSprite->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(role->isScheduled(&TargetRole::shoot));
    EXPECT_EQ(audio().takeEffectsStarted(),
              (std::vector<engine::RecordingAudio::Call>{{"playEffect", "Music/Explosion.mp3"}}));

    // The explosion plays at the body, 34 frames of 0.04 s, then destroy() gets the sprite.
    ASSERT_NE(role->m_pExplosion, nullptr);
    EXPECT_EQ(role->m_pExplosion->getParent(), role);
    EXPECT_EQ(role->m_pExplosion->getPosition(), Vec2(200, 600));
    EXPECT_EQ(role->m_pExplosion->getPictureName(), "explosion_01.png");
    // 34 frames of 0.04 s last 1.36 s: at 1.3 s the role must still be there, at 1.4 s it must
    // have ended. The 2 s after that show that the end does not come twice.
    platform().advance(1.3);
    EXPECT_EQ(role->m_destroyed, 0);
    platform().advance(0.1);
    EXPECT_EQ(role->m_destroyed, 1);
    platform().advance(2.0);
    EXPECT_EQ(role->m_destroyed, 1);
}

TEST_F(CRoleSpriteTest, ARoleDiesOnceWhateverHitsFollow) {
    bootBattle();
    TargetRole* role = addTarget({200, 600}, 50);
    role->hurt(60);
    role->hurt(60);
    // 50 - 60 = -10 from the first hit. A second hit that still counted would leave -70 and add
    // another explosion.
    EXPECT_EQ(role->m_iHp, -10);
    EXPECT_EQ(role->getChildrenCount(), 2u);  // the body and one explosion
    platform().advance(2.0);
    EXPECT_EQ(role->m_destroyed, 1);
}

TEST_F(CRoleSpriteTest, AHitOfZeroKillsARoleAlreadyAtOrBelowZero) {
    bootBattle();
    for (int hp : {0, -5}) {
        SCOPED_TRACE(hp);
        TargetRole* role = addTarget({200, 600}, 100);
        // Setting the field directly leaves the role at 0 or -5 without a death. The hit of 0 then
        // shows that hurt() tests the hit points left, not whether this hit made them cross zero.
        role->m_iHp = hp;
        role->hurt(0);
        EXPECT_FALSE(role->m_pSprite->isVisible());
        EXPECT_NE(role->m_pExplosion, nullptr);
    }
}

TEST_F(CRoleSpriteTest, NoExplosionSoundWithAudioOff) {
    bootBattle();
    Config::sharedConfig()->updateAudioState(false);
    TargetRole* role = addTarget({200, 600}, 10);
    audio().clearCalls();
    role->hurt(10);
    // The flag mutes the sound only; the rest of the death still has to happen.
    EXPECT_FALSE(role->m_pSprite->isVisible());
    EXPECT_TRUE(audio().takeEffectsStarted().empty());
}

TEST_F(CRoleSpriteTest, ARoleStillEndsWhenTheExplosionIsNotRegistered) {
    bootBattle();
    // With no animation to wait for, destroy() must still be reached, or the dead role would stay
    // on the layer.
    engine::AnimationCache::getInstance().removeAnimation("Explosion");
    TargetRole* role = addTarget({200, 600}, 10);
    role->hurt(10);
    step(2);
    EXPECT_EQ(role->m_destroyed, 1);
}

TEST_F(CRoleSpriteTest, DistanceTruncatesEachOffsetBeforeSquaring) {
    bootBattle();
    TargetRole* role = addTarget({10, 20}, 1);
    struct Case {
        Vec2 point;
        float distance;
    };
    // Offsets from (10, 20) are cut towards zero: 3.9 and 4.9 become 3 and 4, giving 5, and -0.9
    // becomes 0, where rounding down would give -1. An offset of 1e12 does not fit an int and ends
    // at 2^31, the int limit as a float.
    const std::vector<Case> cases = {
        {{10.9f, 20.9f}, 0.0f}, {{9.1f, 19.1f}, 0.0f},
        {{13.9f, 24.9f}, 5.0f}, {{6.1f, 15.1f}, 5.0f},
        {{10, 20}, 0.0f},       {{11.5f, 20}, 1.0f},
        {{-2.5f, 20}, 12.0f},   {{1e12f, 20}, 2147483648.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x);
        EXPECT_FLOAT_EQ(role->getDist(c.point.x, c.point.y), c.distance);
    }
}

TEST_F(CRoleSpriteTest, DirectionFollowsHorizontalMotionOnly) {
    bootBattle();
    TargetRole* role = addTarget({100, 100}, 1);
    role->m_lastPos = {100, 50};
    EXPECT_EQ(role->getDirection(), 1);
    // Results are 0 for left, 1 for no horizontal change and 2 for right. Each call also stores
    // the position it saw: 95 counts as right because it is compared with 90, not with the
    // starting 100.
    role->m_pSprite->setPosition(90, 300);
    EXPECT_EQ(role->getDirection(), 0);
    role->m_pSprite->setPosition(95, 0);
    EXPECT_EQ(role->getDirection(), 2);
    EXPECT_EQ(role->m_lastPos, Vec2(95, 0));
}

TEST_F(CRoleSpriteTest, DirectionChangeStopsOnlyTheActionOfThePreviousDirection) {
    bootBattle();
    TargetRole* role = addTarget({100, 100}, 1);
    role->m_lastPos = {100, 100};
    role->m_iDirection = 1;
    // The tags are direction numbers, so each action stands for the flight animation of one
    // direction.
    for (int tag : {0, 1, 2}) {
        engine::Action* action = engine::DelayTime::create(100);
        action->setTag(tag);
        role->m_pSprite->runAction(action);
    }
    // The sprite has not moved, so the direction stays 1 and nothing is stopped.
    role->changeFlyAnimation(0);
    EXPECT_EQ(role->m_pSprite->getNumberOfRunningActions(), 3u);

    // From 100 to 120 is a move right: the direction goes from 1 to 2, and only the action tagged
    // 1, the old direction, is stopped.
    role->m_pSprite->setPosition(120, 100);
    role->changeFlyAnimation(0);
    EXPECT_EQ(role->m_iDirection, 2);
    EXPECT_EQ(role->m_pSprite->getActionByTag(1), nullptr);
    EXPECT_NE(role->m_pSprite->getActionByTag(0), nullptr);
    EXPECT_NE(role->m_pSprite->getActionByTag(2), nullptr);

    // Still moving right. With no change of direction, the action tagged 2 must not be stopped.
    role->m_pSprite->setPosition(130, 100);
    role->changeFlyAnimation(0);
    EXPECT_NE(role->m_pSprite->getActionByTag(2), nullptr);
}

TEST_F(CRoleSpriteTest, SharedAnimationsHaveTheirFramesAndDelays) {
    launch({kW, kH});
    CEffect::sharedExplosion();
    CEffect::sharedGold();
    engine::AnimationCache& cache = engine::AnimationCache::getInstance();
    struct Case {
        const char* name;
        std::size_t frames;
        float delay;
    };
    for (const Case& c :
         {Case{"Explosion", 34, 0.04f}, Case{"shuijing", 3, 0.2f}, Case{"coin", 5, 0.2f}}) {
        SCOPED_TRACE(c.name);
        engine::Animation* animation = cache.getAnimation(c.name);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->getFrames().size(), c.frames);
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), c.delay);
        EXPECT_EQ(animation->getLoops(), 1u);
    }
    EXPECT_NEAR(cache.getAnimation("Explosion")->getDuration(), 1.36f, 1e-5);
    // Compares pointers, so the animation must use the very frame held by the frame cache. The
    // first or last frame also pins the order of the sequence.
    EXPECT_EQ(cache.getAnimation("Explosion")->getFrames().front().get(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("explosion_01.png"));
    EXPECT_EQ(cache.getAnimation("coin")->getFrames().front().get(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("money1.png"));
    EXPECT_EQ(cache.getAnimation("shuijing")->getFrames().back().get(),
              engine::SpriteFrameCache::getInstance().getSpriteFrameByName("shuijing3.png"));

    // Building again replaces the entries.
    const engine::RefPtr<engine::Animation> before = cache.getAnimation("coin");
    // The reference held in before keeps the old animation alive, so the new one cannot land at
    // the same address and pass for the old.
    CEffect::sharedGold();
    EXPECT_NE(cache.getAnimation("coin"), before.get());
    EXPECT_EQ(cache.getAnimation("coin")->getFrames().size(), 5u);
}

}  // namespace
}  // namespace game::test
