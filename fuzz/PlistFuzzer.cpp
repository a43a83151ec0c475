// Sprite-sheet property lists (XML, pugixml): the bytes become a plist beside a small texture;
// the frames read from it are shown by sprites for one frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

constexpr int kTextureWidth = 64;
constexpr int kTextureHeight = 32;
// Caps the sprites made for one input, however many keys it holds.
constexpr std::size_t kMaxNames = 64;

// The texts of the <key> elements: the frame names the plist may have defined. A cheap scan is
// enough; names it misses only mean fewer sprites.
std::vector<std::string> keyTexts(std::string_view text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (names.size() < kMaxNames && (at = text.find("<key>", at)) != std::string_view::npos) {
        // Skips the five characters of "<key>". In "<key>a.png</key>" the tag is found at 0, the
        // text starts at 5 and ends at 10, giving "a.png"; the search then goes on from 10.
        at += 5;
        const std::size_t end = text.find("</key>", at);
        if (end == std::string_view::npos) break;
        names.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wingfire::fuzz::fail;
    engine::HeadlessPlatform& platform = wingfire::fuzz::bootGame();
    static const std::string plist = [] {
        engine::Image texture;
        texture.width = kTextureWidth;
        texture.height = kTextureHeight;
        // Four bytes a pixel: 64 * 32 * 4 = 8192. The texture is the same for every input, so it
        // is written once, while the plist is rewritten each time.
        texture.rgba.assign(static_cast<std::size_t>(kTextureWidth * kTextureHeight * 4), 0x80);
        if (!engine::encodePng(texture, wingfire::fuzz::scratchDirectory() + "sheet.png")) {
            fail("plist", "cannot write the texture");
        }
        return wingfire::fuzz::scratchDirectory() + "sheet.plist";
    }();
    wingfire::fuzz::writeBytes(plist, data, size);

    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // Frames left from the previous input could otherwise be found by name and blamed on this one.
    cache.removeSpriteFrames();
    cache.addSpriteFramesWithFile(plist);

    engine::Scene* scene = engine::Scene::create();
    for (const std::string& name : keyTexts({reinterpret_cast<const char*>(data), size})) {
        engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        // A key may name a property or a frame that was not loaded, so a missing frame is no
        // failure.
        if (frame == nullptr) continue;
        const engine::Rect region = frame->getTextureRegion();
        const engine::Texture* texture = frame->getTexture();
        // The test is a negated "all in range", so a NaN, which fails every comparison, is caught
        // too. On a 64-pixel-wide texture, x 56 with width 8 just fits, while x 60 with width 8
        // reaches 68 and fails.
        if (!(region.origin.x >= 0 && region.origin.y >= 0 && region.size.width > 0 &&
              region.size.height > 0 &&
              region.origin.x + region.size.width <= static_cast<float>(texture->getPixelsWide()) &&
              region.origin.y + region.size.height <=
                  static_cast<float>(texture->getPixelsHigh()))) {
            fail("plist", "a frame reaches outside its texture");
        }
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
        // The middle of the 640 x 960 frame that bootGame sets up.
        sprite->setPosition(320, 480);
        scene->addChild(sprite);
    }
    engine::Director& director = engine::Director::getInstance();
    director.runWithScene(scene);
    platform.step(1);
    // Leaves no running scene, so this input's sprites do not carry over into the next run.
    director.reset();
    return 0;
}
