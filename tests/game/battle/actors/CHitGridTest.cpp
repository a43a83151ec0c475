#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "battle/actors/CHitGrid.h"
#include "engine/core/Random.h"
#include "engine/core/RefPtr.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

// The exact test of a player bullet against one target, as the bullet runs it on a candidate.
bool hits(const CRoleSprite& target, const engine::Rect& box) {
    const engine::Sprite* body = target.m_pSprite;
    if (body == nullptr || !body->isVisible()) return false;
    CHitGrid::Box reach{};
    if (CHitGrid::reachBox(*body, reach) &&
        (reach.maxX < box.getMinX() || reach.minX > box.getMaxX() || reach.maxY < box.getMinY() ||
         reach.minY > box.getMaxY())) {
        return false;
    }
    return body->getBoundingBox().intersectsRect(box);
}

class CHitGridTest : public BattleTest {
protected:
    void TearDown() override {
        CHitGrid::setEveryTargetACandidate(false);
        BattleTest::TearDown();
    }

    // One frame of a real battle: the plane sweeps under the enemies with its guns firing, and
    // every third frame an extra volley of a random kind leaves the bottom.
    void sweepAndFire(int frame, std::mt19937& random) {
        const float x = 320 + 280 * std::sin(static_cast<float>(frame) / 40.0f);
        player()->m_pSprite->setPosition(x, 150);
        if (frame % 3 == 0) {
            bullets()->createBullet(
                1 + static_cast<int>(random() % 5), 1 + static_cast<int>(random() % 12),
                1 + static_cast<int>(random() % 7), static_cast<float>(random() % 640), 0);
        }
        step();
    }
};

// Random targets of every shape the battle makes (turned, scaled, flipped, anchored off
// centre, off the window, hidden, anchor ignored, a position that is not a number) and random
// bullet boxes: every target the exact test hits is a candidate, and candidates come in the
// order of the list, so the bullets find the same hits in the same order as without the grid.
TEST_F(CHitGridTest, CandidatesHoldEveryHitInTheOrderOfTheTargets) {
    launch({kW, kH});
    std::mt19937 random(18);
    auto uniform = [&](float from, float to) {
        return std::uniform_real_distribution<float>(from, to)(random);
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int count = round % 25 == 24 ? 70 : 1 + static_cast<int>(random() % 16);
        std::vector<engine::RefPtr<CRoleSprite>> targets;
        for (int i = 0; i < count; ++i) {
            TargetRole* role =
                TargetRole::create({uniform(-200, kW + 200), uniform(-200, kH + 300)},
                                   {uniform(0, 200), uniform(0, 200)}, 100);
            engine::Sprite* body = role->m_pSprite;
            body->setRotation(uniform(0, 360));
            body->setScaleX(uniform(-2, 3));
            body->setScaleY(uniform(-2, 3));
            body->setAnchorPoint({uniform(-0.5f, 1.5f), uniform(-0.5f, 1.5f)});
            switch (random() % 12) {
                case 0:
                    body->setVisible(false);
                    break;
                case 1:
                    body->setIgnoreAnchorPointForPosition(true);
                    break;
                case 2:
                    body->setPosition(std::numeric_limits<float>::quiet_NaN(), 100);
                    break;
                default:
                    break;
            }
            targets.emplace_back(role);
        }
        CHitGrid grid;
        grid.build(targets, {kW, kH});
        for (int shot = 0; shot < 60; ++shot) {
            engine::Rect box(uniform(-300, kW + 300), uniform(-300, kH + 300), uniform(0, 60),
                             uniform(0, 90));
            if (shot == 59) box.origin.x = std::numeric_limits<float>::quiet_NaN();
            std::vector<std::size_t> candidates;
            grid.forEachCandidate(box, [&](std::size_t i) { candidates.push_back(i); });
            for (std::size_t i = 1; i < candidates.size(); ++i)
                ASSERT_LT(candidates[i - 1], candidates[i]);
            for (std::size_t i = 0; i < targets.size(); ++i) {
                if (!hits(*targets[i], box)) continue;
                ASSERT_NE(std::find(candidates.begin(), candidates.end(), i), candidates.end())
                    << "target " << i << " is hit but not a candidate";
            }
        }
    }
}

// What a battle holds after a frame: every enemy's and the boss's hit points and whether they
// show, the live bullets, the items with their kinds, the balances and the player's state.
std::vector<long long> fingerprint() {
    std::vector<long long> state;
    const CEnemyManager* enemies = CGameManager::m_pEnemyManager;
    for (int tag = 0; tag <= std::max(enemies->m_iTagCount, 100); ++tag) {
        if (auto* role = dynamic_cast<CRoleSprite*>(enemies->getChildByTag(tag))) {
            state.insert(state.end(), {tag, role->m_iHp, role->m_pSprite->isVisible() ? 1 : 0});
        }
    }
    state.push_back(static_cast<long long>(CGameManager::m_pBulletManager->getChildrenCount()));
    const CItemManager* items = CGameManager::m_pItemManager;
    for (int tag = 0; tag < items->m_iTagCount; ++tag) {
        if (auto* item = dynamic_cast<CItemSprite*>(items->getChildByTag(tag)))
            state.push_back(item->m_iKind);
    }
    GameData* data = GameData::shareGameData();
    state.insert(state.end(), {data->m_iMoney, data->m_iCoin, CGameManager::m_pPlayer->m_iHp,
                               CGameManager::m_pPlayer->m_iLives});
    return state;
}

// Real battles of several levels, the plane sweeping under the enemies with its guns firing and
// extra volleys from the bottom: played with the grid and again testing every target, frame
// for frame the same (hits, deaths, drops with their random draws, pick-ups, balances).
TEST_F(CHitGridTest, RandomBattlesPlayTheSameWithAndWithoutTheGrid) {
    for (int level : {0, 7, 14}) {
        std::vector<std::vector<long long>> runs[2];
        TempDir writable[2];
        std::size_t mostItems = 0;
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE("level " + std::to_string(level) +
                         (way == 0 ? ", grid" : ", every target"));
            CHitGrid::setEveryTargetACandidate(way == 1);
            engine::Director::getInstance().reset();
            restartProcess();
            // A store of its own, so that the first run's earnings are not the second's start.
            engine::FileUtils::getInstance().setWritablePath(writable[way].path());
            launchGame();
            readLevel(level);
            bootBattle(level, 6);
            // The game draws from its own generator, not rand(): both runs start it alike.
            engine::random::seed(1000u + static_cast<unsigned>(level));
            std::mt19937 random(static_cast<unsigned>(level));
            for (int frame = 0; frame < 900; ++frame) {
                sweepAndFire(frame, random);
                runs[way].push_back(fingerprint());
                mostItems = std::max(mostItems, liveItems().size());
            }
        }
        restartProcess();
        // The battle did go on: enemies were hit, died and dropped.
        int changes = 0;
        for (std::size_t frame = 1; frame < runs[0].size(); ++frame)
            changes += runs[0][frame] != runs[0][frame - 1];
        EXPECT_GT(changes, 300) << "level " << level;
        EXPECT_GT(mostItems, 0u) << "nothing dropped, level " << level;
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (std::size_t frame = 0; frame < runs[0].size(); ++frame) {
            ASSERT_EQ(runs[0][frame], runs[1][frame]) << "level " << level << ", frame " << frame;
        }
    }
}

// Real battles of several levels, the plane sweeping under the enemies with its guns firing and
// extra volleys from the bottom: after every frame, each live player bullet's box has every
// target the exact test hits among the candidates of the grid the bullets used in that frame.
TEST_F(CHitGridTest, InRealBattlesEveryHitOfEveryBulletIsACandidate) {
    for (int level : {0, 7, 14}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        engine::Director::getInstance().reset();
        restartProcess();
        launchGame();
        readLevel(level);
        bootBattle(level, 6);
        std::mt19937 random(static_cast<unsigned>(level));
        int hitsSeen = 0;
        for (int frame = 0; frame < 900; ++frame) {
            sweepAndFire(frame, random);
            const std::vector<engine::RefPtr<CRoleSprite>>& targets =
                bullets()->getEnemyTargets(enemies());
            const CHitGrid& grid = bullets()->getEnemyGrid();
            for (CBulletSprite* bullet : liveBullets(bullets())) {
                if (bullet->m_iTrackKind > 10)
                    continue;  // hidden ones too: they may have hit this frame
                const engine::Rect box = bullet->m_pSprite->getBoundingBox();
                std::vector<std::size_t> candidates;
                grid.forEachCandidate(box, [&](std::size_t i) { candidates.push_back(i); });
                for (std::size_t i = 0; i < targets.size(); ++i) {
                    if (!hits(*targets[i], box)) continue;
                    ++hitsSeen;
                    ASSERT_NE(std::find(candidates.begin(), candidates.end(), i), candidates.end())
                        << "frame " << frame << ", target " << i;
                }
            }
        }
        // The bullets did reach the enemies.
        EXPECT_GT(hitsSeen, 20);
    }
}

}  // namespace
}  // namespace game::test
