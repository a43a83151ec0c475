#include "battle/actors/CBulletSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "battle/CGameManager.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CHitGrid.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/app/Director.h"

namespace {

constexpr float kDegreesToRadians = 0.01745329f;

// Which way a track turns its body at the start: not at all, to face its move, or to face
// the move's reverse (for pictures drawn pointing down).
enum class Facing { None, Move, Reverse };

struct Track {
    engine::Vec2 move;
    float duration = 0.0f;
    Facing facing = Facing::None;
};

// The relative flight of place i (1-based) in a volley of n on a track kind.
Track trackFor(int kind, int n, int i, engine::Size win) {
    const float W = win.width;
    const float H = win.height;
    // c centres the volley on 0 with a step of 20; a fans around straight down, 20 degrees
    // between neighbours.
    const float c = static_cast<float>(20 * (i - 1) - 10 * (n - 1));
    const float degrees =
        270.0f + 20.0f * (static_cast<float>(i) - 0.5f - 0.5f * static_cast<float>(n % 2) -
                          static_cast<float>(n / 2));
    const float a = degrees * kDegreesToRadians;
    const float fi = static_cast<float>(i);

    switch (kind) {
        case 1:
            return {{4 * c, H}, 1.0f, Facing::None};
        case 2:
            return {{-60 * (fi + 1), H}, 1.0f, Facing::Move};
        case 3:
            return {{60 * (fi + 1), H}, 1.0f, Facing::Move};
        case 4:
            return {{6 * c, H}, 1.0f, Facing::Move};
        case 5:
            return {{0, H}, 1.0f, Facing::Move};
        // No gun uses kind 6; it flies straight up like kind 5 so that it still ends.
        case 6:
            return {{0, H}, 1.0f, Facing::Move};
        case 9:
            return {{(i % 3 != 0 ? 60.0f : -60.0f) * (fi + 1), H}, 1.0f, Facing::Move};
        case 11:
            return {{0, -H}, 1.5f, Facing::None};
        case 12:
            return {{4 * c, -H}, 2.0f, Facing::None};
        case 13:
            return {{2 * W * std::cos(a), H * std::sin(a)}, 1.5f, Facing::None};
        case 14:
            return {{200.0f * static_cast<float>(i % 2), -H - 80 * fi}, 2.0f, Facing::None};
        case 15:
            return {{2 * (W / 10) * std::cos(a), H * std::sin(a)}, 2.0f, Facing::None};
        case 16:
            return {{W * std::cos(a), (H / 2) * std::sin(a)}, 4.0f, Facing::None};
        case 20:
            return {
                {-10 * fi - 80.0f * static_cast<float>(i % 4), -H - 80 * fi}, 2.0f, Facing::None};
        case 21:
            return {{6 * c, -H}, 1.0f, Facing::Reverse};
        case 22:
            return {{-80.0f * static_cast<float>(i % 6), -H - 300.0f * static_cast<float>(i / 3)},
                    3.0f,
                    Facing::None};
        case 23:
            return {{5 * c, -H}, 4.0f, Facing::Reverse};
        case 24:
            return {{20 * c, -H}, 1.5f, Facing::Reverse};
        default:
            return {{2 * (5 * W / 4) * std::cos(a), (5 * H / 4) * std::sin(a)}, 2.0f, Facing::None};
    }
}

struct BulletKind {
    const char* frame;
    int damage;
};

// Types 14 to 29 have formatted names; every other type names its frame here.
BulletKind bulletKind(int type) {
    switch (type) {
        case 1:
            return {"bullet1.png", 30};
        case 2:
            return {"bullet2.png", 10};
        case 3:
            return {"bullet3.png", 30};
        case 4:
            return {"bullet4.png", 12};
        case 5:
            return {"bullet5.png", 30};
        case 6:
            return {"bullet6.png", 15};
        case 7:
            return {"bullet7.png", 30};
        case 8:
            return {"bullet8.png", 18};
        case 9:
            return {"bullet9.png", 30};
        case 10:
            return {"bullet10.png", 20};
        case 11:
            return {"bullet11.png", 30};
        case 12:
            return {"bullet12.png", 20};
        case 13:
            return {"bullet13.png", 150};
        case 30:
            return {"bullet30.png", 80};
        case 31:
            return {"bossbullet1.png", 50};
        case 32:
            return {"bossbullet2.png", 50};
        case 33:
            return {"bossbullet3.png", 60};
        case 34:
            return {"bossbullet4.png", 60};
        case 35:
            return {"bossbullet5.png", 60};
        case 36:
            return {"bossbullet6.png", 80};
        case 37:
            return {"bossbullet7.png", 80};
        case 38:
            return {"bossbullet8.png", 100};
        case 39:
            return {"bossbullet9.png", 100};
        case 40:
            return {"bossbullet10.png", 120};
        case 41:
            return {"bossbullet11.png", 120};
        default:
            return {nullptr, 0};
    }
}

// Whether the node's bounding box surely misses `box`, judged without transforming the node's
// corners (see CHitGrid::reachBox). The grid gives the candidates; most are still far apart.
bool isSurelyApart(const engine::Node& node, const engine::Rect& box) {
    CHitGrid::Box reach{};
    if (!CHitGrid::reachBox(node, reach)) return false;
    return reach.maxX < box.getMinX() || reach.minX > box.getMaxX() || reach.maxY < box.getMinY() ||
           reach.minY > box.getMaxY();
}

}  // namespace

CBulletSprite* CBulletSprite::create(int kind, int type, int count, int index, float x, float y) {
    return engine::createAutoreleased<CBulletSprite>(kind, type, count, index, x, y);
}

bool CBulletSprite::init(int kind, int type, int count, int index, float x, float y) {
    if (!Layer::init()) return false;
    m_iTrackKind = kind;
    m_iBulletType = type;
    setAttr();

    setBody(engine::Sprite::createWithSpriteFrameName(m_szImage));
    m_pSprite->setPosition(x, y);

    setMoveTrack(count, index);
    scheduleUpdate();
    return true;
}

void CBulletSprite::setAttr() {
    if (m_iBulletType >= 14 && m_iBulletType <= 29) {
        std::snprintf(m_szImage, sizeof m_szImage, "bullet%d.png", m_iBulletType);
        m_iDamage = m_iBulletType <= 24 ? 50 : 80;
        return;
    }
    const BulletKind kind = bulletKind(m_iBulletType);
    if (kind.frame == nullptr) return;
    std::snprintf(m_szImage, sizeof m_szImage, "%s", kind.frame);
    m_iDamage = kind.damage;
}

void CBulletSprite::setMoveTrack(int count, int index) {
    const Track track =
        trackFor(m_iTrackKind, count, index, engine::Director::getInstance().getWinSize());
    const engine::Vec2 start = m_pSprite->getPosition();
    const engine::Vec2 end = start + track.move;
    if (track.facing == Facing::Move) m_pSprite->setRotation(CalDirection(start, end));
    if (track.facing == Facing::Reverse) m_pSprite->setRotation(CalDirection(end, start));
    m_flightMove = track.move;
    m_flightSeconds = track.duration;
}

float CBulletSprite::CalDirection(engine::Vec2 from, engine::Vec2 to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (std::fabs(dx) < 0.00001f) return dy < 0 ? 180.0f : 0.0f;
    const float t = std::atan(dy / dx);
    if (dx > 0) return (1.570796f - t) * 180.0f / 3.141592f;
    return (4.712388f - t) * 180.0f / 3.141592f;
}

void CBulletSprite::setDelFunc(engine::Node* /*sender*/) { m_pSprite->setVisible(false); }

void CBulletSprite::update(float /*dt*/) {
    if (!m_pSprite->isVisible()) return;
    if (m_iTrackKind > 10) {
        hitPlayer();
    } else {
        hitEnemies();
    }
}

void CBulletSprite::hitPlayer() {
    CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player == nullptr || player->m_pSprite == nullptr) return;
    if (!player->m_pSprite->getBoundingBox().containsPoint(m_pSprite->getPosition())) return;
    // Fire passes a plane out of harm: dying, won, or on its way out after the boss.
    if (!player->isHittable()) return;
    m_pSprite->setVisible(false);
    if (!player->m_bShield) player->hurt(m_iDamage);
}

void CBulletSprite::hitEnemies() {
    // The bullet layer gathers the enemies once a frame for all of its bullets; a bullet that
    // no layer fired hits nothing.
    CEnemyManager* enemies = CGameManager::m_pEnemyManager;
    if (enemies == nullptr || m_pOwner == nullptr) return;
    const int attack = CGameManager::m_pPlayer != nullptr ? CGameManager::m_pPlayer->m_iAttack : 0;
    const int damage = attack + m_iDamage;
    // The grid is asked with the body's reach, which holds its bounding box; most bullets are
    // far from every enemy, and only one near a candidate pays for its transformed corners.
    // A unit of margin covers the rounding of the transformed corners.
    CHitGrid::Box reach{};
    std::optional<engine::Rect> box;
    if (CHitGrid::reachBox(*m_pSprite, reach)) {
        reach = {reach.minX - 1.0f, reach.maxX + 1.0f, reach.minY - 1.0f, reach.maxY + 1.0f};
    } else {
        box = m_pSprite->getBoundingBox();
        reach = {box->getMinX(), box->getMaxX(), box->getMinY(), box->getMaxY()};
    }

    // One bullet hurts every enemy it overlaps in this frame, so the loop goes on after a hit.
    auto test = [&](CRoleSprite* enemy) {
        if (enemy->m_pSprite == nullptr || !enemy->m_pSprite->isVisible()) return;
        if (!box) box = m_pSprite->getBoundingBox();
        if (isSurelyApart(*enemy->m_pSprite, *box)) return;
        if (!enemy->m_pSprite->getBoundingBox().intersectsRect(*box)) return;
        m_pSprite->setVisible(false);
        enemy->hurt(damage);
    };
    const std::vector<engine::RefPtr<CRoleSprite>>& targets = m_pOwner->getEnemyTargets(enemies);
    m_pOwner->getEnemyGrid().forEachCandidate(reach, [&](std::size_t i) {
        // A role taken off the layer since the targets were gathered is no longer there.
        if (targets[i]->getParent() == enemies) test(targets[i].get());
    });
}
