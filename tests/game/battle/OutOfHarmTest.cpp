#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/actors/CBossSprite.h"
#include "battle/actors/CEnemySprite.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/KeyValueStore.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

// Enemy fire of boss bullet type 31 (50 damage) on the straight downward track.
constexpr int kDownTrack = 11;
constexpr int kBossBullet = 31;

// The threats a plane meets, each put onto the plane's body before every frame.
enum class Threat { EnemyFire, RammingEnemy };

const char* nameOf(Threat threat) { return threat == Threat::EnemyFire ? "enemy fire" : "a ram"; }

class OutOfHarmTest : public BattleTest {
protected:
    /// A quiet battle of level 0 on the pack's level file, with the plane at its start, not
    /// firing, and a big enemy standing by far off screen.
    void bootLevel() {
        launchGame();
        readLevel(0);
        bootQuietBattle(0);
        player()->m_pSprite->setPosition(kW / 2, kH / 5);
        enemies()->addEnemy(4);
        ASSERT_EQ(enemies()->getEnemies().size(), 1u);
        m_enemy = enemies()->getEnemies().front();
        m_enemy->m_pSprite->stopAllActions();
        m_enemy->unscheduleAllCallbacks();
        m_enemy->scheduleUpdate();
        m_enemy->m_pSprite->setPosition(-3000, 3000);
    }

    /// Puts the threat on the plane's body for the coming frame.
    void aim(Threat threat) {
        const Vec2 at = player()->m_pSprite->getPosition();
        if (threat == Threat::EnemyFire) {
            bullets()->createBullet(kDownTrack, kBossBullet, 1, at.x, at.y);
        } else {
            m_enemy->m_pSprite->setPosition(at);
        }
    }

    /// Frames run until the plane's body is hidden or `seconds` pass, with the threat aimed at
    /// it before each; true when the plane went down.
    bool threaten(Threat threat, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            aim(threat);
            step();
            if (!player()->m_pSprite->isVisible()) return true;
            if (engine::Director::getInstance().isPaused()) return false;
        }
        return false;
    }

    [[nodiscard]] static CBossSprite* boss() {
        return dynamic_cast<CBossSprite*>(enemies()->getChildByTag(CEnemyManager::kBossTag));
    }

    engine::RefPtr<CEnemySprite> m_enemy;
};

TEST_F(OutOfHarmTest, OnceTheBossIsDestroyedNothingHurtsThePlaneAndTheLevelIsWon) {
    struct Case {
        Threat threat;
        // The boss goes down from the plane's fire, or in the ram that also hits the plane.
        bool bossRammed;
    };
    for (const Case c : {Case{Threat::EnemyFire, false}, Case{Threat::RammingEnemy, false},
                         Case{Threat::RammingEnemy, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << nameOf(c.threat) << (c.bossRammed ? ", boss rammed" : ""));
        bootLevel();
        GameData::shareGameData()->setMapMaxLevel(0);
        enemies()->createBoss(0);
        CBossSprite* made = boss();
        ASSERT_NE(made, nullptr);
        made->unschedule(&CBossSprite::shoot);
        made->unschedule(&CBossSprite::shoot2);
        // One more hit of anything would destroy the plane.
        player()->m_iHp = 1;
        if (c.bossRammed) {
            made->m_iHp = CEnemySprite::kRamDamage;
            player()->m_iHp = CEnemySprite::kRamDamage;
            made->m_pSprite->stopAllActions();
            made->m_pSprite->setPosition(player()->m_pSprite->getPosition());
            step();
        } else {
            made->hurt(made->m_iHp);
        }
        ASSERT_FALSE(made->m_pSprite->isVisible());

        // Through the boss's explosion (1.36 s) and the victory flight (3.2 s) to the panel.
        EXPECT_FALSE(threaten(c.threat, 6.0));
        EXPECT_TRUE(player()->m_pSprite->isVisible());
        EXPECT_EQ(player()->m_iLives, 3);
        EXPECT_TRUE(player()->m_bWin);
        const std::vector<CGameOver*> results = childrenOf<CGameOver>(battle());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("maplevel", -1), 1);
        engine::Director::getInstance().reset();
    }
}

TEST_F(OutOfHarmTest, ThePlaneCanStillBeHurtWhileTheBossLives) {
    for (Threat threat : {Threat::EnemyFire, Threat::RammingEnemy}) {
        SCOPED_TRACE(nameOf(threat));
        bootLevel();
        enemies()->createBoss(0);
        player()->m_iHp = 1;
        EXPECT_TRUE(threaten(threat, 1.0));
        engine::Director::getInstance().reset();
    }
}

TEST_F(OutOfHarmTest, AnExplodingPlaneIsOutOfPlay) {
    struct Case {
        const char* name;
        // Puts something on the exploding plane's body before each frame.
        std::function<void()> put;
        // Checks that nothing came of it.
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"an enemy on the body takes no ram damage", [this] { aim(Threat::RammingEnemy); },
         [this] { EXPECT_EQ(m_enemy->m_iHp, m_enemy->m_iMaxHp); }},
        {"a coin on the body is not picked up",
         [] {
             const Vec2 at = player()->m_pSprite->getPosition();
             if (liveItems().empty()) items()->createItem(CItemSprite::kGoldCoin, at.x, at.y);
             liveItems().front()->m_pSprite->setPosition(at);
         },
         [] {
             EXPECT_EQ(GameData::shareGameData()->m_iMoney, 0);
             EXPECT_EQ(player()->m_iScore, 0);
         }},
        {"rapid fire on the body is not picked up and fires nothing",
         [] {
             const Vec2 at = player()->m_pSprite->getPosition();
             if (liveItems().empty()) items()->createItem(CItemSprite::kRapidFire, at.x, at.y);
             liveItems().front()->m_pSprite->setPosition(at);
         },
         [] {
             EXPECT_FALSE(player()->isScheduled(&CPlayerSprite::shoot));
             EXPECT_TRUE(liveBullets(bullets()).empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bootLevel();
        GameData::shareGameData()->setMoney(0);
        player()->hurt(player()->m_iHp);
        ASSERT_FALSE(player()->m_pSprite->isVisible());
        // The explosion runs 1.36 s; the result panel follows it.
        for (int frame = 0; frame < 90; ++frame) {
            c.put();
            step();
        }
        ASSERT_TRUE(player()->m_bRemoved);
        c.check();
        engine::Director::getInstance().reset();
    }
}

}  // namespace
}  // namespace game::test
