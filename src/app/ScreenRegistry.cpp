#include "app/ScreenRegistry.h"

#include <array>

#include "battle/CGameManager.h"
#include "engine/core/Singleton.h"
#include "engine/render/TextureCache.h"
#include "menus/GameMapLayer.h"
#include "menus/MoneyLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"
#include "menus/StartMenu.h"

namespace {

std::array<ScreenRegistry::Factory, ScreenRegistry::kLastScene> s_overrides;

// The screens of the game by scene number. A number whose screen does not exist yet shows an
// empty scene.
ScreenRegistry::Factory builtInFactory(int scene) {
    switch (scene) {
        case CGameEvents::kStartMenu:
            return [] { return static_cast<engine::Layer*>(StartMenu::create()); };
        case CGameEvents::kLevelMap:
            return [] { return static_cast<engine::Layer*>(GameMapLayer::create()); };
        case CGameEvents::kHangar:
            return [] { return static_cast<engine::Layer*>(PlaneLayer::create()); };
        case CGameEvents::kUpgrade:
            return [] { return static_cast<engine::Layer*>(ShengJiLayer::create()); };
        case CGameEvents::kBattle:
            return [] { return static_cast<engine::Layer*>(CGameManager::create()); };
        default:
            return {};
    }
}

using Pictures = std::vector<std::string>;

// What each screen shows, by scene number, largest pictures first.
std::array<Pictures, ScreenRegistry::kLastScene> makePictureTable() {
    std::array<Pictures, ScreenRegistry::kLastScene> table = {{
        // 1 start menu
        {"mainbg.png", "tile.png", "start_1.png", "start_2.png", "bossmode_1.png", "bossmode_2.png",
         "abilities_1.png", "abilities_2.png", "reward_1.png", "reward_2.png", "coins.png",
         "coinsbg.png", "diamond.png"},
        // 2 level map (the level buttons' pictures are the chapter file's)
        {"mapbg2.png", "attack.png", "backicon_1.png", "backicon_2.png", "stage_01.png",
         "stage_02.png", "stage_03.png", "stage_04.png", "stage_05.png", "stage_06.png",
         "stage_07.png", "stage_08.png", "stage_09.png", "stage_10.png", "stage_11.png",
         "stage_12.png", "stage_13.png", "stage_14.png", "stage_15.png"},
        // 3 hangar (its plane flies and fires)
        {"mainbg.png",
         "fighterbg.png",
         "guang.png",
         "plane.png",
         "Shield.png",
         "Shoot.png",
         "bullet.png",
         "add_1.png",
         "add_2.png",
         "button_normal.png",
         "button_selected.png",
         "buyplane_1.png",
         "buyplane_2.png",
         "nextplane_1.png",
         "nextplane_2.png",
         "start_1.png",
         "start_2.png",
         "head0.png",
         "head1.png",
         "head2.png",
         "head3.png",
         "head4.png",
         "head5.png"},
        // 4 upgrade screen (its plane flies and fires)
        {"upbg.png", "planebg3.png", "plane.png", "Shield.png", "Shoot.png", "bullet.png",
         "abilitys.png", "ge1.png", "ge2.png", "up_1.png", "up_2.png", "nextplane_1.png",
         "nextplane_2.png", "head0.png", "head1.png", "head2.png", "head3.png", "head4.png",
         "head5.png"},
        // 5 battle: either background (it draws one at random), the actors' atlases, the HUD, the
        // boss's bar and warning (the boss itself depends on the level, and the battle decodes it
        // ahead itself), the pause and result overlays
        {"bg1.png",        "bg2.png",        "explosion.png", "enemy.png",    "bullet.png",
         "item.png",       "plane.png",      "Shield.png",    "Shoot.png",    "greennum.png",
         "pause.png",      "myhpbg.png",     "blood.png",     "buwinman.png", "bosshpbg.png",
         "bossblood.png",  "warning.png",    "pausebg.png",   "win.png",      "fail.png",
         "continue_1.png", "continue_2.png", "back_1.png",    "back_2.png",   "relive_1.png",
         "relive_2.png"},
    }};
    // The coin shop opens over the hangar, the upgrade screen and the battle's result overlay.
    const Pictures coinShop = {"moneybg1.png",   "abil.png",       "purchase.png", "kuang.png",
                               "gold.png",       "mark.png",       "buy_1.png",    "buy_2.png",
                               "backicon_1.png", "backicon_2.png", "coins.png",    "coinsbg.png",
                               "diamond.png"};
    for (int scene : {3, 4, 5}) {
        Pictures& pictures = table[static_cast<std::size_t>(scene - ScreenRegistry::kFirstScene)];
        pictures.insert(pictures.end(), coinShop.begin(), coinShop.end());
    }
    return table;
}

const std::array<Pictures, ScreenRegistry::kLastScene> s_pictures = makePictureTable();

const std::array<std::vector<int>, ScreenRegistry::kLastScene> s_nextScenes = {{
    {3, 4},  // start menu: start and boss mode lead to the hangar, abilities to the upgrade screen
    {5, 1},  // level map: a level, back
    {2, 1},  // hangar: start, back
    {1},     // upgrade screen: back
    {2},     // battle: the pause and result overlays go back to the level map
}};

}  // namespace

const std::vector<std::string>& ScreenRegistry::getPictures(int scene) {
    static const std::vector<std::string> none;
    return isSceneNumber(scene) ? s_pictures[static_cast<std::size_t>(scene - kFirstScene)] : none;
}

const std::vector<int>& ScreenRegistry::getNextScenes(int scene) {
    static const std::vector<int> none;
    return isSceneNumber(scene) ? s_nextScenes[static_cast<std::size_t>(scene - kFirstScene)]
                                : none;
}

void ScreenRegistry::preloadPicturesAround(int scene) {
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    // The screen's own overlays first, then where its buttons lead; what is loaded is skipped.
    textures.preloadImages(getPictures(scene));
    for (int next : getNextScenes(scene)) textures.preloadImages(getPictures(next));
}

engine::Layer* ScreenRegistry::createScreen(int scene) {
    if (!isSceneNumber(scene)) return nullptr;
    Factory factory = s_overrides[static_cast<std::size_t>(scene - kFirstScene)];
    if (!factory) factory = builtInFactory(scene);
    return factory ? factory() : nullptr;
}

void ScreenRegistry::setFactory(int scene, Factory factory) {
    if (!isSceneNumber(scene)) return;
    s_overrides[static_cast<std::size_t>(scene - kFirstScene)] = std::move(factory);
}

void ScreenRegistry::resetFactories() {
    for (Factory& factory : s_overrides) factory = nullptr;
}

void ScreenRegistry::install() {
    CGameEvents::Screens screens;
    screens.create = &createScreen;
    screens.preloadAround = &preloadPicturesAround;
    screens.createCoinShop = [] { return static_cast<engine::Layer*>(MoneyLayer::create()); };
    CGameEvents::setScreens(screens);
}

namespace {
const engine::Singletons::ResetHook kBuiltInScreensOnReset{&ScreenRegistry::resetFactories};
}
