/*
 * Tests the battle's HUD: where its counter, pause button and hit-point bar stand, how values
 * reach them and what a pause does. The HUD fetches its values frame by frame, so a test changes
 * the game data or the player's hit points, steps once and then reads the label or bar. A win is
 * the exception and shows without a step. Pausing stops the whole battle, and the scrolling
 * background serves as the sign that it stands still or runs again.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudio.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/MenuItemToggle.h"
#include "game/battle/OverlayTestSupport.h"

namespace game::test {
namespace {

using engine::MusicState;
using engine::Vec2;

// The empty subclass gives the tests below a suite name of their own.
class CGameMessageTest : public OverlayTest {};

TEST_F(CGameMessageTest, LaysOutCounterPauseButtonAndHpBar) {
    bootBattle();
    CGameMessage* message = hud();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getParent(), battle());

    engine::LabelAtlas* counter = message->m_pSmallPlaneLabel;
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getParent(), message);
    EXPECT_EQ(counter->getLocalZOrder(), 0);
    EXPECT_EQ(counter->getPosition(), Vec2(40, 120));
    EXPECT_NE(counter->getTexture(), nullptr);

    // The pause button: a toggle of two "pause.png" items, 10 units from the right edge and
    // resting on the bottom edge.
    engine::Node* pauseMenu = message->getChildByTag(CGameMessage::kPauseMenuTag);
    ASSERT_NE(dynamic_cast<engine::Menu*>(pauseMenu), nullptr);
    EXPECT_EQ(pauseMenu->getLocalZOrder(), 1);
    ASSERT_EQ(pauseMenu->getChildrenCount(), 1u);
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(pauseMenu->getChildren().front());
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->getSubItems().size(), 2u);
    for (const auto& sub : toggle->getSubItems()) {
        auto* image = dynamic_cast<engine::MenuItemImage*>(sub.get());
        ASSERT_NE(image, nullptr);
        // Each of the two toggle items has a normal and a selected look. All four use the same
        // picture, so the button looks alike in every state.
        for (engine::Node* look : {image->getNormalImage(), image->getSelectedImage()}) {
            auto* sprite = dynamic_cast<engine::Sprite*>(look);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getPictureName(), "pause.png");
        }
    }
    const engine::Size button = toggle->getSubItems()[0]->getContentSize();
    EXPECT_GT(button.width, 0);
    // The toggle's position is relative to its menu, so it is converted before being compared with
    // window coordinates. A button of 60 x 50 would have its centre 40 from the right edge and 25
    // above the bottom.
    EXPECT_EQ(pauseMenu->convertToWorldSpace(toggle->getPosition()),
              Vec2(kW - button.width / 2 - 10, button.height / 2));

    auto* frame = dynamic_cast<engine::Sprite*>(message->getChildByTag(CGameMessage::kHpFrameTag));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPictureName(), "myhpbg.png");
    EXPECT_EQ(frame->getLocalZOrder(), 1000);
    EXPECT_EQ(frame->getPosition(), Vec2(kW / 2, 40));

    engine::ProgressTimer* bar = message->m_pHpBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), message);
    EXPECT_EQ(bar->getLocalZOrder(), 1000);
    EXPECT_EQ(bar->getPosition(), Vec2(kW / 2 + 1, 32));
    ASSERT_NE(bar->getSprite(), nullptr);
    EXPECT_EQ(bar->getSprite()->getPictureName(), "blood.png");
    // A horizontal bar that fills from its left end.
    EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0.5f));
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(1, 0));
}

TEST_F(CGameMessageTest, CounterStartsAtZeroThenShowsTheStoredCount) {
    launch({kW, kH});
    // This HUD is created without a battle round it, so the test calls showScore() itself where a
    // running battle would do so by frames.
    CGameMessage* message = CGameMessage::create();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_pSmallPlaneLabel->getString(), "0");

    const std::vector<std::pair<int, std::string>> cases = {{0, "0"}, {12, "12"}, {7, "7"}};
    for (const auto& [count, text] : cases) {
        SCOPED_TRACE(count);
        GameData::shareGameData()->setSmallPlane(count);
        message->showScore();
        EXPECT_EQ(message->m_pSmallPlaneLabel->getString(), text);
        // The width follows the number of digits: "12" is two digit widths and "7" is one.
        EXPECT_FLOAT_EQ(message->m_pSmallPlaneLabel->getContentSize().width,
                        static_cast<float>(CGameMessage::kDigitWidth * text.size()));
    }
}

TEST_F(CGameMessageTest, CounterChangesInTheFrameAfterAWingmanCallAndAtOnceOnAWin) {
    bootBattle();
    GameData::shareGameData()->setSmallPlane(12);
    // Brings the label to 12 first, so the drop to 11 below can come only from the wingman call.
    step();
    EXPECT_EQ(hud()->m_pSmallPlaneLabel->getString(), "12");

    // Nothing pushes the count: the HUD reads it in its next frame.
    std::string logged;
    engine::Log::setSink([&logged](const std::string& line) { logged += line; });
    battle()->shoot(nullptr);
    engine::Log::setSink({});
    EXPECT_EQ(logged, "cout==12");
    // The stored count is already 11 here, while the label still shows what it read in the last
    // frame.
    EXPECT_EQ(hud()->m_pSmallPlaneLabel->getString(), "12");
    step();
    EXPECT_EQ(hud()->m_pSmallPlaneLabel->getString(), "11");

    // A win adds one small plane; the HUD shows it at once beside the victory panel, although
    // the game stands paused from then on.
    winLevel();
    // The wingman call left 11, and the win brings it back to 12.
    EXPECT_EQ(GameData::shareGameData()->m_iSmallPlane, 12);
    EXPECT_EQ(hud()->m_pSmallPlaneLabel->getString(), "12");
    CGameOver* result = resultLayer();
    ASSERT_NE(result, nullptr);
    result->back(nullptr);
    step();
    // Leaving the result layer must not count the win a second time, which would show 13.
    EXPECT_EQ(hud()->m_pSmallPlaneLabel->getString(), "12");
}

TEST_F(CGameMessageTest, BarShowsHitPointsAsAnUnclampedPercentage) {
    bootBattle();
    struct Case {
        int hp;
        int maxHp;
        float percentage;
    };
    // The percentage is hp * 100 / maxHp. 37 of 50 gives 74, and 1 of 3 shows that the division is
    // not done in integers. More than the maximum or less than zero goes through as it is: 60 of
    // 50 gives 120 and -5 of 50 gives -10.
    const std::vector<Case> cases = {
        {50, 50, 100}, {0, 50, 0}, {37, 50, 74}, {1, 3, 100.0f / 3}, {60, 50, 120}, {-5, 50, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " of " << c.maxHp);
        player()->m_iHp = c.hp;
        player()->m_iMaxHp = c.maxHp;
        step();
        EXPECT_FLOAT_EQ(hud()->m_pHpBar->getPercentage(), c.percentage);
    }
    // A full bar shows the whole picture, an empty one nothing.
    player()->m_iHp = player()->m_iMaxHp;
    step();
    EXPECT_FLOAT_EQ(hud()->m_pHpBar->getShownRect().size.width,
                    hud()->m_pHpBar->getContentSize().width);
    player()->m_iHp = 0;
    step();
    EXPECT_FLOAT_EQ(hud()->m_pHpBar->getShownRect().size.width, 0);
}

TEST_F(CGameMessageTest, APlaneWithoutFullHitPointsShowsAnEmptyBar) {
    bootBattle();
    player()->m_iHp = 0;
    player()->m_iMaxHp = 0;
    step();
    // In floating point 0 / 0 is not a number and compares unequal to 0, so a maximum of 0 has to
    // be handled before the division.
    EXPECT_FLOAT_EQ(hud()->m_pHpBar->getPercentage(), 0);
}

TEST_F(CGameMessageTest, PausePausesGameMusicAndEffectsAndAddsAPauseLayer) {
    bootBattle();
    step();
    // Clears the record after the first frame, so that the entries at 0 and 1 below come from the
    // pause.
    audio().clearCalls();
    pressPause();

    EXPECT_TRUE(isGamePaused());
    EXPECT_EQ(audio().getMusicState(), MusicState::Paused);
    EXPECT_TRUE(audio().areEffectsPaused());
    const std::vector<engine::RecordingAudio::Call> calls = audio().getCalls();
    // At least two, because only the order of the first two matters: the music is paused before
    // the effects. Later calls are allowed.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "pauseBackgroundMusic");
    EXPECT_EQ(calls[1].op, "pauseAllEffects");
    const std::vector<PauseLayer*> layers = childrenOf<PauseLayer>(battle());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->getLocalZOrder(), 9999);
    // Without a tag the pause layer cannot be fetched by getChildByTag, which is why it is found
    // by its type.
    EXPECT_EQ(layers[0]->getTag(), engine::kInvalidTag);

    // The battle stands still: the background no longer scrolls.
    const float tileY = backgroundY();
    step(10);
    EXPECT_EQ(backgroundY(), tileY);
}

TEST_F(CGameMessageTest, TwoPressesOfPauseMakeOnePauseAndOneContinueEndsIt) {
    bootBattle();
    step();
    pressPause();
    // The second press comes while the game is already paused and must not stack another panel, or
    // one continue would leave one behind.
    pressPause();
    EXPECT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
    EXPECT_TRUE(isGamePaused());

    // The continue button of the one panel.
    platform().tap({kW / 2, kH / 2 + 40});
    EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
    EXPECT_FALSE(isGamePaused());
    // The position is read after the continue, so a difference ten frames later means the map
    // scrolls again.
    const float tileY = backgroundY();
    step(10);
    EXPECT_NE(backgroundY(), tileY);
}

}  // namespace
}  // namespace game::test
