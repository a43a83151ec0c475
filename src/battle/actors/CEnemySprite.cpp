/*
 * Runs an ordinary enemy from its spawn point to its removal. Creation sets the picture, then the
 * attributes and placement, then the timers; after the entry move `setRun` puts the body on its
 * track, while shooting and the ramming test go on independently. Motion, hits and visibility all
 * concern the body sprite, not the enemy layer itself. Play ends in `destroy` or `setDelFunc`:
 * both set `m_bRemoved` and leave the manager's live list, and the manager's sweep later removes
 * enemy and body.
 */
#include "battle/actors/CEnemySprite.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "battle/CGameManager.h"
#include "battle/VisualEffects.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CItemManager.h"
#include "battle/actors/CMoveTrackArray.h"
#include "battle/actors/CPlayerSprite.h"
#include "battle/actors/CRandom.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/actions/CatmullRomTo.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/app/Director.h"
#include "engine/core/Random.h"

namespace {

// Used both for the entry move and for the delay before `setRun`, so that the track starts just as
// the body reaches its first point.
constexpr float kEntrySeconds = 2.0f;
constexpr float kSinglePassSeconds = 8.0f;
constexpr float kLoopSeconds = 10.0f;
constexpr float kFlyAnimationInterval = 0.1f;

}  // namespace

CEnemySprite* CEnemySprite::create(int kind) {
    return engine::createAutoreleased<CEnemySprite>(kind);
}

bool CEnemySprite::init(int kind) {
    if (!Layer::init()) return false;
    m_lastPos = engine::Vec2(0, 0);
    m_iType = kind;
    m_bRemoved = false;
    m_iDirection = 1;
    m_iLives = 0;
    m_iShootCount = 0;

    // Level indices start at 0 but picture names at 1: level 0 and kind 4 give "enemy1-4.png".
    std::snprintf(m_szImage, sizeof m_szImage, "enemy%d-%d.png",
                  GameData::shareGameData()->m_iCurLevel + 1, kind);
    setBody(engine::Sprite::createWithSpriteFrameName(m_szImage));

    // Must follow `setBody`, whose content size it reads to place the spawn point, and precede the
    // fire timer, which takes its interval from here.
    setAttr();

    scheduleOnce(&CEnemySprite::setRun, kEntrySeconds);
    scheduleUpdate();
    // The timer starts now, not with the track, so an enemy with an interval under 2 s already
    // fires during its entry.
    schedule(&CEnemySprite::shoot, m_fShootInterval);
    schedule(&CRoleSprite::changeFlyAnimation, kFlyAnimationInterval);
    return true;
}

void CEnemySprite::setAttr() {
    const std::map<int, EnemyType> table = Config::sharedConfig()->getEnemyType();
    if (auto row = table.find(m_iType); row != table.end()) {
        const EnemyType& type = row->second;
        m_iMaxHp = type.hp;
        m_iHp = type.hp;
        m_fShootInterval = type.shootspace;
        m_iBulletType = type.bullettype;
        m_iBulletCount = type.bulletnum;
        m_iScoreValue = type.scorevalue;
        m_iMoveType = type.movetype;
        m_iShootType = type.shootType;
        m_iShootType2 = type.shootType2;
        m_iBulletCount2 = type.bulletnum2;
        m_iBulletType2 = type.bullettype2;
    }
    m_iFlyFrames = 1;
    m_iTurnFrames = 1;

    const engine::Size win = engine::Director::getInstance().getWinSize();
    const float W = win.width;
    const float H = win.height;
    const float w = m_pSprite->getContentSize().width;
    const float h = m_pSprite->getContentSize().height;
    const int halfHeight = static_cast<int>(H / 2);

    // Small kinds enter from the sides in the upper half; big kinds from above the top edge or
    // from the sides, on one of four placements.
    const int placement = m_iType <= 3 ? m_iType : 5 + engine::random::next() % 4;
    // Placements 1 to 3 are the small kinds themselves. Kinds 4 and 5 share 5 to 8 at random: a
    // remainder of 2 gives placement 7, in from the right edge on track 5. Each case also
    // overwrites the move type read from the table.
    engine::Vec2 spawn;
    switch (placement) {
        case 1:
            m_iMoveType = 2;
            spawn = {-w / 2, H / 2 + static_cast<float>(CRandom::below(halfHeight))};
            break;
        case 2:
            m_iMoveType = 3;
            spawn = {W + w / 2, H / 2 + static_cast<float>(CRandom::below(halfHeight))};
            break;
        case 3:
            m_iMoveType = 2;
            spawn = {-w / 2, H / 2 + 100};
            break;
        case 5:
            m_iMoveType = 1;
            spawn = {static_cast<float>(1 + engine::random::next() % 8) * W / 8, H + h / 2};
            break;
        case 6:
            m_iMoveType = 4;
            spawn = {W / static_cast<float>(2 + engine::random::next() % 4), H + h / 2};
            break;
        case 7:
            m_iMoveType = 5;
            spawn = {W + w / 2, H / 2 + static_cast<float>(CRandom::below(halfHeight))};
            break;
        case 8:
            // Enters at between two thirds and five sixths of the height: with H = 800, a divisor
            // of 3 gives 400 + 266 = 666 and a divisor of 6 gives 400 + 133 = 533.
            m_iMoveType = 4;
            spawn = {-w, H / 2 + static_cast<float>(static_cast<int>(
                                     H / static_cast<float>(3 + engine::random::next() % 4)))};
            break;
        default:
            // No placement for kinds below 1; such an enemy keeps its row's track.
            break;
    }
    m_lastPos = spawn;
    m_pSprite->setPosition(spawn);

    // A move type without a track gets no entry move, and `setRun` then returns early too, so the
    // body stays where it was placed.
    if (engine::PointArray* track = CMoveTrackArray::getEnemyArray(m_iMoveType)) {
        m_pSprite->runAction(
            engine::MoveTo::create(kEntrySeconds, track->getControlPointAtIndex(0)));
    }
}

void CEnemySprite::setRun(float /*dt*/) {
    engine::PointArray* track = CMoveTrackArray::getEnemyArray(m_iMoveType);
    if (track == nullptr) return;
    // The big kinds' tracks 1, 4 and 5 are closed, so each repeat starts where the last ended.
    // Tracks 2 and 3 end beyond the window's edge, which suits a single pass.
    if (m_iType > 3) {
        m_pSprite->runAction(
            engine::RepeatForever::create(engine::CatmullRomTo::create(kLoopSeconds, track)));
        return;
    }
    // The callback holds a bare `this`, so the enemy must live as long as its body can run this
    // action.
    m_pSprite->runAction(engine::Sequence::create(
        {engine::CatmullRomTo::create(kSinglePassSeconds, track),
         engine::CallFuncN::create([this](engine::Node* sender) { setDelFunc(sender); })}));
}

void CEnemySprite::shoot(float /*dt*/) {
    // Counted before the test, so shots 1 and 2 use the first set and shot 3 the second. It counts
    // even when there is no bullet manager.
    ++m_iShootCount;
    CBulletManager* bullets = CGameManager::m_pBulletManager;
    if (bullets == nullptr) return;
    const engine::Vec2 at = m_pSprite->getPosition();
    if (m_iShootCount % 3 != 0) {
        bullets->createBullet(m_iShootType, m_iBulletType, m_iBulletCount, at.x, at.y);
    } else {
        bullets->createBullet(m_iShootType2, m_iBulletType2, m_iBulletCount2, at.x, at.y);
    }
}

void CEnemySprite::update(float /*dt*/) { ram(); }

void CEnemySprite::ram() {
    // A body hidden by `setDelFunc` must do no damage while it waits for the sweep.
    if (!m_pSprite->isVisible()) return;
    CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player == nullptr || player->m_bShield || player->m_pSprite == nullptr) return;
    if (!player->m_pSprite->getBoundingBox().intersectsRect(m_pSprite->getBoundingBox())) return;
    // A plane out of harm (exploding, or flying out after the boss) rams nothing.
    if (!player->isHittable()) return;
    // Both sides are hurt once the tests have passed, even if this call finishes the enemy.
    // Nothing limits the rate: an overlap of three frames deals 150 to each side.
    hurt(kRamDamage);
    player->hurt(kRamDamage);
}

void CEnemySprite::destroy(engine::Node* /*sender*/) {
    m_bRemoved = true;
    if (CPlayerSprite* player = CGameManager::m_pPlayer) player->addScore(m_iScoreValue);
    // Copied before `removeEnemy` gives up the list's reference; the code after that call uses no
    // member.
    const engine::Vec2 at = m_pSprite->getPosition();
    if (CEnemyManager* enemies = manager()) enemies->removeEnemy(this);

    // A gold coin with chance 14/30; a weapon power-up, a crystal, or one of the kinds 2 to 5
    // with chance 1/30 each.
    CItemManager* items = CGameManager::m_pItemManager;
    // One draw decides everything, so at most one item drops: 16 to 29 give the coin, 0 to 2 the
    // rare items, 3 to 15 nothing. Kinds 2 to 5 share the single draw 0, which makes each about 1
    // in 120.
    const int draw = engine::random::next() % 30;
    if (items != nullptr && draw > 15) items->createItem(6, at.x, at.y);
    // Minus one means no rare item, since 0 is itself a kind, the crystal.
    int kind = -1;
    if (draw == 0) kind = 2 + engine::random::next() % 4;
    if (draw == 1) kind = 1;
    if (draw == 2) kind = 0;
    if (items != nullptr && kind >= 0) items->createItem(kind, at.x, at.y);
}

void CEnemySprite::setDelFunc(engine::Node* /*sender*/) {
    m_pSprite->setVisible(false);
    m_bRemoved = true;
    // Frees the enemy's place under the cap at once; its tag stays taken until the sweep removes
    // the body.
    if (CEnemyManager* enemies = manager()) enemies->removeEnemy(this);
}

// Gives null both without a parent and under a parent of another type, so callers test the result.
CEnemyManager* CEnemySprite::manager() const { return dynamic_cast<CEnemyManager*>(getParent()); }

void CEnemySprite::onHit(bool destroyed) {
    if (!destroyed) VisualEffects::flash(m_pSprite);
}
