#include "PauseKey.h"

#include "battle/CGameMessage.h"
#include "battle/PauseLayer.h"
#include "engine/app/Director.h"
#include "engine/scene/DrawingOrder.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace wingfire {

namespace {

// The first node of type T at or under `node`, back to front in drawing order.
template <class T>
T* findFirst(engine::Node* node) {
    if (node == nullptr) return nullptr;
    T* found = nullptr;
    engine::forEachInDrawingOrder(*node, [&found](engine::Node& each) {
        if (found == nullptr) found = dynamic_cast<T*>(&each);
    });
    return found;
}

}  // namespace

bool pressPauseKey() {
    engine::Director& director = engine::Director::getInstance();
    engine::Scene* scene = director.getRunningScene();
    if (PauseLayer* panel = findFirst<PauseLayer>(scene)) {
        // The continue button's own handler; the button is the panel's first.
        engine::MenuItem* resume = findFirst<engine::MenuItem>(panel);
        if (resume == nullptr || !resume->isEnabled()) return false;
        resume->activate();
        return true;
    }
    // Paused without the panel: the result screen, whose buttons decide what comes next.
    if (director.isPaused()) return false;
    CGameMessage* hud = findFirst<CGameMessage>(scene);
    auto* menu = hud != nullptr
                     ? dynamic_cast<engine::Menu*>(hud->getChildByTag(CGameMessage::kPauseMenuTag))
                     : nullptr;
    if (menu == nullptr || !menu->isEnabled() || !menu->isVisible() || menu->getChildren().empty())
        return false;
    auto* button = dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    button->activate();
    return true;
}

}  // namespace wingfire
