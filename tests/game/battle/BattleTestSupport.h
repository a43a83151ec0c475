#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/actors/CBulletManager.h"
#include "battle/actors/CBulletSprite.h"
#include "battle/actors/CEnemyManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "battle/actors/CRoleSprite.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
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

    /// Boots the game and puts a battle of `level` with `plane` on the stage; the battle has
    /// entered but run no frame of its own yet.
    void bootBattle(int level = 0, int plane = 1) {
        launch({kW, kH});
        GameData* data = GameData::shareGameData();
        data->m_iCurLevel = level;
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

    void step(int frames = 1) { platform().step(frames); }

    [[nodiscard]] CGameManager* battle() const { return m_battle; }
    [[nodiscard]] static CPlayerSprite* player() { return CGameManager::m_pPlayer; }
    [[nodiscard]] static CBulletManager* bullets() { return CGameManager::m_pBulletManager; }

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

private:
    CGameManager* m_battle = nullptr;
};

}  // namespace game::test
