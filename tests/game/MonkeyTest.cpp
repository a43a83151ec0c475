#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameMessage.h"
#include "battle/CGameOver.h"
#include "battle/PauseLayer.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/core/Clock.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Widget.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/MoneyLayer.h"

namespace game::test {
namespace {

// A seeded monkey: random taps and drags over every screen, most of them on something that can
// be pressed, and now and then the end of a battle (the plane destroyed, the boss's victory
// flight) so that the result panels come up often. After every action the game must still
// answer: a cross-fade ends, and a paused game shows the panel that resumes it.
class MonkeyTest : public MenuTest {
protected:
    void TearDown() override {
        engine::Clock::setReal();
        MenuTest::TearDown();
    }

    [[nodiscard]] static engine::Scene* running() {
        return engine::Director::getInstance().getRunningScene();
    }

    /// The nodes a finger can press on the running scene: shown with all their ancestors,
    /// enabled, in a menu that is enabled, their centre in the window.
    [[nodiscard]] static std::vector<engine::Vec2> pressable() {
        std::vector<engine::Vec2> found;
        std::function<void(engine::Node*, bool)> walk = [&](engine::Node* node, bool enabled) {
            if (!node->isVisible()) return;
            if (auto* menu = dynamic_cast<engine::Menu*>(node)) enabled = menu->isEnabled();
            const auto* item = dynamic_cast<engine::MenuItem*>(node);
            const auto* widget = dynamic_cast<engine::Widget*>(node);
            if (enabled && ((item != nullptr && item->isEnabled()) ||
                            (widget != nullptr && widget->isEnabled()))) {
                const engine::Rect box = node->getWorldBoundingBox();
                const engine::Vec2 centre(box.getMidX(), box.getMidY());
                if (centre.x >= 0 && centre.x <= kW && centre.y >= 0 && centre.y <= kH)
                    found.push_back(centre);
            }
            for (engine::Node* child : node->getChildren()) walk(child, enabled);
        };
        // An overlay takes every touch: only its own buttons can be pressed then.
        engine::Node* root = running();
        if (root != nullptr) {
            for (engine::Node* screen : root->getChildren()) {
                int front = -1;
                for (engine::Node* child : screen->getChildren()) {
                    const bool overlay = dynamic_cast<PauseLayer*>(child) != nullptr ||
                                         dynamic_cast<CGameOver*>(child) != nullptr ||
                                         dynamic_cast<MoneyLayer*>(child) != nullptr;
                    if (overlay && child->getLocalZOrder() > front) {
                        front = child->getLocalZOrder();
                        root = child;
                    }
                }
            }
            walk(root, true);
        }
        return found;
    }

    /// The classes of the running scene's layers and of their direct children that are
    /// overlays.
    [[nodiscard]] static std::vector<std::string> shownScreens() {
        std::vector<std::string> names;
        engine::Scene* scene = running();
        if (scene == nullptr || isTransitionRunning()) return names;
        for (engine::Node* screen : scene->getChildren()) {
            names.emplace_back(screen->getClassName());
            for (engine::Node* child : screen->getChildren()) {
                if (dynamic_cast<PauseLayer*>(child) || dynamic_cast<CGameOver*>(child) ||
                    dynamic_cast<MoneyLayer*>(child))
                    names.emplace_back(child->getClassName());
            }
        }
        return names;
    }

    /// Whether the game answers: no cross-fade outlasts its half second by much, and a paused
    /// game shows the panel whose buttons resume it.
    [[nodiscard]] ::testing::AssertionResult answers() {
        for (int frame = 0; isTransitionRunning(); ++frame) {
            if (frame > 45) return ::testing::AssertionFailure() << "a cross-fade never ends";
            platform().step();
        }
        if (!engine::Director::getInstance().isPaused()) return ::testing::AssertionSuccess();
        const std::vector<std::string> shown = shownScreens();
        for (const std::string& name : shown) {
            if (name == "PauseLayer" || name == "CGameOver") return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "paused with no panel to resume it";
    }

    void act(std::mt19937& random) {
        auto below = [&random](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        auto anywhere = [&] {
            return engine::Vec2(static_cast<float>(below(static_cast<int>(kW))),
                                static_cast<float>(below(static_cast<int>(kH))));
        };
        const int roll = below(100);
        CPlayerSprite* plane = CGameManager::m_pPlayer;
        const bool flying = plane != nullptr && plane->m_pSprite->isVisible() &&
                            !engine::Director::getInstance().isPaused();
        if (flying && roll < 15) {
            // The end of a battle, and often pause and back pressed while it plays out: the
            // plane's explosion lasts 82 frames, the victory flight 192.
            const bool death = below(2) == 0;
            if (death) {
                plane->hurt(plane->m_iHp);
            } else {
                plane->setWinMove();
            }
            // Mostly late in the explosion or the flight, where a switch away is riskiest.
            platform().step(death ? 30 + below(60) : 140 + below(60));
            if (below(3) != 0) {
                if (CGameMessage* hud = CGameManager::m_pGameMessage)
                    platform().tap(hud->getChildByTag(CGameMessage::kPauseMenuTag)->getPosition());
                platform().tap({kW / 2, kH / 2 - 40});
            }
        } else if (roll < 55) {
            const std::vector<engine::Vec2> targets = pressable();
            platform().tap(
                targets.empty()
                    ? anywhere()
                    : targets[static_cast<std::size_t>(below(static_cast<int>(targets.size())))]);
        } else if (roll < 70) {
            platform().tap(anywhere());
        } else if (roll < 85) {
            engine::Vec2 at = anywhere();
            platform().touchBegan(at);
            platform().step();
            for (int move = below(20); move > 0; --move) {
                at = at + engine::Vec2(static_cast<float>(below(81) - 40),
                                       static_cast<float>(below(81) - 40));
                platform().touchMoved(at);
                platform().step();
            }
            platform().touchEnded(at);
            platform().step();
        } else {
            platform().step(1 + below(90));
        }
    }
};

TEST_F(MonkeyTest, NoScreenStopsAnswering) {
    engine::Clock::setManual(1700000000);
    bootToStartMenu();
    // Money enough for every plane and raise, so that the coin shop does not keep the monkey.
    data()->setMoney(50000000);
    std::mt19937 random(20270102);
    std::set<std::string> seen;
    for (int action = 0; action < 8000; ++action) {
        act(random);
        ASSERT_TRUE(answers()) << "after action " << action;
        for (const std::string& name : shownScreens()) seen.insert(name);
    }
    // Every screen and overlay was reached.
    for (const char* screen : {"StartMenu", "PlaneLayer", "ShengJiLayer", "GameMapLayer",
                               "CGameManager", "PauseLayer", "CGameOver", "MoneyLayer"}) {
        EXPECT_EQ(seen.count(screen), 1u) << screen;
    }
}

}  // namespace
}  // namespace game::test
