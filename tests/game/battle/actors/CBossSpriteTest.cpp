#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/actors/CBossSprite.h"
#include "battle/actors/CItemSprite.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ProgressTimer.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

// A boss row for `level` that fires nothing unless `shots` (more members) says otherwise.
std::string bossRow(int level, int hp, const std::string& shots = "") {
    std::string row = R"({"type": )" + std::to_string(100 + level) + R"(, "hp": )" +
                      std::to_string(hp) +
                      R"(, "scorevalue": 1000, "shootspace": 50.0, "shootspace2": 50.0)";
    if (!shots.empty()) row += ", " + shots;
    return row + "}";
}

class CBossSpriteTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        CBossSprite::resetDropCounter();
    }

    /// A quiet battle of `level` on a level file of the given rows, with its boss brought in.
    CBossSprite* bootWithBoss(int level, const std::string& rows, int mode = 1) {
        launchGame();
        readLevelRows(rows);
        bootQuietBattle(level, mode);
        enemies()->createBoss(0);
        return boss();
    }

    /// A quiet battle of `level` on the pack's level file, with its boss brought in.
    CBossSprite* bootWithPackBoss(int level) {
        launchGame();
        readLevel(level);
        bootQuietBattle(level);
        enemies()->createBoss(0);
        return boss();
    }

    [[nodiscard]] static CBossSprite* boss() {
        return dynamic_cast<CBossSprite*>(enemies()->getChildByTag(CEnemyManager::kBossTag));
    }
};

TEST_F(CBossSpriteTest, HitPointsAreDoubledInBossMode) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        CBossSprite* made = bootWithBoss(0, bossRow(0, 3000), mode);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_iMaxHp, mode == 1 ? 3000 : 6000);
        EXPECT_EQ(made->m_iHp, made->m_iMaxHp);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CBossSpriteTest, TheBossEntersFromAboveWithItsHealthBarAndTakesItsRow) {
    CBossSprite* made = bootWithPackBoss(6);
    ASSERT_NE(made, nullptr);
    const EnemyType row = Config::sharedConfig()->getEnemyType().at(106);
    EXPECT_EQ(made->m_iType, 6);
    EXPECT_STREQ(made->m_szImage, "boss6-1.png");
    EXPECT_EQ(made->m_pSprite->getPictureName(), "boss6-1.png");
    EXPECT_EQ(made->m_pSprite->getParent(), made);
    EXPECT_GT(made->m_iWidth, 0);
    EXPECT_EQ(made->m_iHp, row.hp);
    EXPECT_EQ(made->m_iScoreValue, row.scorevalue);
    EXPECT_EQ(made->m_iBulletType, row.bullettype);
    EXPECT_EQ(made->m_iBulletCount, row.bulletnum);
    EXPECT_EQ(made->m_iBossShootType, row.shootType);
    EXPECT_EQ(made->m_iBossShootType2, row.shootType2);
    EXPECT_EQ(made->m_iBossBulletType2, row.bullettype2);
    EXPECT_EQ(made->m_iBossBulletCount2, row.bulletnum2);
    EXPECT_EQ(made->m_iShootSpace2, static_cast<int>(row.shootspace2));
    EXPECT_EQ(made->m_iBulletType3, row.bullettype3);
    EXPECT_EQ(made->m_iBulletCount3, row.bulletnum3);
    // The ordinary enemy's shot fields stay empty; the boss keeps its own.
    EXPECT_EQ(made->m_iShootType, 0);
    EXPECT_EQ(made->m_iBulletCount2, 0);

    EXPECT_EQ(made->m_pSprite->getPosition(),
              Vec2(kW / 2, kH + static_cast<float>(made->m_iHeight / 2)));
    ASSERT_NE(made->m_pHpBar, nullptr);
    EXPECT_EQ(made->m_pHpBar->getParent(), made->m_pSprite);
    EXPECT_EQ(made->m_pHpBar->getPosition(), Vec2(static_cast<float>(made->m_iWidth / 2), 0));
    EXPECT_EQ(made->m_pHpBar->getMidpoint(), Vec2(0, 0.5f));
    EXPECT_EQ(made->m_pHpBar->getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(made->m_pHpBar->getSprite()->getPictureName(), "bossblood.png");
    // The background is the body's first child, so the bar draws over it.
    ASSERT_EQ(made->m_pSprite->getChildrenCount(), 2u);
    auto* background = dynamic_cast<engine::Sprite*>(made->m_pSprite->getChildren().front());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getPictureName(), "bosshpbg.png");
    EXPECT_EQ(background->getPosition(), made->m_pHpBar->getPosition());

    platform().advance(3.0);
    EXPECT_EQ(made->m_pSprite->getPosition(), Vec2(kW / 2, kH * 7 / 8));
    // From 3 s on it loops a boss track for good; they all start at the top centre.
    step();
    EXPECT_EQ(made->m_pSprite->getNumberOfRunningActions(), 1u);
    platform().advance(60.0);
    EXPECT_EQ(made->m_pSprite->getNumberOfRunningActions(), 1u);
    EXPECT_GE(made->m_pSprite->getPositionX(), static_cast<float>(made->m_iWidth / 2) - 1);
    EXPECT_LE(made->m_pSprite->getPositionX(), kW - static_cast<float>(made->m_iWidth / 2) + 1);
}

TEST_F(CBossSpriteTest, TheSecondShotFiresEveryWholeSecondOfItsIntervalFromBothSides) {
    CBossSprite* made =
        bootWithBoss(0, bossRow(0, 3000, R"("shootspace2": 2.7, "shootType2": 11, "bullettype2": 34,
                                "bulletnum2": 1)"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_iShootSpace2, 2);
    const std::vector<Shot> shots = recordShots(6.5);
    ASSERT_EQ(shots.size(), 6u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shots[i].time, 2.0 * static_cast<double>(i / 2 + 1), 1e-9);
        EXPECT_EQ(shots[i].kind, 11);
        EXPECT_EQ(shots[i].type, 34);
    }
    // Two volleys a quarter of the body's width either side of its centre, which stays on
    // x = W / 2 during the entry.
    const float quarter = static_cast<float>(made->m_iWidth / 4);
    EXPECT_FLOAT_EQ(shots[0].at.x, kW / 2 - quarter);
    EXPECT_FLOAT_EQ(shots[1].at.x, kW / 2 + quarter);
    EXPECT_FLOAT_EQ(shots[0].at.y, shots[1].at.y);
    EXPECT_FLOAT_EQ(shots[5].at.x - shots[4].at.x, 2 * quarter);
}

TEST_F(CBossSpriteTest, TheThirdShotUsesKind21ForFewBulletsAnd24ForMore) {
    CBossSprite* made = bootWithBoss(0, bossRow(0, 3000, R"("bullettype3": 37, "bulletnum3": 2)"));
    ASSERT_NE(made, nullptr);
    made->unscheduleAllCallbacks();
    for (const auto& [count, kind] :
         {std::pair{2, 21}, std::pair{1, 21}, std::pair{3, 24}, std::pair{5, 24}}) {
        SCOPED_TRACE(count);
        if (count != 2) made->m_iBulletCount3 = count;
        step(120);
        ASSERT_TRUE(liveBullets(bullets()).empty());
        made->shoot3(0);
        const std::vector<CBulletSprite*> fired = liveBullets(bullets());
        ASSERT_EQ(fired.size(), static_cast<std::size_t>(count));
        for (CBulletSprite* bullet : fired) {
            EXPECT_EQ(bullet->m_iTrackKind, kind);
            EXPECT_EQ(bullet->m_iBulletType, 37);
        }
    }
}

TEST_F(CBossSpriteTest, BurstsOfTheThirdShotComeOnceBeforeLevel5AndEvery8SecondsFrom5) {
    for (int level : {3, 5}) {
        SCOPED_TRACE(level);
        bootWithBoss(level, bossRow(level, 100000, R"("bullettype3": 37, "bulletnum3": 1)"));
        const std::vector<Shot> shots = recordShots(30.0);
        std::vector<double> times;
        for (const Shot& shot : shots) times.push_back(shot.time);

        // The first burst: six shots 0.2 s apart from 1 s on.
        ASSERT_GE(times.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(times[i], 1.0 + 0.2 * i, 1e-6);
        if (level == 3) {
            EXPECT_EQ(times.size(), 6u);
        } else {
            // Again 3 s after every 8 s of frames: at about 11, 19 and 27 s.
            ASSERT_EQ(times.size(), 24u);
            for (std::size_t burst = 1; burst < 4; ++burst) {
                SCOPED_TRACE(burst);
                const double start = times[6 * burst];
                EXPECT_NEAR(start, 3.0 + 8.0 * static_cast<double>(burst), 0.1);
                for (std::size_t i = 1; i < 6; ++i) {
                    EXPECT_NEAR(times[6 * burst + i] - start, 0.2 * i, 1e-6);
                }
            }
        }
        engine::Director::getInstance().reset();
    }
}

TEST_F(CBossSpriteTest, TheHealthBarShowsTheShareOfHitPointsLeft) {
    CBossSprite* made = bootWithBoss(0, bossRow(0, 3000));
    ASSERT_NE(made, nullptr);
    step();
    EXPECT_FLOAT_EQ(made->m_pHpBar->getPercentage(), 100);
    made->m_iHp = 1500;
    step();
    EXPECT_FLOAT_EQ(made->m_pHpBar->getPercentage(), 50);
    made->hurt(500);
    step();
    EXPECT_NEAR(made->m_pHpBar->getPercentage(), 100.0 / 3, 1e-4);
}

TEST_F(CBossSpriteTest, DropsCycleThroughTheKindsAcrossBossesOfTheProcess) {
    CBossSprite* made = bootWithBoss(0, bossRow(0, 1000000));
    ASSERT_NE(made, nullptr);
    const std::vector<Drop> drops = recordDrops(60.0);
    ASSERT_EQ(drops.size(), 6u);
    const std::vector<int> kinds = {1, 2, 3, 4, 5, 0};
    for (std::size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drops[i].kind, kinds[i]);
        EXPECT_NEAR(drops[i].time, 10.0 * static_cast<double>(i + 1), 1e-9);
    }
    EXPECT_EQ(CBossSprite::getDropCounter(), 0);

    // A later boss of the same process goes on where the last one stopped.
    engine::Director::getInstance().reset();
    bootWithBoss(0, bossRow(0, 1000000));
    const std::vector<Drop> later = recordDrops(20.0);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].kind, 1);
    EXPECT_EQ(later[1].kind, 2);
}

TEST_F(CBossSpriteTest, DestructionShowersTwentyCoinsScoresAndStartsTheVictoryFlight) {
    CBossSprite* made = bootWithBoss(0, bossRow(0, 3000));
    ASSERT_NE(made, nullptr);
    step(30);
    made->hurt(3000);
    EXPECT_FALSE(made->m_pSprite->isVisible());
    platform().advance(1.3);
    EXPECT_TRUE(liveItems().empty());
    const std::vector<Drop> coins = recordDrops(0.1);

    ASSERT_EQ(coins.size(), 20u);
    for (const Drop& coin : coins) EXPECT_EQ(coin.kind, 6);
    // Four columns of five from (W/2 - 120, H/2), 60 apart; the coins have fallen for at most
    // one frame when first seen.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(::testing::Message() << i << ", " << j);
            const Drop& coin = coins[static_cast<std::size_t>(5 * i + j)];
            EXPECT_FLOAT_EQ(coin.at.x, kW / 2 - 120 + 60.0f * static_cast<float>(i));
            EXPECT_NEAR(coin.at.y, kH / 2 + 60.0f * static_cast<float>(j), 10);
        }
    }
    EXPECT_TRUE(made->m_bRemoved);
    EXPECT_EQ(made->m_pExplosion, nullptr);
    // The destroyed boss stays, hidden, on the enemy layer.
    EXPECT_EQ(boss(), made);
    EXPECT_EQ(player()->m_iScore, 1000);

    // The victory flight: fire stopped, H / 300 s up, then the won state and the result.
    EXPECT_FALSE(player()->isScheduled(&CPlayerSprite::shoot));
    platform().advance(kH / 300 + 0.1);
    EXPECT_TRUE(player()->m_bWin);
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
    EXPECT_EQ(made->getChildrenCount(), 1u);  // the body alone
}

TEST_F(CBossSpriteTest, TheBossDiesInBurstsOverItsWholeBodyThatAllEnd) {
    CBossSprite* made = bootWithPackBoss(6);
    ASSERT_NE(made, nullptr);
    platform().advance(3.0);
    const engine::Rect body = made->m_pSprite->getBoundingBox();
    made->hurt(made->m_iHp);

    // The burst that ends the boss covers its body.
    ASSERT_NE(made->m_pExplosion, nullptr);
    const engine::Rect last = made->m_pExplosion->getBoundingBox();
    EXPECT_LE(last.getMinX(), body.getMinX());
    EXPECT_GE(last.getMaxX(), body.getMaxX());
    EXPECT_LE(last.getMinY(), body.getMinY());
    EXPECT_GE(last.getMaxY(), body.getMaxY());
    // Others go off one after another within the body.
    auto burstsShown = [&] {
        std::vector<engine::Sprite*> shown;
        for (engine::Sprite* sprite : childrenOf<engine::Sprite>(made)) {
            if (sprite != made->m_pSprite && sprite != made->m_pExplosion && sprite->isVisible()) {
                EXPECT_TRUE(body.containsPoint(sprite->getPosition()));
                shown.push_back(sprite);
            }
        }
        return shown.size();
    };
    EXPECT_EQ(burstsShown(), 0u);
    platform().advance(0.5);
    const std::size_t early = burstsShown();
    platform().advance(0.5);
    EXPECT_GT(burstsShown(), early);
    EXPECT_GE(early, 2u);
    // They time nothing: the coins come when the burst that ends the boss does.
    platform().advance(0.4);
    EXPECT_EQ(made->m_pExplosion, nullptr);
    EXPECT_EQ(liveItems().size(), 20u);
    platform().advance(1.0);
    EXPECT_EQ(made->getChildrenCount(), 1u);  // the body alone
}

TEST_F(CBossSpriteTest, TheBossRamsLikeAnEnemy) {
    CBossSprite* made = bootWithBoss(0, bossRow(0, 3000));
    ASSERT_NE(made, nullptr);
    step(10);
    const int playerHp = player()->m_iHp;
    for (int frame = 0; frame < 2; ++frame) {
        player()->m_pSprite->setPosition(made->m_pSprite->getPosition());
        step();
    }
    EXPECT_EQ(made->m_iHp, 2900);
    EXPECT_EQ(player()->m_iHp, playerHp - 100);
}

TEST_F(CBossSpriteTest, ABossWithoutAPictureIsShotDownAndTheLevelWon) {
    // No boss picture exists for level 20. Straight shots fly up 50 units off the boss's
    // centre line, where the body of any boss of the pack would be.
    CBossSprite* made = bootWithBoss(20, bossRow(20, 400));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_pSprite->getPictureName(), "boss20-1.png");
    EXPECT_EQ(made->m_pSprite->getSpriteFrame(), nullptr);
    platform().advance(3.0);
    made->m_pSprite->stopAllActions();
    const Vec2 at = made->m_pSprite->getPosition();
    for (int volley = 0; volley < 100 && made->m_pSprite->isVisible(); ++volley) {
        bullets()->createBullet(5, 1, 1, at.x + 50, at.y - 300);
        platform().advance(0.2);
    }
    EXPECT_FALSE(made->m_pSprite->isVisible()) << "the boss was never destroyed";
    platform().advance(6.0);
    EXPECT_TRUE(player()->m_bWin);
    EXPECT_EQ(childrenOf<CGameOver>(battle()).size(), 1u);
}

TEST_F(CBossSpriteTest, WithoutItsRowTheBossIsZeroedAndDiesFromTheFirstHit) {
    launchGame();
    Config::sharedConfig()->readJson("level_99.json");
    bootQuietBattle(0);
    enemies()->createBoss(0);
    CBossSprite* made = boss();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_iHp, 0);
    EXPECT_EQ(made->m_iMaxHp, 0);
    EXPECT_EQ(made->m_iShootSpace2, 0);
    step(90);
    EXPECT_FLOAT_EQ(made->m_pHpBar->getPercentage(), 0);
    // Every shot runs without bullets; the third one on kind 21.
    EXPECT_TRUE(liveBullets(bullets()).empty());
    made->hurt(1);
    EXPECT_FALSE(made->m_pSprite->isVisible());
    platform().advance(1.4);
    EXPECT_TRUE(made->m_bRemoved);
    EXPECT_EQ(liveItems().size(), 20u);
}

}  // namespace
}  // namespace game::test
