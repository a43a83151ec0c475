#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/KeyValueStore.h"
#include "game/battle/OverlayTestSupport.h"

namespace game::test {
namespace {

using engine::Vec2;

// The overlays of a battle and how a player brings each up.
enum class Overlay { Pause, Victory, DefeatWithRelive, DefeatOnTheLastLife };

const char* nameOf(Overlay overlay) {
    switch (overlay) {
        case Overlay::Pause:
            return "pause";
        case Overlay::Victory:
            return "victory";
        case Overlay::DefeatWithRelive:
            return "defeat with a life left";
        case Overlay::DefeatOnTheLastLife:
            return "defeat on the last life";
    }
    return "?";
}

// What a player's touches could change, as the screen and the store show it.
struct Look {
    int smallPlanes;
    std::size_t pauseLayers;
    std::size_t resultLayers;
    std::size_t wingmen;
    Vec2 plane;
    bool paused;
    float background;
    bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Look& look) {
    return out << "smallplane " << look.smallPlanes << ", " << look.pauseLayers << " pause layers, "
               << look.resultLayers << " result layers, " << look.wingmen << " wingmen, plane at ("
               << look.plane.x << ", " << look.plane.y << "), "
               << (look.paused ? "paused" : "running") << ", background at " << look.background;
}

// Where the continue button of the pause panel lies.
constexpr Vec2 kPauseContinue{320, 480 + 40};

class OverlayTouchTest : public OverlayTest {
protected:
    void raise(Overlay overlay) {
        switch (overlay) {
            case Overlay::Pause:
                pressPause();
                break;
            case Overlay::Victory:
                winLevel();
                break;
            case Overlay::DefeatWithRelive:
                killPlayer(3);
                break;
            case Overlay::DefeatOnTheLastLife:
                killPlayer(1);
                break;
        }
    }

    [[nodiscard]] Vec2 wingmanButtonAt() const {
        const engine::Node* menu = nullptr;
        for (engine::Menu* found : childrenOf<engine::Menu>(battle())) {
            if (found->getTag() == CGameManager::kWingmanMenuTag) menu = found;
        }
        if (menu == nullptr) return {};
        const engine::Node* button = menu->getChildByTag(CGameManager::kWingmanButtonTag);
        return menu->convertToWorldSpace(button->getPosition());
    }

    /// The planes on the battle layer besides the player's: the wingmen.
    [[nodiscard]] std::size_t wingmenShown() const {
        return childrenOf<CPlayerSprite>(battle()).size() - 1;
    }

    [[nodiscard]] Look look() const {
        return {engine::KeyValueStore::getInstance().getIntegerForKey("smallplane", -1),
                childrenOf<PauseLayer>(battle()).size(),
                childrenOf<CGameOver>(battle()).size(),
                wingmenShown(),
                player()->m_pSprite->getPosition(),
                isGamePaused(),
                backgroundY()};
    }

    /// A finger put down on the plane, dragged 150 units up and to the right, and lifted.
    void dragThePlane() {
        const Vec2 from = player()->m_pSprite->getPosition();
        platform().touchBegan(from);
        step();
        platform().touchMoved(from + Vec2(150, 150));
        step();
        platform().touchEnded(from + Vec2(150, 150));
        step();
    }
};

TEST_F(OverlayTouchTest, NothingUnderAnOverlayTakesATouchOrResumesTheBattle) {
    for (Overlay overlay : {Overlay::Pause, Overlay::Victory, Overlay::DefeatWithRelive,
                            Overlay::DefeatOnTheLastLife}) {
        SCOPED_TRACE(nameOf(overlay));
        bootBattle();
        GameData::shareGameData()->setSmallPlane(3);
        step();
        raise(overlay);
        const Look before = look();
        ASSERT_TRUE(before.paused);

        // The pause button (and over a result panel the continue of the pause panel it would
        // add), the wingman button and the plane itself.
        pressPause();
        if (overlay != Overlay::Pause) platform().tap(kPauseContinue);
        platform().tap(wingmanButtonAt());
        dragThePlane();
        step(30);

        EXPECT_EQ(look(), before);
        EXPECT_EQ(wingmenShown(), 0u);
        EXPECT_EQ(before.pauseLayers, overlay == Overlay::Pause ? 1u : 0u);
        EXPECT_EQ(before.resultLayers, overlay == Overlay::Pause ? 0u : 1u);
        engine::Director::getInstance().reset();
    }
}

TEST_F(OverlayTouchTest, AFingerAlreadyDownSteersNothingWhileTheBattleIsPaused) {
    for (Overlay overlay : {Overlay::Pause, Overlay::Victory, Overlay::DefeatWithRelive}) {
        SCOPED_TRACE(nameOf(overlay));
        bootBattle();
        step();
        // One finger flies the plane...
        const Vec2 start = player()->m_pSprite->getPosition();
        platform().touchBegan(start);
        step();
        platform().touchMoved(start + Vec2(40, 0));
        step();
        ASSERT_EQ(player()->m_pSprite->getPosition(), start + Vec2(40, 0));

        // ...while another presses pause, or the battle ends under it.
        if (overlay == Overlay::Pause) {
            platform().touchBegan(pauseButtonAt(), 1);
            step();
            platform().touchEnded(pauseButtonAt(), 1);
            step();
            ASSERT_EQ(childrenOf<PauseLayer>(battle()).size(), 1u);
        } else {
            raise(overlay);
        }
        ASSERT_TRUE(isGamePaused());
        const Vec2 held = player()->m_pSprite->getPosition();
        platform().touchMoved(held + Vec2(-200, 300));
        step();
        platform().touchEnded(held + Vec2(-200, 300));
        step();
        EXPECT_EQ(player()->m_pSprite->getPosition(), held);
        engine::Director::getInstance().reset();
    }
}

}  // namespace
}  // namespace game::test
