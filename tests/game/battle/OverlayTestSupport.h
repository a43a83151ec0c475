#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/CGameMap.h"
#include "battle/CGameMessage.h"
#include "battle/CGameOver.h"
#include "battle/PauseLayer.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/RegistryJavaBridge.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/battle/BattleTestSupport.h"

namespace game::test {

/// One button of an overlay as the player sees it: the picture of its normal look, where its
/// centre lies on the screen, and the z-order of its menu.
struct ShownButton {
    std::string picture;
    engine::Vec2 at;
    int zOrder = 0;
    bool operator==(const ShownButton&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownButton& button) {
    return out << button.picture << " at (" << button.at.x << ", " << button.at.y << ") z "
               << button.zOrder;
}

/// A battle on the stage with helpers to reach the HUD and the overlays and to press their
/// buttons with real taps.
class OverlayTest : public BattleTest {
protected:
    void TearDown() override {
        engine::JavaBridge::setInstance(nullptr);
        BattleTest::TearDown();
    }

    [[nodiscard]] static CGameMessage* hud() { return CGameManager::m_pGameMessage; }

    /// Where the HUD's pause button lies on the screen.
    [[nodiscard]] static engine::Vec2 pauseButtonAt() {
        return hud()->getChildByTag(CGameMessage::kPauseMenuTag)->getPosition();
    }

    void pressPause() { platform().tap(pauseButtonAt()); }

    /// Destroys the player's plane with `lives` lives before the hit and runs the explosion to
    /// its end, which raises the result layer.
    void killPlayer(int lives) {
        player()->m_iLives = lives;
        player()->hurt(player()->m_iHp);
        platform().advance(1.4);
    }

    /// Ends the victory flight: the next frame of the battle raises the result layer.
    void winLevel() {
        player()->m_bWin = true;
        step();
    }

    /// The only result layer on the battle, or null (with a failure) when there is not exactly
    /// one.
    [[nodiscard]] CGameOver* resultLayer() const {
        const std::vector<CGameOver*> results = childrenOf<CGameOver>(battle());
        EXPECT_EQ(results.size(), 1u);
        return results.size() == 1 ? results.front() : nullptr;
    }

    /// The buttons of an overlay, in drawing order.
    [[nodiscard]] std::vector<ShownButton> buttonsOf(const engine::Node* layer) const {
        std::vector<ShownButton> found;
        for (engine::Menu* menu : childrenOf<engine::Menu>(layer)) {
            for (auto* item : childrenOf<engine::MenuItemImage>(menu)) {
                auto* normal = dynamic_cast<engine::Sprite*>(item->getNormalImage());
                found.push_back({normal != nullptr ? normal->getPictureName() : std::string(),
                                 menu->convertToWorldSpace(item->getPosition()),
                                 menu->getLocalZOrder()});
            }
        }
        return found;
    }

    /// The sprites of an overlay that are not buttons, by picture name.
    [[nodiscard]] std::vector<std::string> picturesOf(const engine::Node* layer) const {
        std::vector<std::string> found;
        for (engine::Sprite* sprite : childrenOf<engine::Sprite>(layer)) {
            found.push_back(sprite->getPictureName());
        }
        return found;
    }

    /// Runs frames until the scene switch that was requested has finished (at most 3 s).
    void finishSceneSwitch() {
        step();
        for (int i = 0; i < 180 && isTransitionRunning(); ++i) step();
    }

    [[nodiscard]] static bool isTransitionRunning() {
        return dynamic_cast<engine::TransitionCrossFade*>(
                   engine::Director::getInstance().getRunningScene()) != nullptr;
    }

    /// The screen layer of the running scene, if it is a T.
    template <class T>
    [[nodiscard]] static T* runningScreen() {
        engine::Scene* running = engine::Director::getInstance().getRunningScene();
        if (running == nullptr || running->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(running->getChildren().front());
    }

    /// Where the background's first tile stands: it moves every frame the battle runs.
    [[nodiscard]] static float backgroundY() {
        return CGameManager::m_pGameMap->m_pTile1->getPositionY();
    }

    [[nodiscard]] static bool isGamePaused() { return engine::Director::getInstance().isPaused(); }
};

}  // namespace game::test
