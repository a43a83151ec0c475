#include "battle/actors/CItemSprite.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "battle/actors/CRandom.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Random.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// Action tags on the body: the kind's picture loop and the current drift.
constexpr int kAnimationTag = 0;
constexpr int kMoveTag = 1;

constexpr float kCrystalFallSeconds = 5.0f;
constexpr float kCoinFallSeconds = 2.0f;
constexpr float kDriftInterval = 1.0f;
constexpr float kChangeInterval = 5.0f;
constexpr float kFrameDelay = 0.2f;
constexpr int kAnimationFrames = 4;
// A drift goes to a point at least this far from the body, at this many units a second.
constexpr float kMinDriftDistance = 100.0f;
constexpr float kDriftSpeed = 100.0f;

struct Kind {
    const char* picture;
    int value;
};
constexpr Kind kKinds[] = {
    {"item0.png", 5},  {"item1.png", 10}, {"item2.png", 10}, {"item3.png", 30},
    {"item4.png", 50}, {"item5.png", 50}, {"item6.png", 0},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

// The picture name taken as a pattern: every "%d" becomes the number, everything else stays as
// written, so that a name is never handed to printf as a format.
std::string frameName(const char* pattern, int number) {
    std::string name;
    for (const char* c = pattern; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            name += std::to_string(number);
            ++c;
        } else {
            name += *c;
        }
    }
    return name;
}

// A falling item's fall: down by the window height plus 40 from where it was made, which takes
// it below the bottom edge, with its own looping animation from the shared cache.
void fall(CItemSprite* item, const char* animationName, float seconds) {
    engine::Sprite* body = item->m_pSprite;
    engine::Animation* animation =
        engine::AnimationCache::getInstance().getAnimation(animationName);
    if (engine::Animate* animate = engine::Animate::create(animation)) {
        body->runAction(engine::RepeatForever::create(animate));
    }
    const float height = engine::Director::getInstance().getWinSize().height;
    body->runAction(engine::Sequence::create(
        {engine::MoveBy::create(seconds, engine::Vec2(0, -height - 40)),
         engine::CallFuncN::create([item](engine::Node* sender) { item->setDelFunc(sender); })}));
}

}  // namespace

CItemSprite* CItemSprite::create(int kind, float x, float y) {
    return engine::createAutoreleased<CItemSprite>(kind, x, y);
}

bool CItemSprite::init(int kind, float x, float y) {
    if (!Layer::init()) return false;
    m_iKind = kind;
    setAttr();

    setBody(engine::Sprite::createWithSpriteFrameName(m_szImage));
    m_pSprite->setPosition(x, y);

    if (kind == kCrystal) {
        fall(this, "shuijing", kCrystalFallSeconds);
    } else if (kind == kGoldCoin) {
        fall(this, "coin", kCoinFallSeconds);
    } else if (kind >= kWeapon && kind <= kRapidFire) {
        randomMove(0);
        schedule(&CItemSprite::randomMove, kDriftInterval);
        schedule(&CItemSprite::changeType, kChangeInterval);
        setAnimation();
    }
    scheduleUpdate();
    return true;
}

void CItemSprite::setAttr() {
    if (m_iKind < 0 || m_iKind >= kKindCount) return;
    std::snprintf(m_szImage, sizeof m_szImage, "%s", kKinds[m_iKind].picture);
    m_iValue = kKinds[m_iKind].value;
}

void CItemSprite::randomMove(float /*dt*/) {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    const int xRange = static_cast<int>(win.width / 2);
    const int yRange = static_cast<int>(win.height / 2 - static_cast<float>(m_iHeight));

    // The search is bounded: on a window too small for a point 100 units away it takes the
    // farthest point it drew rather than spin for ever.
    engine::Vec2 target;
    float distance = -1.0f;
    for (int draw = 0; draw < kMaxMoveDraws; ++draw) {
        const int tx = CRandom::below(xRange);
        const int ty = CRandom::below(yRange) + m_iHeight / 2;
        const float d = getDist(static_cast<float>(tx), static_cast<float>(ty));
        if (d > distance) {
            distance = d;
            target = engine::Vec2(static_cast<float>(tx), static_cast<float>(ty));
        }
        if (d >= kMinDriftDistance) break;
    }

    m_pSprite->stopActionByTag(kMoveTag);
    engine::Action* drift =
        engine::MoveBy::create(distance / kDriftSpeed, engine::Vec2(target.x, -target.y));
    drift->setTag(kMoveTag);
    m_pSprite->runAction(drift);
}

void CItemSprite::changeType(float /*dt*/) {
    m_iKind = m_iKind + 1 > kMissiles ? kWeapon : m_iKind + 1;
    setAttr();
    m_pSprite->stopActionByTag(kAnimationTag);
    setAnimation();
}

void CItemSprite::setAnimation() {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(kAnimationFrames);
    for (int i = 1; i <= kAnimationFrames; ++i) {
        frames.push_back(cache.getSpriteFrameByName(frameName(m_szImage, i)));
    }
    engine::Animate* animate =
        engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, kFrameDelay, 1));
    if (animate == nullptr) return;
    engine::Action* loop = engine::RepeatForever::create(animate);
    loop->setTag(kAnimationTag);
    m_pSprite->runAction(loop);
}

void CItemSprite::setDelFunc(engine::Node* /*sender*/) { m_pSprite->setVisible(false); }

void CItemSprite::update(float /*dt*/) {
    if (!m_pSprite->isVisible()) return;
    CPlayerSprite* player = CGameManager::m_pPlayer;
    // A plane that is not shown (exploding) is out of play and collects nothing.
    if (player == nullptr || player->m_pSprite == nullptr || !player->m_pSprite->isVisible())
        return;
    if (!player->m_pSprite->getBoundingBox().intersectsRect(m_pSprite->getBoundingBox())) return;
    m_pSprite->setVisible(false);
    player->gainItem(m_iKind, m_iValue);
}
