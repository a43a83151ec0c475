/*
 * Takes a flying actor from a hit to its end: hurt() subtracts the damage, and the hit that uses
 * up the hit points hides the body, stops its timers and starts explosion(), whose last step calls
 * the subclass's destroy(). Separately, changeFlyAnimation() follows sideways motion through
 * getDirection().
 */
#include "battle/actors/CRoleSprite.h"

#include "data/Config.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/platform/Audio.h"
#include "engine/scene/AnimationCache.h"

bool CRoleSprite::isHittable() const { return m_pSprite != nullptr && m_pSprite->isVisible(); }

void CRoleSprite::hurt(int damage) {
    if (!isHittable()) return;
    m_iHp -= damage;
    // With 10 points left, a damage of 9 leaves 1 and the role lives; 10 leaves 0 and it dies.
    if (m_iHp >= 1) {
        onHit(false);
        return;
    }

    m_pSprite->setVisible(false);
    m_pSprite->stopAllActions();
    // This must come before explosion(), which runs its sequence on a new child sprite that this
    // clean-up does not touch.
    unscheduleAllCallbacks();
    if (Config::sharedConfig()->getAudioState()) {
        engine::Audio::getInstance().playEffect("Music/Explosion.mp3", false, 1.0f, 0.0f, 1.0f);
    }
    explosion();
    onHit(true);
}

void CRoleSprite::onHit(bool /*destroyed*/) {}

void CRoleSprite::explosion() {
    m_pExplosion = engine::Sprite::createWithSpriteFrameName("explosion_01.png");
    addChild(m_pExplosion);
    if (m_pSprite != nullptr) m_pExplosion->setPosition(m_pSprite->getPosition());

    // Without the cached animation the sequence is the call alone, so the role still ends.
    engine::Animation* animation = engine::AnimationCache::getInstance().getAnimation("Explosion");
    m_pExplosion->runAction(engine::Sequence::create(
        {engine::Animate::create(animation),
         engine::CallFuncN::create([this](engine::Node* sender) { destroy(sender); })}));
}

int CRoleSprite::getDirection() {
    if (m_pSprite == nullptr) return 1;
    const engine::Vec2 position = m_pSprite->getPosition();
    const float dx = position.x - m_lastPos.x;
    // Each call moves the reference point, so a second call without movement in between returns 1.
    m_lastPos = position;
    if (dx < 0) return 0;
    if (dx > 0) return 2;
    return 1;
}

void CRoleSprite::changeFlyAnimation(float /*dt*/) {
    const int direction = getDirection();
    if (direction == m_iDirection) return;
    if (m_pSprite != nullptr) m_pSprite->stopActionByTag(m_iDirection);
    m_iDirection = direction;
}
