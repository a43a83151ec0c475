// Platforms without fontconfig: the fonts shipped in the asset pack's fonts/ folder.

#include "engine/platform/FileUtils.h"
#include "engine/render/fonts/ShippedFontLocator.h"

namespace engine {

std::unique_ptr<FontLocator> makePlatformFontLocator() {
    return std::make_unique<ShippedFontLocator>(FileUtils::getInstance().getResourceRoot() +
                                                "fonts");
}

}  // namespace engine
