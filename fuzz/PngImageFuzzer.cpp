// Images (PNG, libpng): every texture the game shows is decoded from an asset file.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "FuzzSupport.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<engine::Image> image = engine::decodePng(data, size);
    if (image && !image->isValid())
        wingfire::fuzz::fail("png_image", "a decoded image does not match its size");
    return 0;
}
