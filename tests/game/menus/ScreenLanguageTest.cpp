/*
 * Opens the hangar and then the upgrade screen, once in English and once in Chinese, and searches
 * each node tree for the texts expected. The language is set before the first screen is built and
 * stays set for the second.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/GameText.h"
#include "game/menus/MenuTestSupport.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"

namespace game::test {
namespace {

class GameTextScreenTest : public MenuTest, public ::testing::WithParamInterface<Language> {
protected:
    // Whether a label with the text is anywhere under the node.
    static bool shows(const engine::Node* node, const std::string& text) {
        if (const auto* label = dynamic_cast<const engine::LabelTTF*>(node)) {
            if (label->getString() == text) return true;
        }
        // The search goes through the whole tree because plane names lie on pages inside the page
        // view, not directly on the layer.
        for (const engine::Node* child : node->getChildren()) {
            if (shows(child, text)) return true;
        }
        return false;
    }
};

// The screens draw the table's texts in the language chosen before they are built.
TEST_P(GameTextScreenTest, ScreensShowTheChosenLanguage) {
    const Language language = GetParam();
    GameText::setLanguage(language);
    bootTo(CGameEvents::kHangar);
    ASSERT_NE(screen<PlaneLayer>(), nullptr);
    for (int type = 1; type <= 6; ++type) {
        // The language is passed explicitly, so the expected name does not depend on the current
        // setting.
        EXPECT_TRUE(shows(screen<PlaneLayer>(), GameText::planeName(type, language))) << type;
    }
    CGameEvents::startFlipInterface(CGameEvents::kUpgrade);
    waitForScreen();
    ASSERT_NE(screen<ShengJiLayer>(), nullptr);
    EXPECT_TRUE(shows(screen<ShengJiLayer>(), GameText::get(TextId::AbilityHp, language)));
    EXPECT_TRUE(shows(screen<ShengJiLayer>(), GameText::get(TextId::AbilitySpeed, language)));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, GameTextScreenTest,
                         ::testing::Values(Language::English, Language::Chinese));

}  // namespace
}  // namespace game::test
