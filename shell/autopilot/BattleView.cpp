/*
 * Reads the running battle from the game's managers into a BattleView without changing anything in
 * the game. observe finds the battle through the player's parent, then walks the bullets, enemies,
 * items and buttons, and passes whatever moves through track. track derives motion by comparing a
 * position with the one stored at the previous call, so observe has to run once per frame for
 * velocities to be per frame. Node addresses serve as map keys only and are not followed later.
 */
#include "BattleView.h"

#include "battle/CGameManager.h"
#include "battle/CGameMessage.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CBulletSprite.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CItemManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace wingfire::autopilot {

namespace {

// Nothing in the game moves this far in one frame; a bigger jump means a node was freed and a
// new one made at the same address, whose motion is not known yet.
constexpr float kMaxFrameMotion = 80.0f;
// The tag of the boss on the enemy layer.
constexpr int kBossTag = 100;

// Looks two levels deep: menus directly under the parent, then their items. Hidden ones are
// skipped, and a null parent adds nothing. The boxes are in world coordinates, whatever node the
// menu hangs from.
void addMenuItemBoxes(const engine::Node* parent, std::vector<engine::Rect>& out) {
    if (parent == nullptr) return;
    for (const engine::Node* child : parent->getChildren()) {
        if (dynamic_cast<const engine::Menu*>(child) == nullptr || !child->isVisible()) continue;
        for (const engine::Node* item : child->getChildren()) {
            if (dynamic_cast<const engine::MenuItem*>(item) != nullptr && item->isVisible()) {
                out.push_back(item->getWorldBoundingBox());
            }
        }
    }
}

}  // namespace

void BattleObserver::reset() {
    m_previous.clear();
    m_current.clear();
}

// Reads the last frame's map and writes this frame's, so a thing that is gone drops out by itself.
// Something at (100, 500) and then at (100, 489) gets velocity (0, -11) and an age one higher; at
// first sight the age is 0 and the velocity unknown.
Mover BattleObserver::track(const void* key, engine::Vec2 pos, engine::Size size) {
    Mover mover;
    mover.pos = pos;
    mover.size = size;
    auto it = m_previous.find(key);
    if (it != m_previous.end()) {
        const engine::Vec2 motion = pos - it->second.pos;
        if (motion.length() <= kMaxFrameMotion) {
            mover.velocity = motion;
            mover.velocityKnown = true;
            mover.age = it->second.age + 1;
        }
    }
    // Stored after a jump as well, with age 0, so the new thing's motion is known from the next
    // frame on.
    m_current[key] = {pos, mover.age};
    return mover;
}

std::optional<BattleView> BattleObserver::observe() {
    CPlayerSprite* player = CGameManager::m_pPlayer;
    auto* battle = player != nullptr ? dynamic_cast<CGameManager*>(player->getParent()) : nullptr;
    if (battle == nullptr || player->m_pSprite == nullptr) {
        // Stored positions must not reach into the next battle, where new nodes may get the same
        // addresses.
        reset();
        return std::nullopt;
    }
    // After the swap at the end of the last call this map holds older positions; left in, they
    // would pass for things seen in this frame.
    m_current.clear();

    BattleView view;
    view.win = engine::Director::getInstance().getWinSize();
    const engine::Sprite* body = player->m_pSprite;
    view.playerFlying = body->isVisible() && !player->m_bWin;
    const engine::Rect playerBox = body->getBoundingBox();
    view.player = body->getPosition();
    view.playerSize = playerBox.size;
    view.shield = player->m_bShield;

    if (const CBulletManager* bullets = CGameManager::m_pBulletManager) {
        for (const engine::Node* child : bullets->getChildren()) {
            const auto* bullet = dynamic_cast<const CBulletSprite*>(child);
            // Track kinds of 10 and below are left out, so the planner does not dodge them.
            if (bullet == nullptr || bullet->m_iTrackKind <= 10 || bullet->m_pSprite == nullptr ||
                !bullet->m_pSprite->isVisible()) {
                continue;
            }
            view.bullets.push_back(track(bullet, bullet->m_pSprite->getPosition(), {0, 0}));
        }
    }

    if (const CEnemyManager* enemies = CGameManager::m_pEnemyManager) {
        for (const engine::Node* child : enemies->getChildren()) {
            const auto* role = dynamic_cast<const CRoleSprite*>(child);
            if (role == nullptr || role->m_pSprite == nullptr) continue;
            const bool boss = child->getTag() == kBossTag;
            // Set before the visibility test, so a hidden boss counts as both present and down,
            // but is not listed as a foe to aim at or avoid.
            if (boss) view.bossPresent = true;
            if (!role->m_pSprite->isVisible()) {
                if (boss) view.bossDown = true;
                continue;
            }
            const engine::Rect box = role->m_pSprite->getBoundingBox();
            Foe foe;
            // The middle of the box is used, so that centre and size describe the same rectangle
            // when the planner tests for a collision.
            foe.body = track(role, {box.getMidX(), box.getMidY()}, box.size);
            foe.hp = role->m_iHp;
            foe.boss = boss;
            view.foes.push_back(foe);
        }
    }

    if (const CItemManager* items = CGameManager::m_pItemManager) {
        if (const engine::Node* batch = items->m_pBatch) {
            for (const engine::Node* item : batch->getChildren()) {
                if (!item->isVisible()) continue;
                const engine::Rect box = item->getBoundingBox();
                view.items.push_back(track(item, {box.getMidX(), box.getMidY()}, box.size));
            }
        }
    }

    for (const engine::Node* child : battle->getChildren()) {
        if (child->getTag() != CGameManager::kWingmanMenuTag) continue;
        if (dynamic_cast<const engine::Menu*>(child) == nullptr || !child->isVisible()) continue;
        if (const engine::Node* button = child->getChildByTag(CGameManager::kWingmanButtonTag)) {
            view.wingmanButton = button->getWorldBoundingBox();
        }
    }
    view.wingmanReady = battle->isWingmanReady();
    view.smallPlanes = GameData::shareGameData()->m_iSmallPlane;
    addMenuItemBoxes(CGameManager::m_pGameMessage, view.buttons);

    // This frame's positions become the reference for the next call. This must come after the last
    // track call, which still reads the old ones.
    m_previous.swap(m_current);
    return view;
}

}  // namespace wingfire::autopilot
