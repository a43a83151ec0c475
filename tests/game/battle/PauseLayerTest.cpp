#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/RecordingAudio.h"
#include "game/battle/OverlayTestSupport.h"
#include "menus/GameMapLayer.h"

namespace game::test {
namespace {

using engine::MusicState;

class PauseLayerTest : public OverlayTest {
protected:
    /// Boots a battle, lets it run a little and pauses it with the HUD's button.
    PauseLayer* pausedBattle() {
        bootBattle();
        step(5);
        pressPause();
        const std::vector<PauseLayer*> layers = childrenOf<PauseLayer>(battle());
        EXPECT_EQ(layers.size(), 1u);
        // A missing layer is reported by the check above and returned as null, so callers that use
        // the pointer assert on it first.
        return layers.empty() ? nullptr : layers.front();
    }

    /// The audio operations recorded since the last clearCalls(), by name.
    [[nodiscard]] static std::vector<std::string> audioOps() {
        std::vector<std::string> ops;
        for (const auto& call : audio().getCalls()) ops.push_back(call.op);
        return ops;
    }
};

TEST_F(PauseLayerTest, PanelWithContinueAboveBackAtTheCentre) {
    PauseLayer* layer = pausedBattle();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(picturesOf(layer), std::vector<std::string>{"pausebg.png"});
    EXPECT_EQ(childrenOf<engine::Sprite>(layer).front()->getPosition(),
              engine::Vec2(kW / 2, kH / 2));
    // The panel lies at -1 and the buttons' menu at 0, so the buttons are drawn over it.
    EXPECT_EQ(childrenOf<engine::Sprite>(layer).front()->getLocalZOrder(), -1);
    EXPECT_EQ(buttonsOf(layer), (std::vector<ShownButton>{
                                    {"continue_1.png", {kW / 2, kH / 2 + 40}, 0},
                                    {"back_1.png", {kW / 2, kH / 2 - 40}, 0},
                                }));
}

TEST_F(PauseLayerTest, ContinueRemovesTheLayerAndResumesGameAndAudio) {
    pausedBattle();
    // Drops what booting and pausing recorded; the comparison below is exact, in order as well as
    // content.
    audio().clearCalls();
    platform().tap({kW / 2, kH / 2 + 40});

    EXPECT_TRUE(childrenOf<PauseLayer>(battle()).empty());
    EXPECT_FALSE(isGamePaused());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"resumeAllEffects", "resumeBackgroundMusic"}));
    EXPECT_EQ(audio().getMusicState(), MusicState::Playing);
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
    EXPECT_FALSE(audio().areEffectsPaused());

    // The battle goes on.
    const float tileY = backgroundY();
    step(5);
    // The background scrolls downwards, so a smaller y after five frames proves that the battle is
    // running.
    EXPECT_LT(backgroundY(), tileY);
}

TEST_F(PauseLayerTest, BackLeadsToTheLevelMapWithTheStageMusicStillPlaying) {
    pausedBattle();
    audio().clearCalls();
    platform().tap({kW / 2, kH / 2 - 40});
    // Checked before the scene switch is run to its end: the tap itself lifts the pause.
    EXPECT_FALSE(isGamePaused());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"resumeAllEffects", "resumeBackgroundMusic"}));
    finishSceneSwitch();

    EXPECT_NE(runningScreen<GameMapLayer>(), nullptr);
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
    EXPECT_EQ(audio().getMusicState(), MusicState::Playing);
    // Leaving the battle must clear the static pointers into it.
    EXPECT_EQ(CGameManager::m_pPlayer, nullptr);
    EXPECT_EQ(CGameManager::m_pGameMessage, nullptr);
}

// How a battle ends while the player is already leaving it through the pause layer.
enum class LateEnd { Explosion, VictoryFlight };

class LeaveDuringTheEndTest : public PauseLayerTest,
                              public ::testing::WithParamInterface<LateEnd> {};

// Pause and back pressed in the last half second of the plane's explosion or of the victory
// flight: the end comes during the cross-fade, and must neither pause the game nor pay a win.
TEST_P(LeaveDuringTheEndTest, TheLevelMapComesUpAndPlays) {
    bootBattle();
    step(5);
    GameData* data = GameData::shareGameData();
    const int smallPlanes = data->m_iSmallPlane;
    const int maxLevel = data->m_iMaxLevel;
    if (GetParam() == LateEnd::Explosion) {
        player()->hurt(player()->m_iHp);
        step(60);  // of the explosion's 82 frames
    } else {
        player()->setWinMove();
        step(180);  // of the flight's 192 frames
    }
    pressPause();
    ASSERT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
    platform().tap({kW / 2, kH / 2 - 40});
    step(60);

    EXPECT_FALSE(isTransitionRunning());
    EXPECT_FALSE(isGamePaused());
    auto* map = runningScreen<GameMapLayer>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(data->m_iSmallPlane, smallPlanes);
    EXPECT_EQ(data->m_iMaxLevel, maxLevel);
    EXPECT_EQ(audio().getMusicFile(), "Music/Stage1.mp3");
    // The map answers: its back button leads on to the start menu.
    platform().tap({50, 50});
    finishSceneSwitch();
    EXPECT_EQ(runningScreen<GameMapLayer>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ends, LeaveDuringTheEndTest,
                         ::testing::Values(LateEnd::Explosion, LateEnd::VictoryFlight),
                         [](const ::testing::TestParamInfo<LateEnd>& end) {
                             return end.param == LateEnd::Explosion ? "Explosion" : "VictoryFlight";
                         });

}  // namespace
}  // namespace game::test
