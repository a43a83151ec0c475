#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/core/Clock.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/GameTestSupport.h"
#include "kit/CGameEvents.h"

namespace game::test {

/// Whether two points agree to within a thousandth of a unit, with both shown when not.
inline ::testing::AssertionResult near(engine::Vec2 actual, engine::Vec2 expected) {
    if (std::fabs(actual.x - expected.x) <= 1e-3f && std::fabs(actual.y - expected.y) <= 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                         << expected.x << ", " << expected.y << ")";
}

/// The game booted headless on a 640 x 960 frame, with helpers to reach a screen, find its
/// nodes and press them with real taps.
class MenuTest : public GameTest {
protected:
    static constexpr float kW = 640.0f;
    static constexpr float kH = 960.0f;

    void TearDown() override {
        engine::Clock::setReal();
        GameTest::TearDown();
    }

    /// Boots the game and waits through the logo until the start menu is on the stage.
    void bootToStartMenu(engine::Size frame = {kW, kH}) {
        launch(frame);
        platform().advance(1.0);
        waitForScreen();
    }

    /// Boots the game and requests a scene directly, as the screens before it would.
    void bootTo(int scene) {
        launch({kW, kH});
        CGameEvents::startFlipInterface(scene);
        waitForScreen();
    }

    /// Runs frames until no cross-fade is on the stage (at most 2 s).
    void waitForScreen() {
        for (int i = 0; i < 120 && isTransitionRunning(); ++i) platform().step();
        // The switch is requested for the next frame and then fades for 0.5 s.
        platform().step();
        for (int i = 0; i < 120 && isTransitionRunning(); ++i) platform().step();
    }

    [[nodiscard]] static bool isTransitionRunning() {
        engine::Scene* running = engine::Director::getInstance().getRunningScene();
        return running != nullptr && dynamic_cast<engine::TransitionCrossFade*>(running) != nullptr;
    }

    /// The screen layer of the running scene, if it is a T.
    template <class T>
    [[nodiscard]] static T* screen() {
        engine::Scene* running = engine::Director::getInstance().getRunningScene();
        if (running == nullptr || running->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(running->getChildren().front());
    }

    /// The centre of a node's content in world space.
    [[nodiscard]] static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    /// Presses and releases a finger on the centre of a node.
    void tap(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        platform().tap(centreOf(node));
    }

    /// The children of a node of class T, in drawing order.
    template <class T>
    [[nodiscard]] static std::vector<T*> childrenOf(const engine::Node* parent) {
        std::vector<T*> found;
        if (parent == nullptr) return found;
        parent->sortAllChildren();
        for (engine::Node* child : parent->getChildren()) {
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        }
        return found;
    }

    /// The first child sprite showing the picture, or null.
    [[nodiscard]] static engine::Sprite* spriteOf(const engine::Node* parent,
                                                  const std::string& picture) {
        for (engine::Sprite* sprite : childrenOf<engine::Sprite>(parent)) {
            if (sprite->getPictureName() == picture) return sprite;
        }
        return nullptr;
    }

    /// Every child sprite showing the picture.
    [[nodiscard]] static std::vector<engine::Sprite*> spritesOf(const engine::Node* parent,
                                                                const std::string& picture) {
        std::vector<engine::Sprite*> found;
        for (engine::Sprite* sprite : childrenOf<engine::Sprite>(parent)) {
            if (sprite->getPictureName() == picture) found.push_back(sprite);
        }
        return found;
    }

    /// The first child label with the text, or null.
    [[nodiscard]] static engine::LabelTTF* labelOf(const engine::Node* parent,
                                                   const std::string& text) {
        for (engine::LabelTTF* label : childrenOf<engine::LabelTTF>(parent)) {
            if (label->getString() == text) return label;
        }
        return nullptr;
    }

    /// The menu items of every menu child of a node, in drawing order.
    [[nodiscard]] static std::vector<engine::MenuItemImage*> menuItemsOf(
        const engine::Node* parent) {
        std::vector<engine::MenuItemImage*> items;
        for (engine::Menu* menu : childrenOf<engine::Menu>(parent)) {
            for (engine::MenuItemImage* item : childrenOf<engine::MenuItemImage>(menu))
                items.push_back(item);
        }
        return items;
    }

    /// The first menu item among a node's menus whose normal image shows the picture.
    [[nodiscard]] static engine::MenuItemImage* itemOf(const engine::Node* parent,
                                                       const std::string& picture) {
        for (engine::MenuItemImage* item : menuItemsOf(parent)) {
            auto* image = dynamic_cast<engine::Sprite*>(item->getNormalImage());
            if (image != nullptr && image->getPictureName() == picture) return item;
        }
        return nullptr;
    }

    /// The picture of a menu item's normal image.
    [[nodiscard]] static std::string normalPictureOf(const engine::MenuItemSprite* item) {
        auto* image = dynamic_cast<engine::Sprite*>(item->getNormalImage());
        return image != nullptr ? image->getPictureName() : std::string();
    }

    [[nodiscard]] static GameData* data() { return GameData::shareGameData(); }
    [[nodiscard]] static int stored(const std::string& key, int fallback = -12345) {
        return engine::KeyValueStore::getInstance().getIntegerForKey(key, fallback);
    }
    [[nodiscard]] std::string saveFile() const { return readFile(writablePath("myplane.json")); }
};

}  // namespace game::test
