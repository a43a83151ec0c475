/*
 * Drives the start menu through the test platform and checks its layout, mode buttons, timed
 * reward and flying plane. claimAt sets the manual clock, taps the reward button and returns the
 * notice's text, which the reward tests compare with the balances in memory, in the saved store
 * and on the labels. A payout depends on the time stored by the claim before it, so the order of
 * claims within a test matters. Tests that boot more than once reset the Director first, so the
 * new boot does not start on the old scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Random.h"
#include "engine/platform/FaultyDisk.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/GameMapLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace game::test {
namespace {

class StartMenuTest : public MenuTest {
protected:
    /// Seconds since the epoch of a local calendar time.
    static double localSeconds(int year, int month, int day, int hour, int minute, int second) {
        // std::tm counts years from 1900 and months from 0, so May 2024 is stored as tm_year 124
        // and tm_mon 4.
        std::tm time{};
        time.tm_year = year - 1900;
        time.tm_mon = month - 1;
        time.tm_mday = day;
        time.tm_hour = hour;
        time.tm_min = minute;
        time.tm_sec = second;
        // A negative value lets mktime work out whether daylight saving applies; 0 would claim
        // standard time and could move a summer date by an hour.
        time.tm_isdst = -1;
        return static_cast<double>(std::mktime(&time));
    }

    StartMenu* menu() { return screen<StartMenu>(); }

    /// Presses the reward button with the clock at `seconds`; returns the notice's text.
    std::string claimAt(double seconds) {
        engine::Clock::setManual(seconds);
        StartMenu* start = menu();
        if (start == nullptr) return "no start menu";
        // Faded notices stay children of the menu, so a second claim is recognised by the growth
        // in the count, not by a fixed total.
        const std::size_t before = start->getChildrenCount();
        tap(itemOf(start, "reward_1.png"));
        // The notice is the frame and the text, added last.
        if (start->getChildrenCount() != before + 2) return "no notice";
        // The newest notice is the last one drawn.
        std::vector<engine::LabelTTF*> labels = childrenOf<engine::LabelTTF>(start);
        // The z-order of 100 tells the notice's text from the balance labels, which are on the
        // menu too. Failures come back as text, so the caller's EXPECT_EQ prints the reason.
        if (labels.empty() || labels.back()->getLocalZOrder() != 100) return "no text";
        return labels.back()->getString();
    }
};

TEST_F(StartMenuTest, LayoutFollowsTheWindow) {
    for (engine::Size frame : {engine::Size{640, 960}, engine::Size{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(frame.width) + "x" + std::to_string(frame.height));
        engine::Director::getInstance().reset();
        bootToStartMenu(frame);
        StartMenu* start = menu();
        ASSERT_NE(start, nullptr);
        // Expected positions come from the window size in game units, which need not equal the
        // frame's pixels.
        const engine::Size win = engine::Director::getInstance().getWinSize();
        const float w = win.width;
        const float h = win.height;

        engine::Sprite* background = spriteOf(start, "mainbg.png");
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getTag(), 1);
        EXPECT_TRUE(near(background->getAnchorPoint(), engine::Vec2(0, 0)));
        EXPECT_TRUE(near(background->getPosition(), engine::Vec2(0, 0)));
        // The two axes scale separately, so the picture fills the window even when its shape is
        // not 2:3; a window height of 1200 would need a vertical scale of 1.25.
        EXPECT_FLOAT_EQ(background->getScaleX(), w / 640);
        EXPECT_FLOAT_EQ(background->getScaleY(), h / 960);
        EXPECT_FLOAT_EQ(background->getBoundingBox().size.height, h);

        engine::Sprite* title = spriteOf(start, "tile.png");
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(near(title->getPosition(),
                         engine::Vec2(w / 2, h - title->getContentSize().height - 100)));

        // The column: start, boss mode, abilities from the top, 20 units apart, centred.
        std::vector<engine::Menu*> menus = childrenOf<engine::Menu>(start);
        // The count is asserted, not just expected, because the code below indexes both menus.
        ASSERT_EQ(menus.size(), 2u);
        engine::Menu* column = menus[0];
        EXPECT_EQ(column->getTag(), StartMenu::kMenuTag);
        EXPECT_EQ(column->getLocalZOrder(), 1);
        std::vector<engine::MenuItemImage*> items = childrenOf<engine::MenuItemImage>(column);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(normalPictureOf(items[0]), "start_1.png");
        EXPECT_EQ(normalPictureOf(items[1]), "bossmode_1.png");
        EXPECT_EQ(normalPictureOf(items[2]), "abilities_1.png");
        for (int i = 0; i < 2; ++i) {
            // Y grows upwards, so the gap is the upper item's bottom edge minus the lower item's
            // top edge.
            const engine::Rect upper = items[i]->getBoundingBox();
            const engine::Rect lower = items[i + 1]->getBoundingBox();
            EXPECT_FLOAT_EQ(upper.getMinY() - lower.getMaxY(), 20);
        }
        // Item boxes are relative to the column, so opposite edges that cancel out mean it is
        // centred on its origin. Three items 60 high with two gaps of 20 would reach from 110 down
        // to -110.
        EXPECT_FLOAT_EQ(items[0]->getBoundingBox().getMaxY() + items[2]->getBoundingBox().getMinY(),
                        0);
        EXPECT_TRUE(near(centreOf(items[1]), engine::Vec2(w / 2, h / 2)));

        engine::Menu* rewardMenu = menus[1];
        EXPECT_EQ(rewardMenu->getTag(), StartMenu::kMenuTag);
        EXPECT_EQ(rewardMenu->getLocalZOrder(), 1);
        engine::MenuItemImage* reward = itemOf(start, "reward_1.png");
        ASSERT_NE(reward, nullptr);
        EXPECT_TRUE(near(centreOf(reward), engine::Vec2(w / 2, 150)));

        // The counters side by side in the bottom-right corner.
        std::vector<engine::Sprite*> frames = spritesOf(start, "coinsbg.png");
        ASSERT_EQ(frames.size(), 2u);
        const engine::Size box = frames[0]->getContentSize();
        EXPECT_TRUE(
            near(frames[0]->getPosition(), engine::Vec2(w - box.width / 2 - 10, box.height / 2)));
        // One and a half widths plus 20 leaves 10 units between the frames: with a width of 150
        // the centres lie 85 and 245 from the right edge.
        EXPECT_TRUE(near(frames[1]->getPosition(),
                         engine::Vec2(w - 1.5f * box.width - 20, box.height / 2)));
        engine::Sprite* coins = spriteOf(start, "coins.png");
        engine::Sprite* diamond = spriteOf(start, "diamond.png");
        ASSERT_NE(coins, nullptr);
        ASSERT_NE(diamond, nullptr);
        EXPECT_TRUE(
            near(coins->getPosition(),
                 engine::Vec2(w - box.width / 2 - 10, coins->getContentSize().height / 2 + 25)));
        EXPECT_TRUE(near(
            diamond->getPosition(),
            engine::Vec2(w - 1.5f * box.width - 20, diamond->getContentSize().height / 2 + 20)));
        // The money label shows gold and the coin label shows diamonds; a new profile starts with
        // 2000 and 200.
        EXPECT_EQ(start->getMoneyLabel()->getString(), "2000");
        EXPECT_EQ(start->getCoinLabel()->getString(), "200");
        EXPECT_FLOAT_EQ(start->getMoneyLabel()->getFontSize(), 24);
        EXPECT_TRUE(near(start->getMoneyLabel()->getPosition(),
                         coins->getPosition() - engine::Vec2(0, 30)));
        EXPECT_TRUE(near(start->getCoinLabel()->getPosition(),
                         diamond->getPosition() - engine::Vec2(0, 30)));

        engine::Sprite* plane = start->getPlane();
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->getTag(), StartMenu::kPlaneTag);
        EXPECT_EQ(plane->getPictureName(), "plane1-1.png");
        EXPECT_GT(plane->getContentSize().width, 0);
    }
}

TEST_F(StartMenuTest, BalancesShownAreThoseStored) {
    launch({kW, kH});
    // The balances change after launch but before the wait for the menu, so labels filled with the
    // starting 2000 and 200 would fail.
    data()->setMoney(12345);
    data()->setCoin(67);
    platform().advance(1.0);
    waitForScreen();
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getMoneyLabel()->getString(), "12345");
    EXPECT_EQ(menu()->getCoinLabel()->getString(), "67");
}

TEST_F(StartMenuTest, ModeButtonsLeadToTheirScreens) {
    struct Case {
        const char* button;
        int modeBefore;
        int modeAfter;
        bool hangar;
    };
    // The first two cases start in the other mode, so a button that leaves the mode alone fails.
    // The abilities button must not touch it, hence one case for each mode.
    const std::vector<Case> cases = {
        {"start_1.png", 2, 1, true},
        {"bossmode_1.png", 1, 2, true},
        {"abilities_1.png", 2, 2, false},
        {"abilities_1.png", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        engine::Director::getInstance().reset();
        restartProcess();
        bootToStartMenu();
        ASSERT_NE(menu(), nullptr);
        data()->m_iGameMode = c.modeBefore;
        tap(itemOf(menu(), c.button));
        waitForScreen();
        EXPECT_EQ(data()->m_iGameMode, c.modeAfter);
        if (c.hangar) {
            EXPECT_NE(screen<PlaneLayer>(), nullptr);
        } else {
            EXPECT_NE(screen<ShengJiLayer>(), nullptr);
        }
    }
}

// The expected values fit 10 gold a whole minute up to 2000, and one diamond per five whole
// minutes: 12 minutes give 120 gold and 12 / 5 = 2 diamonds. Past 200 minutes the diamonds jump
// from 40 to a flat 200, which the cases at 200 and 201 pin down.
TEST_F(StartMenuTest, RewardTable) {
    struct Case {
        const char* name;
        double minutesAfter;
        int diamonds;
        int gold;
    };
    // Each case claims once at the base time and then again the given minutes later.
    const std::vector<Case> cases = {
        {"same minute", 0.5, 0, 0},         {"4 minutes", 4, 0, 40},
        {"12 minutes", 12, 2, 120},         {"100 minutes", 100, 20, 1000},
        {"200 minutes", 200, 40, 2000},     {"201 minutes", 201, 200, 2000},
        {"a week", 7 * 24 * 60, 200, 2000}, {"clock set back", -90, 0, 0},
    };
    // The base falls on second 0, so the half-minute case ends at 10:00:30, still within the same
    // minute.
    const double base = localSeconds(2024, 5, 15, 10, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Director::getInstance().reset();
        restartProcess();
        // SQLite can keep committed data in the -wal file beside the database, so the side files
        // go too. Otherwise a case could inherit the last one's balances and claim time. Removing
        // a file that does not exist is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(writablePath(std::string("UserDefault.sqlite") + suffix));
        }
        bootToStartMenu();
        ASSERT_NE(menu(), nullptr);

        // The first claim ever counts from year 1900: the full payout.
        EXPECT_EQ(claimAt(base), "diamonds:200\ngold:2000");
        // The starting 2000 gold and 200 diamonds plus the full payout of 2000 and 200.
        EXPECT_EQ(data()->m_iMoney, 4000);
        EXPECT_EQ(data()->m_iCoin, 400);

        EXPECT_EQ(claimAt(base + c.minutesAfter * 60),
                  "diamonds:" + std::to_string(c.diamonds) + "\ngold:" + std::to_string(c.gold));
        EXPECT_EQ(data()->m_iMoney, 4000 + c.gold);
        EXPECT_EQ(data()->m_iCoin, 400 + c.diamonds);
        // Memory, the saved store and the labels are checked separately, since a claim has to
        // update all three.
        EXPECT_EQ(stored("money"), 4000 + c.gold);
        EXPECT_EQ(stored("coin"), 400 + c.diamonds);
        EXPECT_EQ(menu()->getMoneyLabel()->getString(), std::to_string(4000 + c.gold));
        EXPECT_EQ(menu()->getCoinLabel()->getString(), std::to_string(400 + c.diamonds));
    }
}

TEST_F(StartMenuTest, ClaimStoresTheLocalMinuteAndANewClaimCountsFromIt) {
    bootToStartMenu();
    // Twelve minutes after this the clock shows 00:10:30 on 1 January, so year, month, day and
    // hour all change and comparing single fields would give a wrong gap.
    const double back = localSeconds(2024, 12, 31, 23, 58, 30);
    claimAt(back);
    const std::time_t when = static_cast<std::time_t>(back);
    std::tm local{};
    localtime_r(&when, &local);
    // The fields are stored raw as std::tm holds them: 31 December 2024 gives year 124, month 11
    // and, in a leap year counted from 0, yday 365.
    EXPECT_EQ(stored("year"), local.tm_year);
    EXPECT_EQ(stored("month"), local.tm_mon);
    EXPECT_EQ(stored("day"), local.tm_mday);
    EXPECT_EQ(stored("wday"), local.tm_wday);
    EXPECT_EQ(stored("yday"), local.tm_yday);
    EXPECT_EQ(stored("hour"), local.tm_hour);
    EXPECT_EQ(stored("minute"), local.tm_min);

    // Across the turn of the year, 12 whole minutes later.
    EXPECT_EQ(claimAt(back + 12 * 60), "diamonds:2\ngold:120");
    // The clock set back pays nothing, but the next claim counts from the time it showed.
    EXPECT_EQ(claimAt(back - 60 * 60), "diamonds:0\ngold:0");
    // This is 100 minutes after the set-back claim but only 28 after the one before it. Had the
    // set-back claim not been stored, the payout would be 5 diamonds and 280 gold.
    EXPECT_EQ(claimAt(back - 60 * 60 + 100 * 60), "diamonds:20\ngold:1000");
}

// The claim (both balances and the seven keys of its time) is one commit: a kill or a power cut
// leaves all of it or none, never a torn date that pays nothing for months.
TEST_F(StartMenuTest, AClaimIsOneCommit) {
    engine::test::FaultyDisk disk;
    // Restarting after `disk` exists lets the game open its store with the disk already in place.
    restartProcess();
    bootToStartMenu();
    GameData::shareGameData()->addMoney(1);  // The log exists from here on.
    // Counting starts after the boot and the addMoney above, so the difference covers the claim
    // alone.
    const int before = disk.syncs();
    EXPECT_EQ(claimAt(localSeconds(2024, 5, 15, 10, 0, 0)), "diamonds:200\ngold:2000");
    EXPECT_EQ(disk.syncs() - before, 1);
    engine::Director::getInstance().reset();
    restartProcess();
    // 2000 at the start, 1 added above and 2000 from the claim, read back after a restart and so
    // not from the old process's memory.
    EXPECT_EQ(stored("money"), 4001);
    EXPECT_EQ(stored("coin"), 400);
    EXPECT_EQ(stored("minute"), 0);
    EXPECT_EQ(stored("hour"), 10);
    restartProcess();
}

TEST_F(StartMenuTest, SecondsAreIgnoredOnBothSides) {
    bootToStartMenu();
    claimAt(localSeconds(2024, 5, 15, 10, 0, 0));
    EXPECT_EQ(claimAt(localSeconds(2024, 5, 15, 10, 0, 59)), "diamonds:0\ngold:0");
    // Only one second after the previous claim, yet it pays for a minute, because 10:00 and 10:01
    // are compared without their seconds.
    EXPECT_EQ(claimAt(localSeconds(2024, 5, 15, 10, 1, 0)), "diamonds:0\ngold:10");
}

TEST_F(StartMenuTest, RewardSurvivesARestartAndTheNoticeFades) {
    bootToStartMenu();
    const double base = localSeconds(2024, 5, 15, 10, 0, 0);
    claimAt(base);
    StartMenu* start = menu();
    engine::LabelTTF* text = labelOf(start, "diamonds:200\ngold:2000");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLocalZOrder(), 100);
    EXPECT_EQ(text->getFontName(), "CourierNewPS-BoldItalicMT");
    EXPECT_FLOAT_EQ(text->getFontSize(), 24);
    EXPECT_TRUE(near(text->getPosition(), engine::Vec2(kW / 2, kH / 2)));
    std::vector<engine::Sprite*> frames = spritesOf(start, "kuang.png");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->getLocalZOrder(), 1);
    platform().advance(2.1);
    EXPECT_EQ(text->getOpacity(), 0);
    EXPECT_EQ(frames[0]->getOpacity(), 0);
    // The faded notice is transparent but not removed, so code that counts the menu's children
    // must allow for it.
    EXPECT_EQ(text->getParent(), start);

    engine::Director::getInstance().reset();
    restartProcess();
    bootToStartMenu();
    EXPECT_EQ(menu()->getMoneyLabel()->getString(), "4000");
    EXPECT_EQ(menu()->getCoinLabel()->getString(), "400");
    // A lost claim time would make this count as a first claim and pay the full 200 and 2000.
    EXPECT_EQ(claimAt(base + 100 * 60), "diamonds:20\ngold:1000");
}

TEST_F(StartMenuTest, FlyingPlaneComesBackFromTheBottomAfterPassingTheTop) {
    // A fixed seed makes the plane's random flight repeatable.
    engine::random::seed(7);
    bootToStartMenu();
    StartMenu* start = menu();
    ASSERT_NE(start, nullptr);
    engine::Sprite* plane = start->getPlane();
    int passes = 0;
    // At 60 frames a second this allows 40 seconds, cut short after five passes.
    for (int frame = 0; frame < 60 * 40 && passes < 5; ++frame) {
        platform().step();
        if (plane->getPositionY() <= kH) continue;
        ++passes;
        // Within 0.1 s (and the frame it takes the step to run) the plane is back at the
        // bottom of the screen.
        float lowest = plane->getPositionY();
        // Six frames make 0.1 s, and the seventh is the one the step needs. They count towards the
        // frame limit too.
        for (int k = 0; k < 7; ++k) {
            platform().step();
            ++frame;
            // The minimum is kept because the plane may already be climbing again by the last of
            // these frames.
            lowest = std::min(lowest, plane->getPositionY());
        }
        EXPECT_LT(lowest, kH / 2) << "pass " << passes;
        // Waits until the plane is below the top edge, so that one pass is not counted twice.
        while (plane->getPositionY() > kH && frame < 60 * 40) {
            platform().step();
            ++frame;
        }
    }
    // Without this the test would pass with nothing checked if the plane never left the top.
    EXPECT_GE(passes, 3);
}

}  // namespace
}  // namespace game::test
