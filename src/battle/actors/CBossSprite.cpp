#include "battle/actors/CBossSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "battle/CGameManager.h"
#include "battle/VisualEffects.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CItemManager.h"
#include "battle/actors/CMoveTrackArray.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CatmullRomTo.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Random.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/ProgressTimer.h"

namespace {

constexpr int kBossRowBase = 100;
constexpr int kNormalMode = 1;
constexpr float kEntrySeconds = 3.0f;
constexpr float kLoopSeconds = 20.0f;
constexpr float kDropSeconds = 10.0f;
// The third shot fires in bursts of six, 0.2 s apart.
constexpr float kBurstInterval = 0.2f;
constexpr unsigned kBurstRepeats = 5;
constexpr float kFirstBurstDelay = 1.0f;
// From level 5 on the burst comes again every 8 s, each time 3 s after it was rescheduled.
constexpr int kLastLevelWithOneBurst = 4;
constexpr float kBurstPeriod = 8.0f;
constexpr float kLaterBurstDelay = 3.0f;
// The item kinds a boss drops in turn run 1 to 5 and then 0.
constexpr int kLastDropKind = 5;
constexpr int kGoldCoin = 6;
// The death: the last burst covers the body with a fifth to spare; the others, at fractions
// of the body's size from its centre, start after their delays (seconds) at a share of its
// size.
constexpr float kDeathCover = 1.2f;
struct Burst {
    float x;
    float y;
    float delay;
    float scale;
};
constexpr Burst kDeathBursts[] = {
    {-0.30f, 0.20f, 0.15f, 0.55f}, {0.32f, -0.10f, 0.30f, 0.6f}, {0.05f, -0.30f, 0.45f, 0.5f},
    {-0.22f, -0.25f, 0.65f, 0.5f}, {0.26f, 0.28f, 0.80f, 0.55f},
};
// The hit box of a boss without a picture: about the size of the pack's bosses.
constexpr engine::Size kBodyWithoutPicture{240, 200};

// Truncates toward zero into the int range; a level file with a value beyond it (or not a
// number) would make the plain conversion undefined.
int truncateToInt(float value) {
    if (!std::isfinite(value)) return 0;
    if (value >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483520.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Doubles hit points, pinned to the int range so that an outsized level file cannot overflow.
int doubled(int hp) {
    const std::int64_t twice = 2 * static_cast<std::int64_t>(hp);
    if (twice > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (twice < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(twice);
}

}  // namespace

int CBossSprite::s_iDropCounter = 0;

CBossSprite* CBossSprite::create(int level) {
    return engine::createAutoreleased<CBossSprite>(level);
}

bool CBossSprite::init(int level) {
    if (!Layer::init()) return false;
    m_lastPos = engine::Vec2(0, 0);
    m_iType = level;

    std::snprintf(m_szImage, sizeof m_szImage, "boss%d-1.png", level);
    engine::Sprite* body = engine::Sprite::create(m_szImage);
    // A boss whose picture is missing or cannot be decoded (a damaged pack) still gets a body
    // of a boss's size that bullets can hit: the battle waits for the boss, and a body of size
    // 0 could hardly ever be hit.
    if (body->getContentSize().width < 1 || body->getContentSize().height < 1) {
        body->setContentSize(kBodyWithoutPicture);
    }
    setBody(body);

    setAttr();
    addChild(m_pSprite);

    // The bar and its background hang centred on the bottom edge of the body.
    const engine::Vec2 barAt(static_cast<float>(m_iWidth / 2), 0);
    engine::Sprite* background = engine::Sprite::create("bosshpbg.png");
    background->setPosition(barAt);
    m_pSprite->addChild(background);
    m_pHpBar = engine::ProgressTimer::create(engine::Sprite::create("bossblood.png"));
    m_pHpBar->setType(engine::ProgressTimer::Type::Bar);
    m_pHpBar->setPercentage(100);
    m_pHpBar->setMidpoint({0, 0.5f});
    m_pHpBar->setBarChangeRate({1, 0});
    m_pHpBar->setPosition(barAt);
    m_pSprite->addChild(m_pHpBar);

    schedule(&CBossSprite::healthBarLogic);
    scheduleUpdate();
    schedule(&CBossSprite::shoot, m_fShootInterval);
    schedule(&CBossSprite::shoot2, static_cast<float>(m_iShootSpace2));
    scheduleBurst(kFirstBurstDelay);
    scheduleOnce(&CBossSprite::setRun, kEntrySeconds);
    schedule(&CBossSprite::createItem, kDropSeconds);
    return true;
}

void CBossSprite::setAttr() {
    const std::map<int, EnemyType> table = Config::sharedConfig()->getEnemyType();
    if (auto row = table.find(kBossRowBase + m_iType); row != table.end()) {
        const EnemyType& type = row->second;
        const bool bossMode = GameData::shareGameData()->m_iGameMode != kNormalMode;
        m_iMaxHp = bossMode ? doubled(type.hp) : type.hp;
        m_iHp = m_iMaxHp;
        m_fShootInterval = type.shootspace;
        m_iBulletType = type.bullettype;
        m_iBulletCount = type.bulletnum;
        m_iScoreValue = type.scorevalue;
        m_iMoveType = type.movetype;
        m_iBossShootType = type.shootType;
        m_iBossShootType2 = type.shootType2;
        m_iBossBulletCount2 = type.bulletnum2;
        m_iBossBulletType2 = type.bullettype2;
        m_iShootSpace2 = truncateToInt(type.shootspace2);
        m_iBulletCount3 = type.bulletnum3;
        m_iBulletType3 = type.bullettype3;
    }
    m_iFlyFrames = 1;
    m_iTurnFrames = 1;
    m_iHp = m_iMaxHp;
    m_bReserved1 = false;
    m_bReserved2 = false;
    m_fBurstTimer = 0.0f;

    const engine::Size win = engine::Director::getInstance().getWinSize();
    m_pSprite->setPosition(win.width / 2, win.height + static_cast<float>(m_iHeight / 2));
    m_pSprite->runAction(
        engine::MoveTo::create(kEntrySeconds, engine::Vec2(win.width / 2, win.height * 7 / 8)));
}

void CBossSprite::healthBarLogic(float /*dt*/) {
    const float percentage =
        m_iMaxHp == 0 ? 0.0f : static_cast<float>(static_cast<double>(m_iHp) / m_iMaxHp * 100.0);
    m_pHpBar->setPercentage(percentage);
}

void CBossSprite::setRun(float /*dt*/) {
    const int pattern = 1 + engine::random::next() % 3;
    engine::PointArray* track = CMoveTrackArray::getBossArray(pattern, m_iHeight, m_iWidth);
    m_pSprite->runAction(
        engine::RepeatForever::create(engine::CatmullRomTo::create(kLoopSeconds, track)));
}

void CBossSprite::shoot(float /*dt*/) {
    CBulletManager* bullets = CGameManager::m_pBulletManager;
    if (bullets == nullptr) return;
    const engine::Vec2 at = m_pSprite->getPosition();
    bullets->createBullet(m_iBossShootType, m_iBulletType, m_iBulletCount, at.x, at.y);
}

void CBossSprite::shoot2(float /*dt*/) {
    CBulletManager* bullets = CGameManager::m_pBulletManager;
    if (bullets == nullptr) return;
    const engine::Vec2 at = m_pSprite->getPosition();
    const float quarter = static_cast<float>(m_iWidth / 4);
    bullets->createBullet(m_iBossShootType2, m_iBossBulletType2, m_iBossBulletCount2,
                          at.x - quarter, at.y);
    bullets->createBullet(m_iBossShootType2, m_iBossBulletType2, m_iBossBulletCount2,
                          at.x + quarter, at.y);
}

void CBossSprite::shoot3(float /*dt*/) {
    CBulletManager* bullets = CGameManager::m_pBulletManager;
    if (bullets == nullptr) return;
    const engine::Vec2 at = m_pSprite->getPosition();
    const int kind = m_iBulletCount3 < 3 ? 21 : 24;
    bullets->createBullet(kind, m_iBulletType3, m_iBulletCount3, at.x, at.y);
}

void CBossSprite::createItem(float /*dt*/) {
    s_iDropCounter = s_iDropCounter + 1 > kLastDropKind ? 0 : s_iDropCounter + 1;
    if (CItemManager* items = CGameManager::m_pItemManager) {
        const engine::Vec2 at = m_pSprite->getPosition();
        items->createItem(s_iDropCounter, at.x, at.y);
    }
}

void CBossSprite::update(float dt) {
    ram();
    healthBarLogic(dt);
    m_fBurstTimer += dt;
    if (m_fBurstTimer > kBurstPeriod && m_iType > kLastLevelWithOneBurst) {
        m_fBurstTimer = 0.0f;
        unschedule(&CBossSprite::shoot3);
        scheduleBurst(kLaterBurstDelay);
    }
}

void CBossSprite::scheduleBurst(float delay) {
    schedule(&CBossSprite::shoot3, kBurstInterval, kBurstRepeats, delay);
}

void CBossSprite::explosion() {
    CRoleSprite::explosion();
    // One small enemy's burst would be lost on this body: the burst that times the death is
    // stretched to cover the body, and the others, timed by nothing, go off across it one
    // after another and take themselves away. Fixed places and delays, so that no random draw
    // of the battle is spent on them.
    const float frame = m_pExplosion->getContentSize().width;
    if (frame <= 0) return;
    const float body = static_cast<float>(std::max(m_iWidth, m_iHeight));
    const float cover = std::max(1.0f, body * kDeathCover / frame);
    m_pExplosion->setScale(cover);

    engine::Animation* animation = engine::AnimationCache::getInstance().getAnimation("Explosion");
    if (animation == nullptr) return;
    const engine::Vec2 centre = m_pSprite->getPosition();
    for (const Burst& burst : kDeathBursts) {
        engine::Sprite* flash = engine::Sprite::createWithSpriteFrameName("explosion_01.png");
        flash->setVisible(false);
        flash->setScale(burst.scale * cover);
        flash->setPosition(centre + engine::Vec2(burst.x * static_cast<float>(m_iWidth),
                                                 burst.y * static_cast<float>(m_iHeight)));
        addChild(flash);
        flash->runAction(engine::Sequence::create(
            {engine::DelayTime::create(burst.delay),
             engine::CallFuncN::create([](engine::Node* node) { node->setVisible(true); }),
             engine::Animate::create(animation), engine::CallFuncN::create([](engine::Node* node) {
                 node->removeFromParentAndCleanup(true);
             })}));
    }
}

void CBossSprite::destroy(engine::Node* /*sender*/) {
    m_pSprite->setVisible(false);
    m_bRemoved = true;
    if (m_pExplosion != nullptr) {
        removeChild(m_pExplosion, true);
        m_pExplosion = nullptr;
    }

    // The gold shower: 4 columns of 5 coins above the centre of the screen.
    const engine::Size win = engine::Director::getInstance().getWinSize();
    if (CItemManager* items = CGameManager::m_pItemManager) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 5; ++j) {
                items->createItem(kGoldCoin, win.width / 2 - 120 + 60.0f * static_cast<float>(i),
                                  win.height / 2 + 60.0f * static_cast<float>(j));
            }
        }
    }
    if (CPlayerSprite* player = CGameManager::m_pPlayer) {
        player->addScore(m_iScoreValue);
        player->setWinMove();
    }
}

void CBossSprite::onHit(bool destroyed) {
    CEnemySprite::onHit(destroyed);
    if (destroyed) VisualEffects::shake();
}
