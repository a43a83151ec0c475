/*
 * Shows the chapter map as a vertically scrolling view with a button for each usable entry of a
 * JSON list. init registers the flame animation and builds the scroll view before it calls
 * readJson, which needs both. A level's place in the list is its number throughout: it decides the
 * position on the winding path, becomes the button's tag and is compared with GameData's highest
 * open level. A tap reaches buttonTouchEvent, which reads the tag back and either shows a notice
 * or loads that level's config and switches to the battle.
 */
#include "menus/GameMapLayer.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/Config.h"
#include "data/GameData.h"
#include "data/GameText.h"
#include "engine/actions/Animate.h"
#include "engine/actions/CompositeActions.h"
#include "engine/app/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/MenuItemImage.h"
#include "kit/CGameEvents.h"
#include "kit/MenuKit.h"

namespace {

// Frames are numbered from 1, attack_1.png to attack_7.png; at 0.1 s each, one pass of the flame
// lasts 0.7 s.
constexpr int kAttackFrames = 7;
constexpr float kAttackFrameSeconds = 0.1f;
constexpr float kScrollSeconds = 1.0f;

// Whether a chapter element can make a level button: an object with the two string members.
// Anything else would trip RapidJSON's type checks.
bool isLevelElement(const rapidjson::Value& element) {
    // FindMember may only be called on an object, so this test comes first. An entry such as
    // {"name": "a", "picture": 5} is rejected because its picture is a number.
    if (!element.IsObject()) return false;
    const auto name = element.FindMember("name");
    const auto picture = element.FindMember("picture");
    return name != element.MemberEnd() && name->value.IsString() &&
           picture != element.MemberEnd() && picture->value.IsString();
}

}  // namespace

engine::Scene* GameMapLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // A layer that cannot be created leaves the scene empty; null is returned only when the scene
    // itself fails.
    if (GameMapLayer* layer = GameMapLayer::create()) scene->addChild(layer);
    return scene;
}

GameMapLayer* GameMapLayer::create() { return engine::createAutoreleased<GameMapLayer>(); }

bool GameMapLayer::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance().getWinSize();

    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::getInstance();
    frames.addSpriteFramesWithFile("attack.plist", "attack.png");
    std::vector<engine::SpriteFrame*> attack;
    char name[32];
    for (int i = 1; i <= kAttackFrames; ++i) {
        std::snprintf(name, sizeof name, "attack_%d.png", i);
        attack.push_back(frames.getSpriteFrameByName(name));
    }
    engine::AnimationCache::getInstance().addAnimation(
        engine::Animation::createWithSpriteFrames(attack, kAttackFrameSeconds, 1), "attack");

    auto* back = engine::MenuItemImage::create("backicon_1.png", "backicon_2.png", this,
                                               &GameMapLayer::back);
    // Added to the layer rather than to the scroll view, so the button stays in its corner while
    // the map moves.
    addChild(MenuKit::menuAt(back, {50, 50}), 10);

    m_pMapView = engine::ScrollView::create();
    m_pMapView->setTouchEnabled(true);
    m_pMapView->setBounceEnabled(true);
    m_pMapView->setContentSize(win);
    m_pMapView->setPosition(0, 0);
    m_pMapView->setInnerContainerSize({win.width, kContentHeight});
    addChild(m_pMapView, 0);
    m_pMapView->setDirection(engine::ScrollView::Direction::Vertical);

    engine::ImageView* map = engine::ImageView::create("mapbg2.png");
    map->setPosition(win.width / 2, map->getContentSize().height / 2);
    m_pMapView->addChild(map, 0);

    readJson();
    return true;
}

// Levels 0 to 2 stand at x 100, 300 and 500, and at width 640 levels 3 to 5 stand at 490, 290 and
// 90. The base height drops from 200 to 100 after level 13, so level 13 lies at y 1760 and level
// 14 at 1780.
engine::Vec2 GameMapLayer::levelPosition(int j, float width) {
    const float c = static_cast<float>(j % 3);
    // Three levels to the right, then three to the left, each 120 above the one before.
    const float x = j % 6 < 3 ? 200 * c + 100 : width - 200 * c - 150;
    const float y = 120.0f * static_cast<float>(j) + (j <= 13 ? 200.0f : 100.0f);
    return {x, y};
}

engine::Vec2 GameMapLayer::markerPosition(int j, float width) {
    // Shares the button's x but keeps the base of 200 for every level, so from level 14 on the
    // flame lies 100 above the button's centre.
    return {levelPosition(j, width).x, 120.0f * static_cast<float>(j) + 200};
}

void GameMapLayer::readJson() {
    const engine::Size win = engine::Director::getInstance().getWinSize();
    char file[32];
    std::snprintf(file, sizeof file, "map_%d.json", 0);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string text = files.getStringFromFile(files.fullPathForFilename(file));

    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // Each test guards the next: members can be looked up only in an object, and document["data"]
    // needs the member to exist. Empty or malformed text therefore gives a map without levels.
    const bool usable = !document.HasParseError() && document.IsObject() &&
                        document.HasMember("data") && document["data"].IsArray();
    if (usable) {
        const int highest = GameData::shareGameData()->m_iMaxLevel;
        const rapidjson::Value& levels = document["data"];
        for (rapidjson::SizeType i = 0; i < levels.Size(); ++i) {
            const int j = static_cast<int>(i);
            const rapidjson::Value& element = levels[i];
            // A damaged element shows nothing, and the levels after it keep their numbers.
            if (!isLevelElement(element)) continue;

            if (j == highest) {
                engine::LabelTTF* marker = engine::LabelTTF::create();
                marker->setColor(engine::Color3B::RED);
                engine::Sprite* flame = engine::Sprite::createWithSpriteFrameName("attack_2.png");
                if (engine::Animation* animation =
                        engine::AnimationCache::getInstance().getAnimation("attack")) {
                    if (engine::Animate* animate = engine::Animate::create(animation)) {
                        flame->runAction(engine::RepeatForever::create(animate));
                    }
                }
                marker->addChild(flame);
                marker->setPosition(markerPosition(j, win.width));
                m_pMapView->addChild(marker, 0, kMarkerTag);
            }

            const std::string picture = element["picture"].GetString();
            engine::Button* button = engine::Button::create(picture, picture);
            button->setTouchEnabled(true);
            button->setPosition(levelPosition(j, win.width));
            button->addClickEventListener(
                [this](engine::Ref* sender) { buttonTouchEvent(sender); });
            m_pMapView->addChild(button, 0, j);

            const int best = GameData::shareGameData()->getBestScore(j);
            // A negative best draws no line, while a best of 0 does.
            if (best >= 0) {
                const std::string bestText = GameText::bestLine(best);
                engine::LabelTTF* line = engine::LabelTTF::create(
                    bestText, MenuKit::kNoticeFont, 24, engine::Size(), engine::TextAlign::Center);
                line->setColor(engine::Color3B::YELLOW);
                // A dark copy just behind keeps the line readable over the map's light ground.
                engine::LabelTTF* shadow = engine::LabelTTF::create(
                    bestText, MenuKit::kNoticeFont, 24, engine::Size(), engine::TextAlign::Center);
                shadow->setColor(engine::Color3B::BLACK);
                const engine::Size size = line->getContentSize();
                // The shadow is a child of the line, so its position counts from the line's
                // lower-left corner: half the size is the centre, and the offsets move it 2 right
                // and 2 down.
                shadow->setPosition(size.width / 2 + 2, size.height / 2 - 2);
                line->addChild(shadow, -1);
                const engine::Vec2 at = levelPosition(j, win.width);
                line->setPosition(at.x, at.y - button->getContentSize().height / 2 - 14);
                m_pMapView->addChild(line, 1, kBestScoreTag + j);
            }
        }
    }
    // Runs even when no level was read; level 0 lies near the bottom, so the map comes to rest at
    // its start.
    m_pMapView->scrollToBottom(kScrollSeconds, false);
}

void GameMapLayer::buttonTouchEvent(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (button == nullptr) return;
    const int t = button->getTag();
    GameData* data = GameData::shareGameData();
    data->m_iCurLevel = t;
    // The highest open level itself can be played: with m_iMaxLevel at 3, tag 3 goes on and tag 4
    // gets the notice.
    if (t > data->m_iMaxLevel) {
        MenuKit::showNotice(this, GameText::get(TextId::ChapterNotOpen), MenuKit::kNoticeFont, 32);
        return;
    }
    char file[32];
    std::snprintf(file, sizeof file, "level_%d.json", t);
    // startFlipInterface builds the battle screen before it returns, so the level's config is read
    // first.
    Config::sharedConfig()->readJson(file);
    CGameEvents::startFlipInterface(CGameEvents::kBattle);
    data->setMapLevel(t);
}

void GameMapLayer::back(engine::Ref* /*sender*/) {
    CGameEvents::startFlipInterface(CGameEvents::kStartMenu);
}
