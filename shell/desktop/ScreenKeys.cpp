#include "ScreenKeys.h"

#include <cstdint>

#include "PauseKey.h"
#include "battle/CGameManager.h"
#include "battle/actors/CPlayerSprite.h"
#include "data/GameText.h"
#include "engine/app/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/ScrollView.h"
#include "kit/MenuKit.h"
#include "menus/GameMapLayer.h"
#include "menus/MoneyLayer.h"
#include "menus/PlaneLayer.h"
#include "menus/ShengJiLayer.h"

namespace wingfire {

namespace {

// The picture every screen's back button shows.
constexpr const char* kBackPicture = "backicon_1.png";
// Over everything a screen holds, its overlays included.
constexpr int kSoundNoticeZ = 10000;
constexpr int kSoundNoticeTag = 0x50D;
// The level map's levels rise this much each.
constexpr float kNotchRise = 120.0f;
// How long the sound notice has shown.
double s_noticeAge = 0;

template <class T>
T* findFirst(engine::Node* node) {
    if (node == nullptr) return nullptr;
    if (auto* found = dynamic_cast<T*>(node)) return found;
    for (engine::Node* child : node->getChildren()) {
        if (T* found = findFirst<T>(child)) return found;
    }
    return nullptr;
}

// The running screen, or null during a cross-fade, when neither screen takes input.
engine::Scene* settledScene() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (scene == nullptr || dynamic_cast<engine::TransitionCrossFade*>(scene) != nullptr)
        return nullptr;
    return scene;
}

engine::MenuItemSprite* backButtonIn(engine::Node* node) {
    if (node == nullptr) return nullptr;
    if (auto* item = dynamic_cast<engine::MenuItemSprite*>(node)) {
        auto* picture = dynamic_cast<engine::Sprite*>(item->getNormalImage());
        if (picture != nullptr && picture->getPictureName() == kBackPicture) return item;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::MenuItemSprite* found = backButtonIn(child)) return found;
    }
    return nullptr;
}

// Presses the button as a click would: only a shown, enabled button in a shown, enabled menu.
bool press(engine::MenuItemSprite* button) {
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    auto* menu = dynamic_cast<engine::Menu*>(button->getParent());
    if (menu != nullptr && (!menu->isEnabled() || !menu->isVisible())) return false;
    button->activate();
    return true;
}

}  // namespace

bool pressBackKey() {
    engine::Scene* scene = settledScene();
    if (scene == nullptr) return false;
    if (MoneyLayer* shop = findFirst<MoneyLayer>(scene)) return press(backButtonIn(shop));
    if (GameMapLayer* map = findFirst<GameMapLayer>(scene)) return press(backButtonIn(map));
    if (PlaneLayer* hangar = findFirst<PlaneLayer>(scene)) return press(backButtonIn(hangar));
    if (ShengJiLayer* upgrade = findFirst<ShengJiLayer>(scene)) return press(backButtonIn(upgrade));
    if (findFirst<CGameManager>(scene) != nullptr) return pressPauseKey();
    return false;
}

bool scrollLevelMap(float notches) {
    GameMapLayer* map = findFirst<GameMapLayer>(settledScene());
    if (map == nullptr || map->getMapView() == nullptr) return false;
    // The content moving down shows the map above.
    map->getMapView()->scrollBy({0, -notches * kNotchRise}, 0.15f);
    return true;
}

std::optional<engine::Vec2> steerablePlane() {
    if (settledScene() == nullptr || engine::Director::getInstance().isPaused()) return {};
    const CPlayerSprite* player = CGameManager::m_pPlayer;
    if (player == nullptr || player->m_pSprite == nullptr || !player->m_pSprite->isVisible())
        return {};
    const engine::Sprite* body = player->m_pSprite;
    // The touch is where the plane is on the screen; its layer stands at the origin, so this is
    // the body's position, whoever holds it.
    return body->getParent() != nullptr
               ? body->getParent()->convertToWorldSpace(body->getPosition())
               : body->getPosition();
}

void showSoundNotice(bool muted) {
    engine::Scene* scene = settledScene();
    if (scene == nullptr) return;
    scene->removeChildByTag(kSoundNoticeTag, true);
    engine::Node* holder = engine::Node::create();
    scene->addChild(holder, kSoundNoticeZ, kSoundNoticeTag);
    MenuKit::showNotice(holder, GameText::get(muted ? TextId::SoundOff : TextId::SoundOn),
                        MenuKit::kNoticeFont, 32);
    // A paused battle runs no actions, and the notice would stand over its panel: the shell
    // fades it instead (fadeSoundNotice).
    for (engine::Node* part : holder->getChildren()) part->stopAllActions();
    s_noticeAge = 0;
}

void fadeSoundNotice(double seconds) {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    engine::Node* holder = scene != nullptr ? scene->getChildByTag(kSoundNoticeTag) : nullptr;
    if (holder == nullptr) return;
    s_noticeAge += seconds;
    const double left = 1.0 - s_noticeAge / MenuKit::kNoticeSeconds;
    if (left <= 0) {
        scene->removeChildByTag(kSoundNoticeTag, true);
        return;
    }
    const auto opacity = static_cast<std::uint8_t>(255.0 * left);
    for (engine::Node* part : holder->getChildren()) part->setOpacity(opacity);
}

}  // namespace wingfire
