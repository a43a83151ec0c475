/*
 * Takes pick-up items through their life in a simulated battle: spawning, drifting or falling,
 * changing kind, being collected and being removed. An item is made through the item layer, the
 * clock is moved on in frames of 1/60 s, and the results are read from the item, the player, the
 * shared game data and the key-value store. Removal takes two steps: the first hides the body, the
 * next takes item and body out of their parents. Tests that loop over cases boot a new battle for
 * each and reset the director at its end, so nodes of one case do not reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/actors/CItemSprite.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/View.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

class CItemTest : public BattleTest {
protected:
    /// A quiet battle whose player stays at its start, not firing.
    void bootItems() {
        bootQuietBattle();
        player()->m_pSprite->setPosition(kW / 2, kH / 5);
    }

    /// Makes an item; the one made (the newest child under the highest tag it got).
    static CItemSprite* make(int kind, Vec2 at) {
        // The new item is found by difference: the items alive before the call are remembered, and
        // the first one not among them is returned. If the layer added nothing the result is null,
        // so callers assert on it before use.
        const std::vector<CItemSprite*> before = liveItems();
        items()->createItem(kind, at.x, at.y);
        for (CItemSprite* item : liveItems()) {
            if (std::find(before.begin(), before.end(), item) == before.end()) return item;
        }
        return nullptr;
    }

    [[nodiscard]] static Vec2 playerAt() { return player()->m_pSprite->getPosition(); }
};

TEST_F(CItemTest, EachKindHasItsPictureScoreAndEffectOnTheStore) {
    // The money and coin fields are the amounts added by the pick-up, not balances; score is both
    // the item's value and the player's score afterwards.
    struct Case {
        int kind;
        const char* picture;
        int score;
        int money;
        int coin;
    };
    const std::vector<Case> cases = {
        {0, "item0.png", 5, 0, 2},  {1, "item1.png", 10, 0, 0}, {2, "item2.png", 10, 0, 0},
        {3, "item3.png", 30, 0, 0}, {4, "item4.png", 50, 0, 0}, {5, "item5.png", 50, 0, 0},
        {6, "item6.png", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        bootItems();
        GameData* data = GameData::shareGameData();
        // Both balances are read before the pick-up and only the difference is checked, so a case
        // does not depend on what earlier cases have added.
        const int money = data->m_iMoney;
        const int coin = data->m_iCoin;
        CItemSprite* item = make(c.kind, playerAt());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_iKind, c.kind);
        EXPECT_STREQ(item->m_szImage, c.picture);
        EXPECT_EQ(item->m_iValue, c.score);
        // Power-ups show their own picture; crystals and coins their animation's first frame.
        const std::string shown = c.kind == 0   ? "shuijing1.png"
                                  : c.kind == 6 ? "money1.png"
                                                : c.picture;
        EXPECT_EQ(item->m_pSprite->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance().getSpriteFrameByName(shown));
        EXPECT_EQ(item->getLocalZOrder(), 1);
        // The item and its body sit in different parents, the layer and its batch, but under the
        // same tag; the tag is what links the two.
        EXPECT_EQ(items()->m_pBatch->getChildByTag(item->getTag()), item->m_pSprite);
        // Holding a reference keeps the body alive after the layer drops it, so its missing parent
        // can still be checked below.
        const engine::RefPtr<engine::Sprite> body = item->m_pSprite;

        // The item was made exactly on the plane, so a single step is enough for the pick-up.
        step();
        EXPECT_FALSE(body->isVisible());
        EXPECT_EQ(player()->m_iScore, c.score);
        EXPECT_EQ(data->m_iMoney, money + c.money);
        EXPECT_EQ(data->m_iCoin, coin + c.coin);
        // Stored at once; a balance the item does not touch is not written.
        engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
        // The second argument is what the store returns for a missing key. A coin of kind 6 leaves
        // the "coin" key alone, so the lookup may fall back to the old balance and still match,
        // while a changed balance must really have been written.
        EXPECT_EQ(store.getIntegerForKey("money", money), money + c.money);
        EXPECT_EQ(store.getIntegerForKey("coin", coin), coin + c.coin);
        // The next step of the item layer takes the hidden item away.
        step();
        EXPECT_TRUE(liveItems().empty());
        EXPECT_EQ(body->getParent(), nullptr);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CItemTest, APowerUpChangesKindEveryFiveSecondsAndNeverBecomesFiveAgain) {
    bootQuietBattle();
    CItemSprite* item = make(5, {320, 700});
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isScheduled(&CItemSprite::randomMove));
    EXPECT_TRUE(item->isScheduled(&CItemSprite::changeType));
    // Tag 0 is the picture animation and tag 1 the drift; the tests below stop or look up the
    // drift by that tag.
    ASSERT_NE(item->m_pSprite->getActionByTag(0), nullptr);
    ASSERT_NE(item->m_pSprite->getActionByTag(1), nullptr);

    struct Stage {
        int kind;
        int value;
    };
    // Starting from 5, the kinds run 1, 2, 3, 4 and then wrap to 1. Two entries after the wrap
    // show that 5 is skipped for good and not just once.
    const std::vector<Stage> stages = {{1, 10}, {2, 10}, {3, 30}, {4, 50}, {1, 10}, {2, 10}};
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    // Stops 0.1 s short of the first change. Each round then adds 0.2 s, checks, and adds 4.8 s,
    // so the checks fall at 5.1, 10.1, 15.1 s and so on, each 0.1 s after a change.
    platform().advance(4.9);
    EXPECT_EQ(item->m_iKind, 5);
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.kind);
        platform().advance(0.2);
        EXPECT_EQ(item->m_iKind, stage.kind);
        EXPECT_EQ(item->m_iValue, stage.value);
        const std::string picture = "item" + std::to_string(stage.kind) + ".png";
        EXPECT_STREQ(item->m_szImage, picture.c_str());
        // The body shows the new kind's picture through its animation.
        EXPECT_EQ(item->m_pSprite->getSpriteFrame(), frames.getSpriteFrameByName(picture));
        EXPECT_NE(item->m_pSprite->getActionByTag(0), nullptr);
        platform().advance(4.8);
    }
}

TEST_F(CItemTest, CrystalsAndCoinsFallBelowTheScreenAndAreThenRemoved) {
    struct Case {
        int kind;
        double seconds;
        const char* firstFrame;
    };
    // Both kinds fall the same 1000 points, from 700 to -300, but a crystal takes 5 s and a coin 2
    // s.
    for (const Case& c : {Case{0, 5.0, "shuijing1.png"}, Case{6, 2.0, "money1.png"}}) {
        SCOPED_TRACE(c.kind);
        bootQuietBattle();
        CItemSprite* item = make(c.kind, {300, 700});
        ASSERT_NE(item, nullptr);
        const engine::RefPtr<engine::Sprite> body = item->m_pSprite;
        step();
        EXPECT_EQ(body->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance().getSpriteFrameByName(c.firstFrame));
        // One frame has already run, so this brings the fall to one frame before its end: for the
        // crystal 1/60 + 5 - 2/60 s. The next step must complete it, which pins the duration to
        // the frame.
        platform().advance(c.seconds - 2.0 / 60);
        EXPECT_TRUE(body->isVisible());
        EXPECT_GT(body->getPositionY(), 700 - kH - 40);
        step();
        EXPECT_FALSE(body->isVisible());
        // With a window 960 high the end point is 700 - 960 - 40 = -300.
        EXPECT_EQ(body->getPosition(), Vec2(300, 700 - kH - 40));
        step();
        EXPECT_TRUE(liveItems().empty());
        EXPECT_EQ(body->getParent(), nullptr);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CItemTest, TwoItemsPickedUpInOneFrameBothCount) {
    bootItems();
    GameData* data = GameData::shareGameData();
    const int money = data->m_iMoney;
    const int coin = data->m_iCoin;
    CItemSprite* crystal = make(0, playerAt());
    // Ten points to the side still touches the plane, so both items are collected in the same
    // step.
    CItemSprite* power = make(4, playerAt() + Vec2(10, 0));
    ASSERT_NE(crystal, nullptr);
    ASSERT_NE(power, nullptr);
    step();
    EXPECT_EQ(player()->m_iScore, 5 + 50);
    EXPECT_EQ(data->m_iCoin, coin + 2);
    EXPECT_EQ(data->m_iMoney, money);
    EXPECT_TRUE(player()->isScheduled(&CPlayerSprite::shootMissile));
    step();
    EXPECT_TRUE(liveItems().empty());
}

TEST_F(CItemTest, PickUpIgnoresTheShieldButNotTheBox) {
    bootItems();
    // Shielded, the plane still collects what touches it.
    player()->m_bShield = true;
    // Both items are of the same kind, so only the distance to the plane can decide which of them
    // is collected.
    CItemSprite* near = make(6, playerAt() + Vec2(0, 200));
    ASSERT_NE(near, nullptr);
    CItemSprite* on = make(6, playerAt());
    ASSERT_NE(on, nullptr);
    const engine::RefPtr<engine::Sprite> nearBody = near->m_pSprite;
    step();
    // The collected item may still be read here, as it stays in the layer, hidden, until the next
    // step.
    EXPECT_FALSE(on->m_pSprite->isVisible());
    EXPECT_TRUE(nearBody->isVisible());
}

TEST_F(CItemTest, AFreedTagIsReusedLowestFirst) {
    bootQuietBattle();
    CItemSprite* first = make(1, {100, 800});
    ASSERT_NE(make(1, {200, 800}), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 0);
    // This marks the item for removal without a pick-up; the step after it frees the item and with
    // it tag 0, while the second item keeps tag 1.
    first->setDelFunc(nullptr);
    step();
    CItemSprite* next = make(2, {300, 800});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getTag(), 0);
    // Three items were made but the count stays at 2, because the third took over a freed tag
    // instead of a new one.
    EXPECT_EQ(items()->m_iTagCount, 2);
}

TEST_F(CItemTest, ADriftTooTallForItsRangeStillMovesAndEnds) {
    // An item at least half the screen tall leaves no room below for its drift: at exactly
    // half the range is 0, above it negative. It drifts right by a random amount and down by
    // half its height only.
    for (int height : {480, 700}) {
        SCOPED_TRACE(height);
        bootQuietBattle();
        CItemSprite* item = make(1, {100, 900});
        ASSERT_NE(item, nullptr);
        // The item's own timers would start another drift or change its kind during the 10 s
        // below, so they are stopped and randomMove is called by hand.
        item->unscheduleAllCallbacks();
        item->m_iHeight = height;
        // The drift begun when the item was made has to end first, or it would move the body along
        // with the one under test.
        item->m_pSprite->stopActionByTag(1);
        const Vec2 start = item->m_pSprite->getPosition();
        item->randomMove(0);
        platform().advance(10.0);
        const Vec2 end = item->m_pSprite->getPosition();
        // The integer half counts: a height of 480 moves the item down by 240, one of 700 by 350.
        EXPECT_FLOAT_EQ(end.y, start.y - static_cast<float>(height / 2));
        EXPECT_GE(end.x, start.x);
        // The random part to the right lies from 0 up to, but not including, half the window
        // width, here 320.
        EXPECT_LT(end.x, start.x + kW / 2);
        engine::Director::getInstance().reset();
    }
}

TEST_F(CItemTest, TheDriftSearchIsBoundedWhereNoPointIsFarEnough) {
    bootQuietBattle();
    CItemSprite* item = make(1, {25, 30});
    ASSERT_NE(item, nullptr);
    item->unscheduleAllCallbacks();
    // A window 100 x 100: every point the drift can pick lies within 100 of the body.
    engine::Director::getInstance().getOpenGLView()->setDesignResolutionSize(
        100, 100, engine::ResolutionPolicy::ShowAll);
    item->m_iHeight = 60;
    // Removes the drift that was chosen for the full-sized window, so that the action found under
    // tag 1 below can only come from the call in the small one.
    item->m_pSprite->stopAllActions();
    item->m_pSprite->setPosition(25, 30);
    // The call has to return even though no candidate point is far enough away; a search that went
    // on until it found one would hang here.
    item->randomMove(0);
    ASSERT_NE(item->m_pSprite->getActionByTag(1), nullptr);
    platform().advance(1.0);
    EXPECT_EQ(item->m_pSprite->getActionByTag(1), nullptr);
    // Half of the height 60 is taken off the start at 30, which gives 0.
    EXPECT_FLOAT_EQ(item->m_pSprite->getPositionY(), 0);
}

}  // namespace
}  // namespace game::test
