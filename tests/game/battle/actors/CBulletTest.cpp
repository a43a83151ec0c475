#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/RefPtr.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

class CBulletTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        bootBattle();
        // The player's own fire would crowd the layer; these tests fire by hand.
        player()->unschedule(&CPlayerSprite::shoot);
    }

    /// Fires a volley and keeps its bodies alive past their removal, so that the end of
    /// their flight can be read.
    std::vector<engine::RefPtr<engine::Sprite>> fire(int kind, int type, int count, Vec2 at) {
        // Tags are reused, so a tag alone cannot tell a new body from an old one. The bodies
        // present before the shot are remembered by pointer instead.
        engine::SpriteBatchNode* batch = bullets()->m_pBatch;
        const std::set<engine::Node*> before(batch->getChildren().begin(),
                                             batch->getChildren().end());
        bullets()->createBullet(kind, type, count, at.x, at.y);
        // Tags go lowest first, so the new bodies in tag order are the volley in order.
        std::vector<engine::RefPtr<engine::Sprite>> bodies;
        // The count is read after the shot, since a volley that finds too few free tags raises it.
        for (int tag = 0; tag < bullets()->m_iTagCount; ++tag) {
            engine::Node* body = batch->getChildByTag(tag);
            if (body != nullptr && before.count(body) == 0) {
                bodies.emplace_back(dynamic_cast<engine::Sprite*>(body));
            }
        }
        return bodies;
    }

    /// An enemy stand-in on the enemy layer under `tag`.
    TargetRole* addEnemy(int tag, Vec2 at, int hp = 1000) {
        TargetRole* role = TargetRole::create(at, {40, 40}, hp);
        CGameManager::m_pEnemyManager->addChild(role, 1, tag);
        if (tag < 100 && CGameManager::m_pEnemyManager->m_iTagCount <= tag) {
            CGameManager::m_pEnemyManager->m_iTagCount = tag + 1;
        }
        return role;
    }
};

// Two billion still fits a 32-bit int, so it is the cap that cuts the volley and not an overflow.
// A negative count fires nothing.
TEST_F(CBulletTest, AnAbsurdVolleyFromALevelFileIsCutToTheLargestVolley) {
    // A level file may name any count; two billion bullets would hang the frame for ever.
    EXPECT_EQ(fire(11, 21, 2000000000, {320, 800}).size(),
              static_cast<std::size_t>(CBulletManager::kMaxVolley));
    EXPECT_TRUE(fire(11, 21, -5, {320, 800}).empty());
}

TEST_F(CBulletTest, TypeTableGivesPictureAndDamage) {
    struct Case {
        int type;
        const char* frame;
        int damage;
    };
    // The damage here is the bullet's own share. A player's hit adds the plane's attack to it, so
    // type 1 takes m_iAttack + 30. Types 0 and 42 lie just outside the table and still give a
    // bullet, with no picture and no damage.
    const std::vector<Case> cases = {
        {1, "bullet1.png", 30},
        {2, "bullet2.png", 10},
        {4, "bullet4.png", 12},
        {8, "bullet8.png", 18},
        {12, "bullet12.png", 20},
        {13, "bullet13.png", 150},
        {14, "bullet14.png", 50},
        {24, "bullet24.png", 50},
        {25, "bullet25.png", 80},
        {29, "bullet29.png", 80},
        {30, "bullet30.png", 80},
        {31, "bossbullet1.png", 50},
        {33, "bossbullet3.png", 60},
        {36, "bossbullet6.png", 80},
        {38, "bossbullet8.png", 100},
        {41, "bossbullet11.png", 120},
        {0, "", 0},
        {42, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CBulletSprite* bullet = CBulletSprite::create(5, c.type, 1, 1, 100, 100);
        ASSERT_NE(bullet, nullptr);
        EXPECT_STREQ(bullet->m_szImage, c.frame);
        EXPECT_EQ(bullet->m_iDamage, c.damage);
        EXPECT_EQ(bullet->m_iWidth, static_cast<int>(bullet->m_pSprite->getContentSize().width));
        if (c.damage > 0) {
            EXPECT_GT(bullet->m_iWidth, 0);
        }
    }
}

TEST_F(CBulletTest, EveryBulletUsesOneTagForBodyAndActor) {
    fire(4, 1, 3, {300, 100});
    // An exact count holds only because SetUp stopped the plane's fire before any frame ran, which
    // leaves the layer empty and gives this volley tags 0 to 2.
    ASSERT_EQ(bullets()->m_iTagCount, 3);
    for (int tag = 0; tag < 3; ++tag) {
        SCOPED_TRACE(tag);
        auto* bullet = dynamic_cast<CBulletSprite*>(bullets()->getChildByTag(tag));
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullets()->m_pBatch->getChildByTag(tag), bullet->m_pSprite);
        EXPECT_EQ(bullet->getLocalZOrder(), 1);
        EXPECT_EQ(bullet->m_pSprite->getLocalZOrder(), 1);
    }
}

TEST_F(CBulletTest, KindFourFliesAFanThatWidens120PerBullet) {
    const Vec2 start{300, 100};
    const auto single = fire(4, 1, 1, start);
    const auto three = fire(4, 1, 3, start);
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(single[0]->getRotation(), 0);

    step(60);
    EXPECT_EQ(single[0]->getPosition(), start + Vec2(0, kH));
    // Bullet i of n ends 120 * (i - (n - 1) / 2) to the side: for three bullets -120, 0 and 120,
    // and for a single one 0.
    const std::vector<float> ends = {-120, 0, 120};
    for (std::size_t i = 0; i < three.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(three[i]->getPositionX(), start.x + ends[i]);
        EXPECT_FLOAT_EQ(three[i]->getPositionY(), start.y + kH);
        EXPECT_FALSE(three[i]->isVisible());
        // Spent bullets are swept: body and bullet are gone.
        EXPECT_EQ(three[i]->getParent(), nullptr);
    }
    // The outer bullets face their way out of the fan.
    EXPECT_NEAR(three[0]->getRotation(), 360 - 7.125f, 0.01f);
    // The angle is atan(120 / 960), the sideways move over the height kH, or 7.125 degrees.
    // Headings stay within 0 to 360, so the left bullet has 360 - 7.125 and not a negative angle.
    EXPECT_NEAR(three[2]->getRotation(), 7.125f, 0.01f);
    EXPECT_TRUE(liveBullets(bullets()).empty());
}

TEST_F(CBulletTest, AFlightMovesAndEndsFrameForFrameAsAMoveThenHideSequence) {
    // The layer flies its bullets itself; each must land where a move-by followed by a call
    // that hides the body would put it, to the last bit and in the same frame, so that hits
    // and recordings stay as they were. Flights of 1 to 4 s, some ending between frames.
    struct Case {
        int kind, type, count;
    };
    const std::vector<Case> cases = {{5, 1, 1},   {11, 14, 2}, {12, 14, 3}, {13, 31, 5},
                                     {16, 31, 3}, {22, 14, 4}, {23, 14, 3}, {4, 1, 5}};
    // Both halves are held by reference, because the sweep drops a spent body from the batch node
    // while the loop still compares it.
    struct Pair {
        engine::RefPtr<engine::Sprite> body;
        engine::RefPtr<engine::Node> twin;
    };
    std::vector<Pair> pairs;
    // Nothing to hit: the plane out of every line of fire, no enemies coming.
    player()->m_pSprite->setPosition(-1000, -1000);
    CGameManager::m_pEnemyManager->unscheduleAllCallbacks();
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Vec2 at{100.0f + 37.3f * static_cast<float>(c),
                      700.0f - 41.7f * static_cast<float>(c)};
        // All volleys are fired before the first step, so every body and its twin start in the
        // same frame.
        for (const auto& body : fire(cases[c].kind, cases[c].type, cases[c].count, at)) {
            const auto* bullet =
                dynamic_cast<CBulletSprite*>(bullets()->getChildByTag(body->getTag()));
            ASSERT_NE(bullet, nullptr);
            engine::Node* twin = engine::Node::create();
            twin->setPosition(body->getPosition());
            bullets()->getParent()->addChild(twin);
            // The twin takes its time and move from the bullet itself, so this test covers only
            // the motion. The figures of each kind are checked by other tests.
            twin->runAction(engine::Sequence::create(
                {engine::MoveBy::create(bullet->m_flightSeconds, bullet->m_flightMove),
                 engine::CallFuncN::create([](engine::Node* node) { node->setVisible(false); })}));
            pairs.push_back({body, twin});
        }
    }
    // The volleys add up to 1 + 2 + 3 + 5 + 3 + 4 + 3 + 5 = 26. A shorter list would mean fire()
    // missed some bodies.
    ASSERT_EQ(pairs.size(), 26u);
    // At 60 frames a second this is about 4.17 s, just past the longest flight of 4 s, so every
    // ending is compared too.
    for (int frame = 1; frame <= 250; ++frame) {
        step();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "bullet " << i << ", frame " << frame);
            // Plain equality on floats is meant here: a tolerance would let rounding differences
            // through.
            ASSERT_EQ(pairs[i].body->getPositionX(), pairs[i].twin->getPositionX());
            ASSERT_EQ(pairs[i].body->getPositionY(), pairs[i].twin->getPositionY());
            ASSERT_EQ(pairs[i].body->isVisible(), pairs[i].twin->isVisible());
        }
    }
    EXPECT_EQ(bullets()->getFlightCount(), 0u);
    EXPECT_TRUE(liveBullets(bullets()).empty());
}

TEST_F(CBulletTest, KindNineSendsTwoRightAndTheThirdLeft) {
    const Vec2 start{300, 100};
    const auto volley = fire(9, 13, 3, start);
    ASSERT_EQ(volley.size(), 3u);
    step(60);
    // The sideways reach grows by 60 per bullet, 120, 180, then 240, and the third one is turned
    // to the left.
    const std::vector<float> dx = {120, 180, -240};
    for (std::size_t i = 0; i < volley.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(volley[i]->getPositionX(), start.x + dx[i]);
        EXPECT_FLOAT_EQ(volley[i]->getPositionY(), start.y + kH);
    }
}

TEST_F(CBulletTest, KindElevenStartsEvenVolleysInTwoColumns) {
    const Vec2 at{100, 900};
    const auto four = fire(11, 2, 4, at);
    const auto three = fire(11, 2, 3, at);
    ASSERT_EQ(four.size(), 4u);
    ASSERT_EQ(three.size(), 3u);
    // In an even volley bullet i starts at (40 * (i % 2), 80 * (i / 2)) from the firing point, so
    // bullet 3 is at (40, 80). An odd volley starts on one spot.
    const std::vector<Vec2> starts = {at, at + Vec2(40, 0), at + Vec2(0, 80), at + Vec2(40, 80)};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(four[i]->getPosition(), starts[i]);
    for (const auto& body : three) EXPECT_EQ(body->getPosition(), at);

    // Straight down over 1.5 s, not turned.
    step(89);
    // The flight takes 90 frames, so a body already hidden after 89 would have ended one frame
    // early.
    EXPECT_TRUE(four[0]->isVisible());
    step(1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(four[i]->getPosition(), starts[i] + Vec2(0, -kH));
        EXPECT_FLOAT_EQ(four[i]->getRotation(), 0);
        EXPECT_FALSE(four[i]->isVisible());
    }
}

TEST_F(CBulletTest, KindSixFliesStraightUpAndEnds) {
    // Kind 6 has no spread: both bullets of the volley share one path and one end.
    const auto volley = fire(6, 1, 2, {200, 100});
    ASSERT_EQ(volley.size(), 2u);
    step(60);
    for (const auto& body : volley) {
        EXPECT_EQ(body->getPosition(), Vec2(200, 100 + kH));
        EXPECT_EQ(body->getParent(), nullptr);
    }
}

TEST_F(CBulletTest, AFreedTagIsReusedLowestFirst) {
    fire(5, 1, 3, {300, 100});
    ASSERT_EQ(bullets()->m_iTagCount, 3);
    // Hiding the body by hand is enough to spend the bullet; the next step removes it from both
    // the layer and the batch node.
    bullets()->m_pBatch->getChildByTag(1)->setVisible(false);
    step();
    EXPECT_EQ(bullets()->getChildByTag(1), nullptr);
    EXPECT_EQ(bullets()->m_pBatch->getChildByTag(1), nullptr);
    EXPECT_NE(bullets()->getChildByTag(0), nullptr);
    EXPECT_NE(bullets()->getChildByTag(2), nullptr);

    EXPECT_EQ(bullets()->getFreeTag(), 1);
    // The first bullet fills the gap at tag 1. Tags 0 and 2 are still held, so the second takes 3
    // and raises the count from 3 to 4.
    fire(5, 1, 2, {300, 100});
    EXPECT_NE(bullets()->getChildByTag(1), nullptr);
    EXPECT_NE(bullets()->getChildByTag(3), nullptr);
    EXPECT_EQ(bullets()->m_iTagCount, 4);
}

// Volleys and sweeps in random order, with now and then a body taken off the batch node by
// hand: every new bullet still gets the lowest tag no body holds.
TEST_F(CBulletTest, NewBulletsTakeTheLowestFreeTagThroughAnyRunOfVolleysAndSweeps) {
    // The standard fixes the output of mt19937 for a given seed, and taking remainders avoids the
    // library's distributions, whose results may differ. A failing round can so be repeated
    // anywhere.
    std::mt19937 random(5);
    // A plain search from tag 0, used as the reference for getFreeTag(). With no gap it returns
    // m_iTagCount, the next new tag.
    auto lowestFree = [] {
        int tag = 0;
        while (tag < bullets()->m_iTagCount && bullets()->m_pBatch->getChildByTag(tag) != nullptr)
            ++tag;
        return tag;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int expected = lowestFree();
        ASSERT_EQ(bullets()->getFreeTag(), expected);
        if (expected == bullets()->m_iTagCount)
            bullets()->m_iTagCount = expected;  // nothing was taken
        const int volley = 1 + static_cast<int>(random() % 12);
        bullets()->createBullet(5, 1, volley, 100, 100);
        // Up to eight bodies are spent. A tag drawn twice or already free just does nothing, and
        // the volley above keeps m_iTagCount from being zero in the remainder.
        for (int spent = static_cast<int>(random() % 9); spent > 0; --spent) {
            const int tag =
                static_cast<int>(random() % static_cast<unsigned>(bullets()->m_iTagCount));
            if (engine::Node* body = bullets()->m_pBatch->getChildByTag(tag))
                body->setVisible(false);
        }
        if (round % 17 == 0) {
            const int tag =
                static_cast<int>(random() % static_cast<unsigned>(bullets()->m_iTagCount));
            if (engine::Node* body = bullets()->m_pBatch->getChildByTag(tag)) {
                // Both halves go together, since a bullet left on the layer would have lost its
                // body.
                bullets()->m_pBatch->removeChild(body, true);
                bullets()->removeChildByTag(tag, true);
            }
        }
        // Every third round skips the frame, so spent bodies are still unswept at the next volley
        // and their tags must count as taken.
        if (round % 3 != 0) step();
    }
}

TEST_F(CBulletTest, APlayerBulletHurtsEveryEnemyItOverlaps) {
    TargetRole* first = addEnemy(0, {80, 620});
    TargetRole* second = addEnemy(1, {90, 630});
    TargetRole* elsewhere = addEnemy(2, {500, 620});
    TargetRole* boss = addEnemy(100, {85, 615});
    TargetRole* hidden = addEnemy(3, {80, 620});
    hidden->m_pSprite->setVisible(false);
    // Tag 60 lies above the layer's high-water mark, so no bullet looks there.
    TargetRole* untracked = addEnemy(60, {80, 620});
    CGameManager::m_pEnemyManager->m_iTagCount = 4;

    const auto bullet = fire(5, 1, 1, {80, 600});
    step();
    // Each enemy loses the full damage; it is not shared out among the three that are hit.
    const int damage = player()->m_iAttack + 30;
    EXPECT_EQ(first->m_iHp, 1000 - damage);
    EXPECT_EQ(second->m_iHp, 1000 - damage);
    EXPECT_EQ(boss->m_iHp, 1000 - damage);
    EXPECT_EQ(elsewhere->m_iHp, 1000);
    EXPECT_EQ(hidden->m_iHp, 1000);
    EXPECT_EQ(untracked->m_iHp, 1000);
    EXPECT_FALSE(bullet[0]->isVisible());
    // The second frame sweeps the spent bullet, and the hit points checked after it show that it
    // struck only once.
    step();
    EXPECT_EQ(bullet[0]->getParent(), nullptr);
    EXPECT_EQ(first->m_iHp, 1000 - damage);
}

TEST_F(CBulletTest, EnemiesComingOrGoingWithinAFrameAreSeenByTheNextBullet) {
    const engine::RefPtr<TargetRole> leaving = addEnemy(0, {100, 500});
    fire(5, 1, 1, {300, 500});
    fire(5, 1, 1, {100, 500});
    auto* atRight = dynamic_cast<CBulletSprite*>(bullets()->getChildByTag(0));
    auto* atLeft = dynamic_cast<CBulletSprite*>(bullets()->getChildByTag(1));
    ASSERT_NE(atRight, nullptr);
    ASSERT_NE(atLeft, nullptr);

    // All within one frame: the first bullet looks at the enemies, then one goes away and the
    // next bullet must not hit it; then one comes and a bullet must hit it.
    atRight->update(0);
    EXPECT_TRUE(atRight->m_pSprite->isVisible());
    CGameManager::m_pEnemyManager->removeChild(leaving.get(), true);
    atLeft->update(0);
    EXPECT_TRUE(atLeft->m_pSprite->isVisible());
    EXPECT_EQ(leaving->m_iHp, 1000);

    TargetRole* arriving = addEnemy(1, {300, 500});
    atRight->update(0);
    EXPECT_FALSE(atRight->m_pSprite->isVisible());
    EXPECT_EQ(arriving->m_iHp, 1000 - player()->m_iAttack - 30);
}

TEST_F(CBulletTest, EnemyBulletsHurtThePlayerUnlessShieldedOrWon) {
    struct Case {
        const char* name;
        bool shield;
        bool won;
        int lost;
        bool bulletSpent;
    };
    // A shield spends the bullet without loss, while a won battle lets it fly on. The 10 lost in
    // the open is type 2's own damage, with nothing added.
    const std::vector<Case> cases = {
        {"open", false, false, 10, true},
        {"shielded", true, false, 0, true},
        {"won", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayerSprite* plane = player();
        // Refilled for each case, so a loss in one does not count in the next.
        plane->m_iHp = plane->m_iMaxHp;
        plane->m_bShield = c.shield;
        plane->m_bWin = c.won;
        const Vec2 centre = plane->m_pSprite->getPosition();
        const auto bullet = fire(11, 2, 1, centre + Vec2(0, 5));
        step();
        EXPECT_EQ(plane->m_iHp, plane->m_iMaxHp - c.lost);
        EXPECT_EQ(!bullet[0]->isVisible(), c.bulletSpent);
        plane->m_bWin = false;
        // A kind 11 flight takes 90 frames, so 100 are enough for a bullet that was not spent to
        // end before the next case.
        step(100);
    }
}

TEST_F(CBulletTest, EnemyBulletsOutsideThePlayersBoxMissIt) {
    CPlayerSprite* plane = player();
    const engine::Rect box = plane->m_pSprite->getBoundingBox();
    // Kind 11 falls about 10.7 units in the first frame; start just beside the box.
    fire(11, 2, 1, {box.getMaxX() + 1, box.getMidY() + 10});
    step();
    EXPECT_EQ(plane->m_iHp, plane->m_iMaxHp);
}

TEST_F(CBulletTest, HeadingIsClockwiseFromStraightUp) {
    struct Case {
        Vec2 to;
        float degrees;
    };
    const Vec2 from{100, 100};
    // Two equal points have no direction and give 0. Straight left is 270 rather than -90, so
    // results run from 0 up to 360.
    const std::vector<Case> cases = {
        {{100, 100}, 0},  {{100, 150}, 0},  {{150, 100}, 90}, {{100, 50}, 180}, {{50, 100}, 270},
        {{150, 150}, 45}, {{150, 50}, 135}, {{50, 50}, 225},  {{50, 150}, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to.x << "," << c.to.y);
        EXPECT_NEAR(CBulletSprite::CalDirection(from, c.to), c.degrees, 1e-3);
    }
}

}  // namespace
}  // namespace game::test
