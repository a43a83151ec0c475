// The chapter file ("map_0.json", RapidJSON): the bytes become the chapter file in front of the
// asset pack, and the level map is built on them and shown for two frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "data/GameData.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "menus/GameMapLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wingfire::fuzz::fail;
    engine::HeadlessPlatform& platform = wingfire::fuzz::bootGame();
    static const std::string path = [] {
        engine::FileUtils::getInstance().addSearchPath(
            wingfire::fuzz::scratchDirectory() + "assets", true);
        return wingfire::fuzz::scratchDirectory() + "assets/map_0.json";
    }();
    static const bool made =
        std::filesystem::create_directories(wingfire::fuzz::scratchDirectory() + "assets");
    (void)made;
    wingfire::fuzz::writeBytes(path, data, size);

    // The marker moves along with the highest open level, which the store holds, not the file.
    GameData::shareGameData()->m_iMaxLevel = static_cast<int>(size % 15);
    engine::Director& director = engine::Director::getInstance();
    director.runWithScene(GameMapLayer::scene());
    platform.step(2);

    engine::Scene* scene = director.getRunningScene();
    auto* map = scene != nullptr && !scene->getChildren().empty()
                    ? dynamic_cast<GameMapLayer*>(scene->getChildren().front())
                    : nullptr;
    if (map == nullptr) fail("chapter_file", "the level map was not built");
    const float width = director.getWinSize().width;
    for (engine::Node* child : map->getMapView()->getInnerContainer()->getChildren()) {
        const int tag = child->getTag();
        if (tag < 0 || tag == GameMapLayer::kMarkerTag) continue;
        if (child->getPosition() != GameMapLayer::levelPosition(tag, width)) {
            fail("chapter_file", "a level button is off its place on the path");
        }
    }
    director.reset();
    return 0;
}
