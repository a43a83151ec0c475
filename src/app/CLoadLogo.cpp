#include "app/CLoadLogo.h"

#include "app/ScreenRegistry.h"
#include "engine/app/Director.h"
#include "engine/platform/Audio.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "kit/Backdrop.h"
#include "kit/CGameEvents.h"

engine::Scene* CLoadLogo::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (CLoadLogo* layer = CLoadLogo::create()) scene->addChild(layer);
    return scene;
}

CLoadLogo* CLoadLogo::create() { return engine::createAutoreleased<CLoadLogo>(); }

bool CLoadLogo::init() {
    if (!Layer::init()) return true;
    engine::Size win = engine::Director::getInstance().getWinSize();

    engine::Sprite* logo = engine::Sprite::create("Default.png");
    if (logo == nullptr || logo->getTexture() == nullptr) return true;
    // The picture is drawn for 640 x 960 and stretched to fill the window exactly.
    logo->setPosition(win.width / 2, win.height / 2);
    Backdrop::stretch(logo, win);
    addChild(logo, 0);

    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("plane.plist", "plane.png");
    // The start menu comes after a second; its pictures are decoded off the main thread meanwhile.
    engine::TextureCache::getInstance().preloadImages(ScreenRegistry::getPictures(1));
    scheduleOnce(&CLoadLogo::makeTransition, 1.0f);
    return true;
}

void CLoadLogo::makeTransition(float /*dt*/) {
    // The title music plays whatever the audio flag says.
    engine::Audio::getInstance().playBackgroundMusic("Music/Title.mp3", true);
    CGameEvents::startFlipInterface(CGameEvents::kStartMenu);
}
