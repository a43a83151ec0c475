/*
 * Plays battles on a simulated clock and checks how enemies are admitted, placed, armed, destroyed
 * and released, and when the waves and the boss arrive. Most tests boot a battle with its waves
 * stopped, ask the manager for enemies by hand, move time with step() or platform().advance(), and
 * then read the manager's list, its layer children and its counters. Where level figures matter,
 * they are read after the game is launched and before the battle boots. The wave and boss tests
 * boot a running battle instead and stop one frame short of an event, so that the next step pins
 * its exact frame. The tests share the global director, configuration and random generator, so
 * some reset or reseed them between battles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "battle/actors/CBossSprite.h"
#include "battle/actors/CEnemySprite.h"
#include "battle/actors/CItemSprite.h"
#include "battle/actors/CMoveTrackArray.h"
#include "engine/core/Random.h"
#include "engine/core/RefPtr.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

// Sturdy enemies: kind 1 and kind 4 with two distinct bullet sets, kind 5 without a second.
const std::string kSturdyRows =
    R"({"type": 1, "hp": 1000, "scorevalue": 10, "movetype": 5, "bullettype": 14, "bulletnum": 2,
        "shootType": 11, "shootspace": 1.0, "bullettype2": 19, "bulletnum2": 3, "shootType2": 14},
       {"type": 4, "hp": 1000, "scorevalue": 60, "bullettype": 14, "bulletnum": 2,
        "shootType": 11, "shootspace": 1.0, "bullettype2": 19, "bulletnum2": 3, "shootType2": 14},
       {"type": 5, "hp": 1000, "scorevalue": 80, "bullettype": 18, "bulletnum": 1,
        "shootType": 11, "shootspace": 1.0, "bullettype2": 14, "bulletnum2": 0, "shootType2": 12})";

class CEnemyManagerTest : public BattleTest {
protected:
    /// A battle whose waves are stopped and whose player neither fires nor touches anything.
    void bootQuiet(int level = 0, int mode = 1) { bootQuietBattle(level, mode); }

    /// Asks for an enemy; the one it spawned, or null when it was refused.
    static CEnemySprite* spawn(int kind) {
        // A refusal shows only in the list, which then keeps its size. An accepted enemy is
        // appended, so it is the last entry. The pointer returned holds no reference: a test that
        // reads the enemy after the layer has dropped it must take a RefPtr first.
        const std::size_t before = enemies()->getEnemies().size();
        enemies()->addEnemy(kind);
        if (enemies()->getEnemies().size() == before) return nullptr;
        return enemies()->getEnemies().back().get();
    }

    /// The enemy layer's children that are sprites of `picture`.
    [[nodiscard]] std::vector<engine::Sprite*> spritesOf(const std::string& picture) const {
        std::vector<engine::Sprite*> found;
        for (engine::Sprite* sprite : childrenOf<engine::Sprite>(enemies())) {
            if (sprite->getPictureName() == picture) found.push_back(sprite);
        }
        return found;
    }
};

TEST_F(CEnemyManagerTest, TheCapRisesWithTheLevelAndRefusalsAreNotCounted) {
    // Pairs of level and cap, with each rise pinned from both sides: level 2 still allows 5 and
    // level 3 allows 6, level 9 allows 8 and level 10 allows 9.
    const std::vector<std::pair<int, int>> caps = {{0, 5},  {2, 5},  {3, 6},   {4, 6},
                                                   {5, 7},  {6, 7},  {7, 8},   {9, 8},
                                                   {10, 9}, {11, 9}, {12, 10}, {14, 10}};
    for (const auto& [level, cap] : caps) {
        SCOPED_TRACE(level);
        EXPECT_EQ(CEnemyManager::getEnemyCap(level), cap);
    }
    for (const auto& [level, cap] : {std::pair{0, 5}, std::pair{12, 10}}) {
        SCOPED_TRACE(level);
        bootQuiet(level);
        // Fifteen requests exceed even the largest cap. At level 0 five are accepted and ten
        // refused, at level 12 ten and five. No frame runs in between, so no enemy leaves and
        // makes room.
        for (int i = 0; i < 15; ++i) enemies()->addEnemy(4);
        EXPECT_EQ(enemies()->getEnemies().size(), static_cast<std::size_t>(cap));
        EXPECT_EQ(enemies()->m_fSpawnCount, static_cast<float>(cap));
        // Tags are handed out from 0 upwards, so with nobody gone the tag count equals the cap and
        // the loop below finds every tag from 0 to cap - 1 in use.
        EXPECT_EQ(enemies()->m_iTagCount, cap);
        // Every enemy lies in the layer and its body in the batch node, under one tag.
        for (int tag = 0; tag < cap; ++tag) {
            auto* enemy = dynamic_cast<CEnemySprite*>(enemies()->getChildByTag(tag));
            ASSERT_NE(enemy, nullptr);
            EXPECT_EQ(enemy->getLocalZOrder(), 1);
            EXPECT_EQ(enemies()->m_pBatch->getChildByTag(tag), enemy->m_pSprite);
            EXPECT_EQ(enemy->m_pSprite->getLocalZOrder(), 1);
        }
        // The first battle must be gone before the next level boots, or its enemies and counters
        // could leak into the second pass.
        engine::Director::getInstance().reset();
    }
}

TEST_F(CEnemyManagerTest, FormationsReplaceTheKindOfAcceptedSpawnsOnly) {
    bootQuiet(12);
    // Nine stay, so that every accepted spawn fills the cap of 10 and the next request is
    // refused before the newcomer leaves again.
    for (int i = 0; i < 9; ++i) ASSERT_NE(spawn(4), nullptr);
    // Here n is the number of accepted spawns including the one made in this pass. The nine
    // residents are 1 to 9, so the first newcomer is number 10.
    for (int n = 10; n <= 85; ++n) {
        SCOPED_TRACE(n);
        CEnemySprite* enemy = spawn(4);
        ASSERT_NE(enemy, nullptr);
        // The kind asked for is 4 throughout, so any other kind comes from a formation. The 19th
        // accepted spawn is still kind 4, the 20th to 25th become kind 1, and the 26th is kind 4
        // again.
        int expected = 4;
        if (n >= 20 && n <= 25) expected = 1;
        if (n >= 50 && n <= 55) expected = 2;
        if (n >= 75 && n <= 80) expected = 3;
        EXPECT_EQ(enemy->m_iType, expected);
        // This refused request must leave the spawn count alone. If it were counted, the count
        // would run ahead of n and the formations would start too early.
        EXPECT_EQ(spawn(4), nullptr);
        EXPECT_EQ(enemies()->m_fSpawnCount, static_cast<float>(n));
        // Marks the newcomer for removal, and the step then lets the layer take it away. That
        // brings the list back to nine and leaves one place for the next pass.
        enemy->setDelFunc(nullptr);
        step();
    }
}

TEST_F(CEnemyManagerTest, EnemiesTakeTheirFiguresAndPictureFromTheLevel) {
    launchGame();
    readLevel(3);
    bootQuiet(3);
    // The table is copied, and each spawned enemy is compared with the row of its own kind.
    const std::map<int, EnemyType> table = Config::sharedConfig()->getEnemyType();
    for (int kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        // The five spawns fit under the cap of 6 at level 3, and they stay far below the 20th
        // spawn, where formations begin, so each enemy has the kind asked for.
        CEnemySprite* enemy = spawn(kind);
        ASSERT_NE(enemy, nullptr);
        const EnemyType& row = table.at(kind);
        // Picture names count levels from 1: level 3 and kind 2 give enemy4-2.png.
        EXPECT_STREQ(enemy->m_szImage, ("enemy4-" + std::to_string(kind) + ".png").c_str());
        EXPECT_EQ(enemy->m_pSprite->getPictureName(), enemy->m_szImage);
        // A width above zero shows that the picture was really found. An enemy without one has
        // width 0, as the test with level 20 checks.
        EXPECT_GT(enemy->m_iWidth, 0);
        EXPECT_EQ(enemy->m_iHp, row.hp);
        EXPECT_EQ(enemy->m_iMaxHp, row.hp);
        EXPECT_EQ(enemy->m_iScoreValue, row.scorevalue);
        EXPECT_FLOAT_EQ(enemy->m_fShootInterval, row.shootspace);
        EXPECT_EQ(enemy->m_iBulletType, row.bullettype);
        EXPECT_EQ(enemy->m_iBulletCount, row.bulletnum);
        EXPECT_EQ(enemy->m_iShootType, row.shootType);
        EXPECT_EQ(enemy->m_iShootType2, row.shootType2);
        EXPECT_EQ(enemy->m_iBulletType2, row.bullettype2);
        EXPECT_EQ(enemy->m_iBulletCount2, row.bulletnum2);
        EXPECT_EQ(enemy->m_iLives, 0);
        EXPECT_EQ(enemy->m_iDirection, 1);
        EXPECT_EQ(enemy->m_iFlyFrames, 1);
        EXPECT_TRUE(enemy->isScheduled(&CEnemySprite::shoot));
        EXPECT_TRUE(enemy->isScheduled(&CRoleSprite::changeFlyAnimation));
        EXPECT_TRUE(enemy->isScheduled(&CEnemySprite::setRun));
    }
}

TEST_F(CEnemyManagerTest, SpawnPointsAndTracksFollowThePlacement) {
    bootQuiet(12);
    engine::random::seed(7);
    // Forty rounds of five make 200 accepted spawns, enough to pass through all three formations
    // and to try the random placements many times. The fixed seed makes a failure repeatable.
    for (int round = 0; round < 40; ++round) {
        for (int asked = 1; asked <= 5; ++asked) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " kind " << asked);
            CEnemySprite* enemy = spawn(asked);
            ASSERT_NE(enemy, nullptr);
            // Formations may have replaced the kind asked for.
            const int kind = enemy->m_iType;
            // Read before any frame has run, so this is still the spawn point and not a place
            // along the way in.
            const Vec2 at = enemy->m_pSprite->getPosition();
            const float w = enemy->m_pSprite->getContentSize().width;
            const float h = enemy->m_pSprite->getContentSize().height;
            EXPECT_EQ(enemy->m_lastPos, at);
            // The branches follow the kind the enemy really has. Kinds 1 to 3 have a fixed side,
            // while kinds 4 and 5 vary, so for them the move type tells which edge to expect.
            if (kind == 1) {
                EXPECT_EQ(enemy->m_iMoveType, 2);
                EXPECT_FLOAT_EQ(at.x, -w / 2);
            } else if (kind == 2) {
                EXPECT_EQ(enemy->m_iMoveType, 3);
                EXPECT_FLOAT_EQ(at.x, kW + w / 2);
            } else if (kind == 3) {
                // Kind 3 always enters at the same point on the left.
                EXPECT_EQ(enemy->m_iMoveType, 2);
                EXPECT_EQ(at, Vec2(-w / 2, kH / 2 + 100));
            } else if (enemy->m_iMoveType == 1) {
                EXPECT_FLOAT_EQ(at.y, kH + h / 2);
            } else if (enemy->m_iMoveType == 5) {
                EXPECT_FLOAT_EQ(at.x, kW + w / 2);
            } else {
                ASSERT_EQ(enemy->m_iMoveType, 4);
                // From above the top edge at W / 2 .. W / 5, or from beyond the left edge.
                EXPECT_TRUE(at.y == kH + h / 2 || at.x == -w);
            }
            // The small kinds 1 and 2 enter at a random height in the upper half: H / 2 is
            // allowed, H itself is not.
            if (kind <= 2) {
                EXPECT_GE(at.y, kH / 2);
                EXPECT_LT(at.y, kH);
            }
            enemy->setDelFunc(nullptr);
        }
        // One step clears all five enemies marked in this round, so the cap of 10 is not reached
        // however many rounds are played.
        step();
    }
}

TEST_F(CEnemyManagerTest, AnEnemyFliesToItsTrackThenASmallOneLeavesWithoutScoreOrDrop) {
    launchGame();
    readLevelRows(kSturdyRows);
    bootQuiet();
    CEnemySprite* enemy = spawn(3);
    ASSERT_NE(enemy, nullptr);
    // Held, so that they can be read after the layer has taken them away.
    const engine::RefPtr<CEnemySprite> held = enemy;
    const engine::RefPtr<engine::Sprite> body = enemy->m_pSprite;
    const int tag = enemy->getTag();
    // Kind 3 flies with move type 2, so its track is array 2, and the flight in must end exactly
    // on the first control point of that track.
    const Vec2 trackStart = CMoveTrackArray::getEnemyArray(2)->getControlPointAtIndex(0);

    platform().advance(2.0);
    EXPECT_EQ(enemy->m_pSprite->getPosition(), trackStart);
    // One pass of 8 s along the track, then it leaves.
    platform().advance(7.9);
    EXPECT_TRUE(enemy->m_pSprite->isVisible());
    EXPECT_FALSE(enemy->m_bRemoved);
    // Six frames are 0.1 s, which completes the 8 s pass after the 7.9 s above. The enemy is
    // therefore gone 10 s after it was spawned, 2 s of flying in included.
    step(6);
    EXPECT_FALSE(enemy->m_pSprite->isVisible());
    EXPECT_TRUE(enemy->m_bRemoved);
    EXPECT_TRUE(enemies()->getEnemies().empty());
    EXPECT_EQ(enemies()->getChildByTag(tag), nullptr);
    EXPECT_EQ(enemies()->m_pBatch->getChildByTag(tag), nullptr);
    EXPECT_EQ(player()->m_iScore, 0);
    EXPECT_TRUE(liveItems().empty());
}

TEST_F(CEnemyManagerTest, BigEnemiesLoopTheirTrackUntilDestroyed) {
    launchGame();
    readLevelRows(kSturdyRows);
    bootQuiet();
    CEnemySprite* enemy = spawn(4);
    ASSERT_NE(enemy, nullptr);
    // Forty seconds is far beyond the 10 s after which a small enemy has left.
    platform().advance(40.0);
    EXPECT_TRUE(enemy->m_pSprite->isVisible());
    EXPECT_FALSE(enemy->m_bRemoved);
    EXPECT_EQ(enemies()->getEnemies().size(), 1u);
    // A single running action means the loop is one repeating action. Passes that were started
    // anew without the old ones ending would pile up here.
    EXPECT_EQ(enemy->m_pSprite->getNumberOfRunningActions(), 1u);
}

TEST_F(CEnemyManagerTest, EveryThirdShotUsesTheSecondBulletSet) {
    launchGame();
    readLevelRows(kSturdyRows);
    bootQuiet();
    CEnemySprite* enemy = spawn(4);
    ASSERT_NE(enemy, nullptr);
    // The fire timer runs every shootspace (1 s): the first shot comes after one second.
    platform().advance(1.0 - 1.0 / 60);
    // One frame before the full second nothing has been fired, and the following step brings shot
    // number 1.
    EXPECT_EQ(enemy->m_iShootCount, 0);
    step();
    EXPECT_EQ(enemy->m_iShootCount, 1);
    // With the timer off, the shot count rises only through the direct calls below, so the test
    // knows the number of each shot.
    enemy->unschedule(&CEnemySprite::shoot);

    struct Shot {
        int kind;
        int type;
        std::size_t count;
    };
    // These are shots 2 to 6, as the timer has already fired the first. Shots 3 and 6 use the
    // second set, three bullets of type 19 on track kind 14, and the others use the first set.
    const std::vector<Shot> shots = {
        {11, 14, 2}, {14, 19, 3}, {11, 14, 2}, {11, 14, 2}, {14, 19, 3}};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(i + 2);
        // Two seconds without firing empty the screen. Otherwise bullets of an earlier shot would
        // be counted with the new ones.
        step(120);  // the earlier bullets have flown off
        ASSERT_TRUE(liveBullets(bullets()).empty());
        enemy->shoot(0);
        const std::vector<CBulletSprite*> fired = liveBullets(bullets());
        ASSERT_EQ(fired.size(), shots[i].count);
        for (CBulletSprite* bullet : fired) {
            EXPECT_EQ(bullet->m_iTrackKind, shots[i].kind);
            EXPECT_EQ(bullet->m_iBulletType, shots[i].type);
        }
    }

    // With no bullets in the second set, every third shot creates nothing.
    CEnemySprite* other = spawn(5);
    ASSERT_NE(other, nullptr);
    // Stopped before any frame runs, so this enemy's own count is still 0 and the three calls
    // below are its shots 1 to 3.
    other->unschedule(&CEnemySprite::shoot);
    step(120);
    for (int shot = 1; shot <= 3; ++shot) {
        other->shoot(0);
        // No frame runs between these shots, so the bullets add up: 1, then 2, and still 2 after
        // the third shot, because the second set of kind 5 has a count of 0.
        EXPECT_EQ(liveBullets(bullets()).size(), shot < 3 ? static_cast<std::size_t>(shot) : 2u);
    }
}

TEST_F(CEnemyManagerTest, RammingHurtsBothSidesUnlessThePlayerIsShielded) {
    launchGame();
    readLevelRows(kSturdyRows);
    bootQuiet();
    CEnemySprite* enemy = spawn(4);
    ASSERT_NE(enemy, nullptr);
    step(30);
    const int playerHp = player()->m_iHp;

    player()->m_bShield = true;
    for (int frame = 0; frame < 5; ++frame) {
        // The enemy keeps moving, so the player is put back onto it before every frame to make
        // sure the two overlap each time.
        player()->m_pSprite->setPosition(enemy->m_pSprite->getPosition());
        step();
    }
    EXPECT_EQ(enemy->m_iHp, 1000);
    EXPECT_EQ(player()->m_iHp, playerHp);

    player()->m_bShield = false;
    for (int frame = 0; frame < 3; ++frame) {
        player()->m_pSprite->setPosition(enemy->m_pSprite->getPosition());
        step();
    }
    // Each frame of contact costs both sides 50 points, so three frames take the enemy from 1000
    // to 850.
    EXPECT_EQ(enemy->m_iHp, 1000 - 3 * 50);
    EXPECT_EQ(player()->m_iHp, playerHp - 3 * 50);

    // Apart again, nothing more happens.
    player()->m_pSprite->setPosition(-5000, -5000);
    step(5);
    // Five further frames of contact would have taken another 250 points and left 600.
    EXPECT_EQ(enemy->m_iHp, 850);
}

TEST_F(CEnemyManagerTest, ADestroyedEnemyScoresAndDropsByTheTable) {
    // Seeds whose first draw mod 30 picks each branch of the drop table.
    auto seedFor = [](auto wanted) {
        // Tries seeds one by one until the first draw fits the wanted branch. The result 0 means
        // that none was found, which each case checks before it uses its seed. The search leaves
        // the generator in an arbitrary state, so a case has to seed it again.
        for (unsigned seed = 1; seed < 100000; ++seed) {
            engine::random::seed(seed);
            if (wanted(engine::random::next() % 30)) return seed;
        }
        return 0u;
    };
    struct Case {
        const char* name;
        unsigned seed;
        std::vector<int> kinds;  // the kinds dropped, in order; 2 to 5 written as -1
    };
    // The draw mod 30 splits into 16 to 29 for a coin, 3 to 15 for nothing, and one value each for
    // a power-up, a weapon and a crystal: 14 + 13 + 3 = 30.
    const std::vector<Case> cases = {
        {"coin", seedFor([](int d) { return d > 15; }), {6}},
        {"nothing", seedFor([](int d) { return d >= 3 && d <= 15; }), {}},
        {"power-up", seedFor([](int d) { return d == 0; }), {-1}},
        {"weapon", seedFor([](int d) { return d == 1; }), {1}},
        {"crystal", seedFor([](int d) { return d == 2; }), {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.seed, 0u);
        launchGame();
        readLevelRows(kSturdyRows);
        bootQuiet();
        CEnemySprite* enemy = spawn(4);
        ASSERT_NE(enemy, nullptr);
        step(30);
        const Vec2 at = enemy->m_pSprite->getPosition();
        // Exactly the enemy's full hit points, so it is destroyed by this one call. The body hides
        // at once, but score, drop and removal wait for the explosion to end.
        enemy->hurt(1000);
        EXPECT_FALSE(enemy->m_pSprite->isVisible());
        // Still counted while it explodes.
        EXPECT_EQ(enemies()->getEnemies().size(), 1u);
        platform().advance(1.3);
        EXPECT_EQ(player()->m_iScore, 0);
        // Seeded as late as possible, because the drop must use the first draw after it. Any draw
        // made during the explosion would otherwise shift the result to another branch.
        engine::random::seed(c.seed);
        step(6);

        // The explosion ends within these six frames, between 1.3 and 1.4 s after the hit, and the
        // 60 points of the kind 4 row arrive then.
        EXPECT_EQ(player()->m_iScore, 60);
        EXPECT_TRUE(enemies()->getEnemies().empty());
        EXPECT_EQ(enemies()->getChildByTag(0), nullptr);
        const std::vector<CItemSprite*> dropped = liveItems();
        ASSERT_EQ(dropped.size(), c.kinds.size());
        for (std::size_t i = 0; i < dropped.size(); ++i) {
            // For a power-up only the range 2 to 5 is checked, as the seed was chosen for the
            // branch and not for the kind within it.
            if (c.kinds[i] < 0) {
                EXPECT_GE(dropped[i]->m_iKind, 2);
                EXPECT_LE(dropped[i]->m_iKind, 5);
            } else {
                EXPECT_EQ(dropped[i]->m_iKind, c.kinds[i]);
            }
            EXPECT_NEAR(dropped[i]->m_pSprite->getPositionX(), at.x, 40);
        }
        engine::Director::getInstance().reset();
    }
}

TEST_F(CEnemyManagerTest, AFreedTagIsReusedAndTheTagCountNeverFalls) {
    bootQuiet();
    CEnemySprite* first = spawn(4);
    ASSERT_NE(spawn(4), nullptr);
    ASSERT_NE(spawn(4), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 0);
    first->setDelFunc(nullptr);
    // The tag stays held until the layer's next step takes the enemy away.
    EXPECT_EQ(spawn(4)->getTag(), 3);
    // Until this step the first enemy still occupied tag 0, which is why the spawn before it had
    // to take tag 3 although an enemy was already marked for removal.
    step();
    EXPECT_EQ(enemies()->getChildByTag(0), nullptr);
    EXPECT_EQ(spawn(4)->getTag(), 0);
    // Five spawns were accepted, yet the count stays at 4 because the last one took the freed tag
    // 0 instead of a new one.
    EXPECT_EQ(enemies()->m_iTagCount, 4);
}

TEST_F(CEnemyManagerTest, WavesComeEverySecondAndEveryFiveSeconds) {
    launchGame();
    readLevel(12);
    bootBattle(12);
    parkPlayer();
    platform().advance(4.0);
    // One small enemy a second gives 4. The cap of 10 at level 12 keeps refusals out of these
    // counts.
    EXPECT_EQ(enemies()->m_fSpawnCount, 4.0f);
    for (const engine::RefPtr<CEnemySprite>& enemy : enemies()->getEnemies()) {
        EXPECT_GE(enemy->m_iType, 1);
        EXPECT_LE(enemy->m_iType, 4);
    }
    platform().advance(1.0);
    // At 5 s the small and the big wave both ask.
    EXPECT_EQ(enemies()->m_fSpawnCount, 6.0f);
    // The small wave's fifth enemy and the big wave's first come in the same frame, 5 + 1 = 6. The
    // big one is appended last, so the end of the list must be kind 4 or 5.
    const int last = enemies()->getEnemies().back()->m_iType;
    EXPECT_TRUE(last == 4 || last == 5);
}

TEST_F(CEnemyManagerTest, TheBossComesAt100SecondsWithTheWarningAndTheWavesStop) {
    launchGame();
    readLevel(0);
    bootBattle(0);
    parkPlayer();
    platform().advance(100.0 - 1.0 / 60);
    EXPECT_EQ(enemies()->getChildByTag(CEnemyManager::kBossTag), nullptr);
    EXPECT_TRUE(spritesOf("warning.png").empty());
    // Drops everything recorded so far, so a warning sound found below was started in the very
    // frame that brings the boss.
    audio().clearCalls();
    step();

    auto* boss = dynamic_cast<CBossSprite*>(enemies()->getChildByTag(CEnemyManager::kBossTag));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getLocalZOrder(), 1);
    EXPECT_EQ(boss->m_iType, 0);
    const std::vector<engine::RecordingAudio::Call> sounds = audio().takeEffectsStarted();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(),
                        engine::RecordingAudio::Call{"playEffect", "Music/warning.wav"}),
              sounds.end());
    const std::vector<engine::Sprite*> warning = spritesOf("warning.png");
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_EQ(warning[0]->getPosition(), Vec2(kW / 2, kH / 2 + 200));
    EXPECT_EQ(warning[0]->getLocalZOrder(), 1);

    // Must be above zero, or the later comparison would also pass in a battle whose waves had not
    // run at all.
    const float spawned = enemies()->m_fSpawnCount;
    EXPECT_GT(spawned, 0);
    platform().advance(20.0);
    EXPECT_EQ(enemies()->m_fSpawnCount, spawned);
    EXPECT_FALSE(enemies()->isScheduled(&CEnemyManager::createNewEnemys));
    EXPECT_FALSE(enemies()->isScheduled(&CEnemyManager::createBigEnemys));
    // The warning blinked, faded out, and stays invisible.
    ASSERT_EQ(spritesOf("warning.png").size(), 1u);
    // The faded sprite is still a child of the layer, as the count above shows, so the pointer
    // taken 20 s earlier can still be read.
    EXPECT_EQ(warning[0]->getOpacity(), 0);
}

TEST_F(CEnemyManagerTest, BossModeBringsTheWarningAt2AndTheBossAt5WithoutWaves) {
    launchGame();
    readLevel(4);
    // Turned off before the battle boots, so that the whole run is silent and the list of started
    // effects must stay empty.
    Config::sharedConfig()->updateAudioState(false);
    bootBattle(4, 1, 2);
    parkPlayer();
    audio().clearCalls();
    platform().advance(2.0 - 1.0 / 60);
    EXPECT_TRUE(spritesOf("warning.png").empty());
    step();
    EXPECT_EQ(spritesOf("warning.png").size(), 1u);
    // Audio off: the warning shows without its sound.
    EXPECT_TRUE(audio().takeEffectsStarted().empty());
    // Together with the 2 s already played this stops one frame before 5 s, and the next step must
    // bring the boss.
    platform().advance(3.0 - 1.0 / 60);
    EXPECT_EQ(enemies()->getChildByTag(CEnemyManager::kBossTag), nullptr);
    step();
    ASSERT_NE(enemies()->getChildByTag(CEnemyManager::kBossTag), nullptr);
    platform().advance(30.0);
    // The boss has a fixed tag of its own and is not counted as a spawn, so both counters stay at
    // zero even while it is there.
    EXPECT_EQ(enemies()->m_fSpawnCount, 0.0f);
    EXPECT_EQ(enemies()->m_iTagCount, 0);
}

TEST_F(CEnemyManagerTest, WithoutALevelFileEnemiesAreZeroedAndDieFromTheFirstHit) {
    launchGame();
    Config::sharedConfig()->readJson("level_99.json");
    // Reading a level that has no file must also empty the table. If rows of an earlier level
    // stayed, the enemy would not be zeroed.
    ASSERT_TRUE(Config::sharedConfig()->getEnemyType().empty());
    bootQuiet();
    CEnemySprite* enemy = spawn(2);
    ASSERT_NE(enemy, nullptr);
    // Held, so that it can be read after the layer has taken it away.
    const engine::RefPtr<CEnemySprite> held = enemy;
    EXPECT_EQ(enemy->m_iHp, 0);
    EXPECT_EQ(enemy->m_iScoreValue, 0);
    EXPECT_EQ(enemy->m_fShootInterval, 0.0f);
    // It fires every frame, without bullets.
    step(10);
    // An interval of 0 makes the fire timer run once a frame, so ten frames give ten shots, each
    // with a bullet count of 0.
    EXPECT_EQ(enemy->m_iShootCount, 10);
    EXPECT_TRUE(liveBullets(bullets()).empty());
    // Even a hit of 0 points destroys it, since its hit points are already at 0.
    enemy->hurt(0);
    EXPECT_FALSE(enemy->m_pSprite->isVisible());
    platform().advance(1.5);
    EXPECT_TRUE(enemy->m_bRemoved);
    EXPECT_EQ(player()->m_iScore, 0);
}

TEST_F(CEnemyManagerTest, MissingPicturesGiveEmptyBodiesAndTheFightGoesOn) {
    // No level 20 exists: neither its enemy frames nor its boss image are in the pack.
    launchGame();
    readLevelRows(kSturdyRows);
    bootQuiet(20);
    for (int kind = 1; kind <= 5; ++kind) ASSERT_NE(spawn(kind), nullptr);
    // The waves are stopped and would not bring a boss, so it is created directly.
    enemies()->createBoss(0);
    auto* boss = dynamic_cast<CBossSprite*>(enemies()->getChildByTag(CEnemyManager::kBossTag));
    ASSERT_NE(boss, nullptr);
    // The boss, which the battle waits for, keeps a body of a boss's size to be hit.
    EXPECT_EQ(boss->m_iWidth, 240);
    EXPECT_EQ(boss->m_iHeight, 200);
    // The first ordinary enemy has no picture and therefore width 0, unlike the boss, which falls
    // back to 240 by 200.
    EXPECT_EQ(enemies()->getEnemies().front()->m_iWidth, 0);
    platform().advance(12.0);
    boss->hurt(1);
    platform().advance(2.0);
    EXPECT_TRUE(boss->m_bRemoved);
    // The gold shower, beside the item dropped at 10 s.
    const std::vector<CItemSprite*> dropped = liveItems();
    // Counts only items of kind 6, so another kind of item lying on the field does not disturb the
    // expected 20.
    EXPECT_EQ(std::count_if(dropped.begin(), dropped.end(),
                            [](const CItemSprite* item) { return item->m_iKind == 6; }),
              20);
}

TEST_F(CEnemyManagerTest, TheLiveListIsReleasedWithTheLayer) {
    launchGame();
    readLevelRows(kSturdyRows);
    bootQuiet();
    engine::RefPtr<CEnemySprite> held = spawn(4);
    ASSERT_TRUE(held);
    step();
    // More than two references: the one held here and those taken by the battle, so the final
    // count of 1 proves that the battle gave up all of its own.
    EXPECT_GT(held->getReferenceCount(), 2u);
    engine::Director::getInstance().replaceScene(engine::Scene::create());
    // Frames are needed for the director to switch scenes and let the old one go. After that the
    // manager's global pointer must be null, so that nothing reaches a destroyed layer.
    step(2);
    EXPECT_EQ(CGameManager::m_pEnemyManager, nullptr);
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace game::test
