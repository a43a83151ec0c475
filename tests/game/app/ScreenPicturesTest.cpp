#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/CGameManager.h"
#include "battle/CGameOver.h"
#include "battle/PauseLayer.h"
#include "battle/actors/CPlayerSprite.h"
#include "engine/scene/Scene.h"
#include "game/GameTestSupport.h"
#include "kit/CGameEvents.h"
#include "menus/MoneyLayer.h"

namespace game::test {
namespace {

using engine::TextureCache;

class ScreenPicturesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
        platform().step(90);  // past the logo
        GameData::shareGameData()->m_iCurLevel = 0;
        Config::sharedConfig()->readJson("level_0.json");
    }

    // The caches as a new process has them once the logo is up: only the plane atlas.
    static void emptyCaches() {
        TextureCache::getInstance().removeAllTextures();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::AnimationCache::getInstance().removeAll();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plane.plist", "plane.png");
    }

    // The file names of the textures loaded since `before`, that `scene`'s list leaves out.
    static std::vector<std::string> unlisted(int scene, const std::vector<std::string>& before) {
        const std::vector<std::string>& listed = ScreenRegistry::getPictures(scene);
        std::vector<std::string> missing;
        for (const std::string& key : TextureCache::getInstance().getKeys()) {
            const std::string name = key.substr(key.rfind('/') + 1);
            if (std::find(before.begin(), before.end(), key) == before.end() &&
                std::find(listed.begin(), listed.end(), name) == listed.end()) {
                missing.push_back(name);
            }
        }
        return missing;
    }
};

// A picture a screen loads but its list leaves out is decoded while the screen is built, in
// the frame of the player's tap: every one must be listed, and every listed one must exist.
TEST_F(ScreenPicturesTest, EveryPictureAScreenAndItsOverlaysLoadIsListed) {
    for (int scene = ScreenRegistry::kFirstScene; scene <= ScreenRegistry::kLastScene; ++scene) {
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        for (const std::string& picture : ScreenRegistry::getPictures(scene)) {
            EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(picture)) << picture;
        }
        engine::Director::getInstance().replaceScene(engine::Scene::create());
        platform().step(2);
        emptyCaches();
        const std::vector<std::string> atStart = TextureCache::getInstance().getKeys();
        CGameEvents::startFlipInterface(scene);
        platform().step(40);
        EXPECT_EQ(unlisted(scene, atStart), std::vector<std::string>{});

        // The overlays each screen opens over itself.
        std::vector<engine::RefPtr<engine::Node>> overlays;
        if (scene == 5) {
            overlays.emplace_back(PauseLayer::create());
            overlays.emplace_back(CGameOver::create());  // lost
            CGameManager::m_pPlayer->m_bWin = true;
            overlays.emplace_back(CGameOver::create());  // won
            CGameManager::m_pPlayer->m_bWin = false;
        }
        if (scene >= 3) overlays.emplace_back(MoneyLayer::create());
        for (const auto& overlay : overlays) EXPECT_NE(overlay, nullptr);
        EXPECT_EQ(unlisted(scene, atStart), std::vector<std::string>{});
    }
}

TEST_F(ScreenPicturesTest, AScreenStartsDecodingWhatItsButtonsLeadTo) {
    emptyCaches();
    CGameEvents::startFlipInterface(2);  // the level map, whose buttons lead to a battle
    TextureCache& cache = TextureCache::getInstance();
    for (int scene : {1, 2, 5}) {
        for (const std::string& picture : ScreenRegistry::getPictures(scene)) {
            EXPECT_TRUE(cache.isPreloaded(picture) || cache.getTextureForKey(picture) != nullptr)
                << picture;
        }
    }
    // The battle then takes the workers' pictures instead of decoding its own.
    platform().step(40);
    CGameEvents::startFlipInterface(5);
    for (const char* picture : {"explosion.png", "enemy.png", "bullet.png", "greennum.png"}) {
        EXPECT_FALSE(cache.isPreloaded(picture)) << picture;
        EXPECT_NE(cache.getTextureForKey(picture), nullptr) << picture;
    }
    EXPECT_TRUE(cache.isPreloaded("boss0-1.png"));  // the battle's own, for 100 s later
    EXPECT_TRUE(cache.isPreloaded("win.png"));      // its result overlay's
}

}  // namespace
}  // namespace game::test
