#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CBulletSprite.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CItemManager.h"
#include "battle/actors/CItemSprite.h"
#include "battle/actors/CPlayerSprite.h"
#include "battle/actors/CRoleSprite.h"
#include "data/Config.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/GameTestSupport.h"

namespace game::test {

/// A role with a plain body of a given size, to stand in the enemy layer as a target.
class TargetRole : public CRoleSprite {
public:
    static TargetRole* create(engine::Vec2 at, engine::Size size, int hp) {
        return engine::createAutoreleased<TargetRole>(at, size, hp);
    }
    using CRoleSprite::init;
    bool init(engine::Vec2 at, engine::Size size, int hp) {
        if (!Layer::init()) return false;
        m_pSprite = engine::Sprite::create();
        m_pSprite->setContentSize(size);
        m_pSprite->setPosition(at);
        addChild(m_pSprite);
        m_iMaxHp = hp;
        m_iHp = hp;
        return true;
    }
    void shoot(float /*dt*/) override {}
    void destroy(engine::Node* /*sender*/) override { ++m_destroyed; }

    int m_destroyed = 0;
};

/// The game booted headless on a 640 x 960 frame with a battle on the stage, as the level map
/// opens it: the level and plane stored in the game data first.
class BattleTest : public GameTest {
protected:
    static constexpr float kW = 640.0f;
    static constexpr float kH = 960.0f;

    /// Boots the game and puts a battle of `level` with `plane` in game `mode` (1 normal, 2
    /// boss mode) on the stage; the battle has entered but run no frame of its own yet. The
    /// enemy table is whatever was loaded before (empty unless a level was read).
    void bootBattle(int level = 0, int plane = 1, int mode = 1) {
        if (!m_launched) launch({kW, kH});
        m_launched = false;
        GameData* data = GameData::shareGameData();
        data->m_iCurLevel = level;
        data->m_iGameMode = mode;
        data->setSelcetPlane(plane);
        audio().clearCalls();
        engine::Scene* scene = CGameManager::scene();
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        m_battle = dynamic_cast<CGameManager*>(scene->getChildren().front());
        ASSERT_NE(m_battle, nullptr);
        engine::Director::getInstance().replaceScene(scene);
        platform().step();
        ASSERT_EQ(engine::Director::getInstance().getRunningScene(), scene);
    }

    /// Boots the game alone, so that a level can be read before bootBattle() builds the
    /// battle on it.
    void launchGame() {
        launch({kW, kH});
        m_launched = true;
    }

    /// Reads the level file of `level` from the asset pack into the enemy table, as the level
    /// map does before it opens a battle.
    static void readLevel(int level) {
        Config::sharedConfig()->readJson(("level_" + std::to_string(level) + ".json").c_str());
    }

    /// Writes a level file with the given rows (JSON objects, comma-separated) into the
    /// writable directory and reads it into the enemy table.
    void readLevelRows(const std::string& rows) {
        const std::string path = writablePath("level_test.json");
        writeFile(path, "{\"data\": [" + rows + "]}");
        Config::sharedConfig()->readJson(path.c_str());
    }

    void step(int frames = 1) { platform().step(frames); }

    [[nodiscard]] CGameManager* battle() const { return m_battle; }
    [[nodiscard]] static CPlayerSprite* player() { return CGameManager::m_pPlayer; }
    [[nodiscard]] static CBulletManager* bullets() { return CGameManager::m_pBulletManager; }
    [[nodiscard]] static CEnemyManager* enemies() { return CGameManager::m_pEnemyManager; }
    [[nodiscard]] static CItemManager* items() { return CGameManager::m_pItemManager; }

    /// Stops the player's fire and parks its body far off screen, so that it neither shoots,
    /// rams nor collects anything unless a test moves it.
    static void parkPlayer() {
        player()->unschedule(&CPlayerSprite::shoot);
        player()->m_pSprite->setPosition(-5000, -5000);
    }

    /// A battle with the player parked and the enemy layer's waves, warning and boss timers
    /// stopped, so that only the enemies and bosses a test makes are there.
    void bootQuietBattle(int level = 0, int mode = 1) {
        bootBattle(level, 1, mode);
        parkPlayer();
        enemies()->unschedule(&CEnemyManager::createNewEnemys);
        enemies()->unschedule(&CEnemyManager::createBigEnemys);
        enemies()->unschedule(&CEnemyManager::createBoss);
        enemies()->unschedule(&CEnemyManager::Warning);
    }

    /// The items of the item layer, in tag order.
    [[nodiscard]] static std::vector<CItemSprite*> liveItems() {
        std::vector<CItemSprite*> found;
        for (int tag = 0; tag < items()->m_iTagCount; ++tag) {
            if (auto* item = dynamic_cast<CItemSprite*>(items()->getChildByTag(tag))) {
                found.push_back(item);
            }
        }
        return found;
    }

    /// The battle layer's children of class T, in drawing order.
    template <class T>
    [[nodiscard]] std::vector<T*> childrenOf(const engine::Node* parent) const {
        parent->sortAllChildren();
        std::vector<T*> found;
        for (engine::Node* child : parent->getChildren()) {
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        }
        return found;
    }

    /// The live bullets of a bullet layer, by tag order.
    [[nodiscard]] static std::vector<CBulletSprite*> liveBullets(const CBulletManager* layer) {
        std::vector<CBulletSprite*> found;
        for (int tag = 0; tag < layer->m_iTagCount; ++tag) {
            if (auto* bullet = dynamic_cast<CBulletSprite*>(layer->getChildByTag(tag))) {
                found.push_back(bullet);
            }
        }
        return found;
    }

    /// A bullet as it was when it first showed, with the time since the recording began.
    struct Shot {
        double time;
        engine::Vec2 at;
        int kind;
        int type;
    };
    /// Steps frame by frame for `seconds` and notes each bullet when it first shows. Seen
    /// bullets are held, so that a new one never reuses the address of one already noted.
    std::vector<Shot> recordShots(double seconds) {
        std::vector<Shot> shots;
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int frame = 1; frame <= frames; ++frame) {
            step();
            for (CBulletSprite* bullet : liveBullets(bullets())) {
                if (!m_seenBullets.insert(bullet).second) continue;
                m_heldBullets.emplace_back(bullet);
                shots.push_back({frame / 60.0, bullet->m_pSprite->getPosition(),
                                 bullet->m_iTrackKind, bullet->m_iBulletType});
            }
        }
        return shots;
    }

    /// An item as it was when it first showed, with the time since the recording began.
    struct Drop {
        double time;
        engine::Vec2 at;
        int kind;
    };
    /// As recordShots(), for the items of the item layer.
    std::vector<Drop> recordDrops(double seconds) {
        std::vector<Drop> drops;
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int frame = 1; frame <= frames; ++frame) {
            step();
            for (CItemSprite* item : liveItems()) {
                if (!m_seenItems.insert(item).second) continue;
                m_heldItems.emplace_back(item);
                drops.push_back({frame / 60.0, item->m_pSprite->getPosition(), item->m_iKind});
            }
        }
        return drops;
    }

private:
    CGameManager* m_battle = nullptr;
    std::set<const CBulletSprite*> m_seenBullets;
    std::vector<engine::RefPtr<CBulletSprite>> m_heldBullets;
    std::set<const CItemSprite*> m_seenItems;
    std::vector<engine::RefPtr<CItemSprite>> m_heldItems;
    bool m_launched = false;
};

}  // namespace game::test
