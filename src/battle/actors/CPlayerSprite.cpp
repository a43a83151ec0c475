#include "battle/actors/CPlayerSprite.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/VisualEffects.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CItemSprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/platform/Audio.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// Tags of the body's children: the shield images and the muzzle flash.
constexpr int kShieldBaseTag = 0;
constexpr int kShieldAnimatedTag = 1;
constexpr int kShootTag = 2;
// The plane's own bullet layer, made when no battle is running.
constexpr int kOwnBulletLayerTag = 2;
constexpr const char* kWingmanFrame = "planesmall1-1.png";

// Power-ups last this long plus their upgrade level, in seconds.
constexpr int kPowerUpSeconds = 10;
// Double fire raises a count by 2 only while it is at or below its cap.
constexpr int kDoubleFireStep = 2;
constexpr int kMainCountCap = 5;
constexpr int kSideCountCap = 4;
// The shield: two images of the last frame at three times their size over the body's centre,
// the upper one cycling through the ten frames.
constexpr const char* kShieldFrame = "Shield_10.png";
constexpr int kShieldFrames = 10;
constexpr float kShieldFrameDelay = 0.05f;
constexpr float kShieldScale = 3.0f;
// Missile volleys: one at once after 0.1 s, then one a second.
constexpr float kMissileDelay = 0.1f;
constexpr float kMissileInterval = 1.0f;
// Rapid fire: a volley every 0.1 s, from 0.1 s on.
constexpr float kRapidInterval = 0.1f;

// A timer's repeat count; an upgrade level below the table's never makes it wrap round.
unsigned repeatCount(int repeats) { return static_cast<unsigned>(std::max(0, repeats)); }

}  // namespace

CPlayerSprite* CPlayerSprite::create(int planeType) {
    return engine::createAutoreleased<CPlayerSprite>(planeType);
}

bool CPlayerSprite::init(int planeType) {
    if (!Layer::init()) return false;
    m_pBulletLayer = CGameManager::m_pBulletManager;

    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile("Shield.plist", "Shield.png");
    frames.addSpriteFramesWithFile("Shoot.plist");

    m_bShield = false;
    m_bWin = false;
    m_iType = planeType;

    const std::map<int, PlaneType> planes = Config::sharedConfig()->getPlaneType();
    if (auto row = planes.find(planeType); row != planes.end()) {
        m_plane = row->second;
        m_iMaxHp = m_plane.hp;
        m_iHp = m_plane.hp;
        m_iAttack = m_plane.ap;
        m_fShootInterval = m_plane.shootspace;
        m_iBulletType = m_plane.bullettype;
        m_iBulletCount = m_plane.bulletnum;
        m_iWingBulletType = m_plane.wingbullettype;
        m_iWingBulletCount = m_plane.wingbulletnum;
        m_iFlyFrames = m_plane.flyframes;
        m_iTurnFrames = m_plane.turnframes;
        std::snprintf(m_szImage, sizeof m_szImage, "%s", m_plane.picture.c_str());
        m_pSprite = engine::Sprite::createWithSpriteFrameName(m_szImage);
    } else if (planeType == kWingmanType) {
        std::snprintf(m_szImage, sizeof m_szImage, "%s", kWingmanFrame);
        m_pSprite = engine::Sprite::createWithSpriteFrameName(m_szImage);
        m_iBulletCount = 2;
        m_iBulletType = 5;
        m_fShootInterval = 0.1f;
    } else {
        // An unknown type (a damaged store, say) flies an empty body rather than none, so
        // that nothing that reaches the plane has to cope with a missing body.
        m_pSprite = engine::Sprite::create();
    }
    setBody(m_pSprite);
    addChild(m_pSprite, 1);

    if (planeType <= 3) {
        m_pLeftWing = engine::Sprite::createWithSpriteFrameName(kWingmanFrame);
        m_pRightWing = engine::Sprite::createWithSpriteFrameName(kWingmanFrame);
        const float leftWidth = m_pLeftWing->getContentSize().width;
        const float rightWidth = m_pRightWing->getContentSize().width;
        m_pLeftWing->setPosition(-leftWidth / 2, 0);
        m_pRightWing->setPosition(m_pSprite->getContentSize().width + rightWidth / 2, 0);
        m_pSprite->addChild(m_pLeftWing);
        m_pSprite->addChild(m_pRightWing);
    }

    m_iLives = 3;
    m_iScore = 0;
    initAttrWithDie();
    return true;
}

void CPlayerSprite::setOwnedFigures(const PlaneType& owned) {
    // The rest of the row (pictures, guns, side tracks) is the table's: an owned record keeps
    // only what the upgrades change.
    m_plane.hp = owned.hp;
    m_plane.ap = owned.ap;
    m_plane.index0 = owned.index0;
    m_plane.index1 = owned.index1;
    m_plane.index2 = owned.index2;
    m_plane.index3 = owned.index3;
    m_plane.index4 = owned.index4;
    m_plane.index5 = owned.index5;
    m_iMaxHp = owned.hp;
    m_iHp = owned.hp;
    m_iAttack = owned.ap;
}

bool CPlayerSprite::onTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    return true;
}

void CPlayerSprite::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    m_pSprite->setPosition(touch->getLocation());
}

void CPlayerSprite::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    m_pSprite->setPosition(touch->getLocation());
}

CBulletManager* CPlayerSprite::bulletLayer() {
    // The battle's layer serves the planes of that battle while it is on the stage. A plane
    // built while a battle was shown but flying elsewhere (screens can be built in any order),
    // or one that outlived its battle, fires into a layer of its own instead.
    if (m_pBulletLayer && m_pBulletLayer->getParent() != this &&
        (!m_pBulletLayer->isRunning() || m_pBulletLayer->getParent() != getParent())) {
        m_pBulletLayer = nullptr;
    }
    if (!m_pBulletLayer) {
        CBulletManager* own = CBulletManager::create();
        if (own == nullptr) return nullptr;
        addChild(own, 0, kOwnBulletLayerTag);
        m_pBulletLayer = own;
    }
    return m_pBulletLayer.get();
}

void CPlayerSprite::shoot(float /*dt*/) {
    if (!m_pSprite->isVisible()) return;
    CBulletManager* bullets = bulletLayer();
    if (bullets == nullptr) return;
    const float px = m_pSprite->getPositionX();
    const float py = m_pSprite->getPositionY();
    const int type = m_iBulletType;

    // The per-bullet patterns read the count anew for every bullet.
    switch (m_iType) {
        case 2:
            for (int j = 0; j < m_iBulletCount; ++j) {
                const int half = m_iBulletCount / 2;
                bullets->createBullet(4, type, 1, px - 30.0f * half + 40.0f * j, py);
            }
            break;
        case 3:
            bullets->createBullet(4, type, m_iBulletCount / 2, px - 40, py);
            bullets->createBullet(4, type, m_iBulletCount / 2, px + 40, py);
            break;
        case 6:
            for (int j = 0; j < m_iBulletCount; ++j) {
                const int half = m_iBulletCount / 2;
                const float sign = m_iBulletCount > 2 ? 1.0f : -1.0f;
                bullets->createBullet(4, type, 1, px - 20.0f * half + sign * 20.0f * j + 10, py);
            }
            break;
        default:
            bullets->createBullet(4, type, m_iBulletCount, px, py);
            break;
    }

    const float bodyWidth = m_pSprite->getContentSize().width;
    float leftX = px - bodyWidth / 3;
    float rightX = px + bodyWidth / 3;
    if (m_iType >= 1 && m_iType <= 3 && m_pLeftWing != nullptr && m_pRightWing != nullptr) {
        leftX = px - bodyWidth / 2 - m_pLeftWing->getContentSize().width / 2;
        rightX = px + bodyWidth / 2 + m_pRightWing->getContentSize().width / 2;
    }
    bullets->createBullet(m_plane.leftwingshoot, m_iWingBulletType, m_iWingBulletCount, leftX,
                          py - 20);
    bullets->createBullet(m_plane.rightwingshoot, m_iWingBulletType, m_iWingBulletCount, rightX,
                          py - 20);
}

void CPlayerSprite::setShoot() {
    // A restart must not stack a second flash on one that is still shown.
    clearShoot();
    engine::Sprite* flash = engine::Sprite::createWithSpriteFrameName("Shoot_01.png");
    flash->setPosition(static_cast<float>(m_iWidth / 2), static_cast<float>(m_iHeight));

    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    char name[32];
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(name, sizeof name, "Shoot_%02d.png", i);
        frames.push_back(cache.getSpriteFrameByName(name));
    }
    engine::Animation* animation =
        engine::Animation::createWithSpriteFrames(frames, m_fShootInterval * 0.25f, 1);
    if (engine::Animate* animate = engine::Animate::create(animation)) {
        flash->runAction(engine::RepeatForever::create(animate));
    }
    m_pSprite->addChild(flash, -2, kShootTag);
}

void CPlayerSprite::clearShoot() { m_pSprite->removeChildByTag(kShootTag, true); }

void CPlayerSprite::gainItem(int kind, int points) {
    m_iScore += points;
    GameData* data = GameData::shareGameData();
    const auto powerUpSeconds = static_cast<float>(m_plane.index2 + kPowerUpSeconds);
    switch (kind) {
        case CItemSprite::kCrystal:
            data->addCoin(2);
            playSound("Music/GainGold.mp3");
            break;
        case CItemSprite::kWeapon:
            // What is added is counted, so that the end takes off exactly that however often
            // double fire was picked up; a second pick-up runs the full time again.
            if (m_iBulletCount <= kMainCountCap) {
                m_iBulletCount += kDoubleFireStep;
                m_iDoubleFireMain += kDoubleFireStep;
            }
            if (m_iWingBulletCount <= kSideCountCap) {
                m_iWingBulletCount += kDoubleFireStep;
                m_iDoubleFireSide += kDoubleFireStep;
            }
            unschedule(&CPlayerSprite::changShootType);
            scheduleOnce(&CPlayerSprite::changShootType, powerUpSeconds);
            playSound("Music/GainJewel.mp3");
            break;
        case CItemSprite::kShield:
            // A second shield runs its full time again from now.
            if (m_bShield) {
                unschedule(&CPlayerSprite::clearShield);
                scheduleOnce(&CPlayerSprite::clearShield, powerUpSeconds);
            } else {
                setShield();
            }
            playSound("Music/GainJewel.mp3");
            break;
        case CItemSprite::kRepair:
            m_iHp = std::min(m_iMaxHp, m_iHp + m_iMaxHp / 3);
            playSound("Music/GainJewel.mp3");
            break;
        case CItemSprite::kMissiles:
            // A second pick-up starts the volleys over; rescheduling alone would keep the old
            // count.
            unschedule(&CPlayerSprite::shootMissile);
            schedule(&CPlayerSprite::shootMissile, kMissileInterval,
                     repeatCount(m_plane.index4 + kPowerUpSeconds), kMissileDelay);
            playSound("Music/GainMissile.mp3");
            break;
        case CItemSprite::kRapidFire: {
            // n + 1 volleys 0.1 s apart; normal fire takes over once they are done.
            const int n = 10 * m_plane.index5 + 100;
            unschedule(&CPlayerSprite::shoot);
            schedule(&CPlayerSprite::shoot, kRapidInterval, repeatCount(n), kRapidInterval);
            unschedule(&CPlayerSprite::setSpeed);
            scheduleOnce(&CPlayerSprite::setSpeed, static_cast<float>(n) / 10.0f + 0.1f);
            break;
        }
        case CItemSprite::kGoldCoin:
            data->addMoney(2);
            playSound("Music/GainGold.mp3");
            break;
        default:
            break;
    }
}

void CPlayerSprite::setShield() {
    m_bShield = true;
    const engine::Vec2 centre(static_cast<float>(m_iWidth / 2), static_cast<float>(m_iHeight / 2));
    engine::Sprite* still = engine::Sprite::createWithSpriteFrameName(kShieldFrame);
    engine::Sprite* animated = engine::Sprite::createWithSpriteFrameName(kShieldFrame);
    for (engine::Sprite* image : {still, animated}) {
        image->setScale(kShieldScale);
        image->setPosition(centre);
    }

    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(kShieldFrames);
    char name[32];
    for (int i = 1; i <= kShieldFrames; ++i) {
        std::snprintf(name, sizeof name, "Shield_%02d.png", i);
        frames.push_back(cache.getSpriteFrameByName(name));
    }
    if (engine::Animate* animate = engine::Animate::create(
            engine::Animation::createWithSpriteFrames(frames, kShieldFrameDelay, 1))) {
        animated->runAction(engine::RepeatForever::create(animate));
    }
    m_pSprite->addChild(still, 1, kShieldBaseTag);
    m_pSprite->addChild(animated, 2, kShieldAnimatedTag);
    scheduleOnce(&CPlayerSprite::clearShield, static_cast<float>(m_plane.index2 + kPowerUpSeconds));
}

void CPlayerSprite::changShootType(float /*dt*/) {
    m_iBulletCount -= m_iDoubleFireMain;
    m_iWingBulletCount -= m_iDoubleFireSide;
    m_iDoubleFireMain = 0;
    m_iDoubleFireSide = 0;
}

void CPlayerSprite::shootMissile(float /*dt*/) {
    CBulletManager* bullets = CGameManager::m_pBulletManager;
    if (bullets == nullptr || !m_pSprite->isVisible()) return;
    const engine::Vec2 at = m_pSprite->getPosition();
    const float half = static_cast<float>(m_iWidth) / 2;
    bullets->createBullet(9, 13, 3, at.x - half, at.y - 40);
    bullets->createBullet(9, 13, 3, at.x + half, at.y - 40);
}

void CPlayerSprite::setSpeed(float /*dt*/) {
    unschedule(&CPlayerSprite::shoot);
    schedule(&CPlayerSprite::shoot, m_fShootInterval);
}

void CPlayerSprite::clearShield(float /*dt*/) {
    if (!m_bShield) return;
    m_bShield = false;
    m_pSprite->removeChildByTag(kShieldBaseTag, true);
    m_pSprite->removeChildByTag(kShieldAnimatedTag, true);
}

void CPlayerSprite::addScore(int points) { m_iScore += points; }

bool CPlayerSprite::isHittable() const {
    if (!CRoleSprite::isHittable() || m_bWin) return false;
    const CEnemyManager* enemies = CGameManager::m_pEnemyManager;
    return enemies == nullptr || !enemies->isBossDestroyed();
}

void CPlayerSprite::destroy(engine::Node* /*sender*/) {
    m_bRemoved = true;
    if (m_pExplosion != nullptr) {
        removeChild(m_pExplosion, true);
        m_pExplosion = nullptr;
    }
    clearShield(0);
    clearShoot();
    // Death cancelled the end of double fire with every other timer; it ends here instead, so
    // that a revived plane flies with its own counts.
    changShootType(0);
    m_iLives -= 1;
    // A battle the player has already left shows no result over the next screen, nor plays
    // its defeat music there.
    engine::Node* battle = getParent();
    if (battle == nullptr || !CGameManager::isShown(battle)) return;
    // The defeat music plays whatever the audio setting says.
    if (m_iLives <= 0)
        engine::Audio::getInstance().playBackgroundMusic("Music/GameOver.mp3", false);
    battle->addChild(CGameOver::create(), CGameManager::kResultZOrder);
}

void CPlayerSprite::initAttrWithDie() {
    m_pSprite->setVisible(true);
    m_bRemoved = false;
    initAttrWithWin();
    m_iHp = m_iMaxHp;
}

void CPlayerSprite::initAttrWithWin() {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    m_pSprite->setPosition(win.width / 2, win.height / 5);
    m_iDirection = 1;
    setShoot();
    schedule(&CPlayerSprite::shoot, m_fShootInterval);
}

void CPlayerSprite::setWinMove() {
    // The take-off sound plays whatever the audio setting says.
    engine::Audio::getInstance().playEffect("Music/Fly.mp3", false, 1.0f, 0.0f, 1.0f);
    unscheduleAllCallbacks();
    m_pSprite->stopAllActions();
    clearShoot();
    const float height = engine::Director::getInstance().getWinSize().height;
    m_pSprite->runAction(engine::Sequence::create(
        {engine::MoveBy::create(height / 300.0f, engine::Vec2(0, height)),
         engine::CallFuncN::create([this](engine::Node* sender) { win(sender); })}));
}

void CPlayerSprite::win(engine::Node* /*sender*/) {
    clearShield(0);
    m_bWin = true;
}

void CPlayerSprite::playSound(const char* file) {
    if (Config::sharedConfig()->getAudioState()) engine::Audio::getInstance().playEffect(file);
}

void CPlayerSprite::onHit(bool destroyed) {
    // Wingmen are planes of this class too; only the battle's own plane has lives.
    if (destroyed && this == CGameManager::m_pPlayer) VisualEffects::shake();
}
