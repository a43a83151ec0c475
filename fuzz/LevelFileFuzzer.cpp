// Level files ("level_%d.json", JsonCpp): the bytes become the level file that Config reads
// through the search paths, as the level map has it read before a battle.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "data/Config.h"
#include "engine/platform/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wingfire::fuzz::fail;
    static const std::string path = [] {
        engine::FileUtils::getInstance().setSearchPaths({wingfire::fuzz::scratchDirectory()});
        return wingfire::fuzz::scratchDirectory() + "level_0.json";
    }();
    wingfire::fuzz::writeBytes(path, data, size);

    Config* config = Config::sharedConfig();
    config->readJson("level_0.json");
    for (const auto& [type, row] : config->getEnemyType()) {
        if (row.type != type) fail("level_file", "a row is filed under another type");
        if (row.bulletpicture != "bullet1.png")
            fail("level_file", "the bullet picture came from the file");
        // The battle schedules shots with these; a NaN or infinite interval would never fire
        // or fire without end.
        if (!std::isfinite(row.shootspace) || !std::isfinite(row.shootspace2)) {
            fail("level_file", "a shot interval is not a finite number");
        }
    }
    return 0;
}
