// The save file ("myplane.json", JsonCpp): the bytes become the save file that GameData loads
// at start-up; the list loaded must survive a save and a restart unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/GameData.h"
#include "data/JsonFields.h"
#include "engine/platform/FileUtils.h"

namespace {

// The fields that a save keeps ("exlevel" is not written, so it reads back as 0).
bool sameAfterSave(const PlaneType& a, const PlaneType& b) {
    return a.type == b.type && a.picture == b.picture && a.name == b.name && a.hp == b.hp &&
           a.ap == b.ap && a.bullettype == b.bullettype && a.bulletnum == b.bulletnum &&
           a.shootspace == b.shootspace && a.price == b.price && a.pos == b.pos &&
           a.index == b.index && a.level == b.level && a.index0 == b.index0 &&
           a.index1 == b.index1 && a.index2 == b.index2 && a.index3 == b.index3 &&
           a.index4 == b.index4 && a.index5 == b.index5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wingfire::fuzz::fail;
    static const std::string dir = [] {
        engine::FileUtils::getInstance().setWritablePath(wingfire::fuzz::scratchDirectory());
        return wingfire::fuzz::scratchDirectory();
    }();
    // The store stays open across inputs; only the save file and its companions go.
    wingfire::fuzz::removeEntries(dir, "myplane.json");
    const std::string path = GameData::saveFilePath();
    wingfire::fuzz::writeBytes(path, data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);

    GameData::purge();
    const std::vector<PlaneType> loaded = GameData::shareGameData()->getHeros();
    for (const PlaneType& hero : loaded) {
        if (hero.type < 1 || hero.type > 6)
            fail("save_file", "a plane of an unknown type was loaded");
    }
    if (size == 0 && loaded.size() != 1)
        fail("save_file", "an empty save did not give the default plane");

    GameData::shareGameData()->saveHero();
    // A save never drops what loading could not keep: the file's bytes are kept aside first,
    // whole. A file that is no list at all always loses everything.
    Json::Value root;
    const bool readable =
        size == 0 || (JsonFields::parse(original, root) && (root.isArray() || root.isNull()));
    const std::string aside = wingfire::fuzz::readBytes(path + ".corrupt-1");
    if (!readable && aside != original)
        fail("save_file", "an unreadable save was replaced without a copy");
    if (!aside.empty() && aside != original)
        fail("save_file", "the copy kept aside is not the file");
    if (size == 0 && !aside.empty()) fail("save_file", "an empty save was set aside");

    GameData::purge();
    const std::vector<PlaneType> reloaded = GameData::shareGameData()->getHeros();
    if (reloaded.size() != loaded.size())
        fail("save_file", "a saved list read back with another length");
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (!sameAfterSave(loaded[i], reloaded[i]))
            fail("save_file", "a saved plane read back changed");
    }
    GameData::purge();
    return 0;
}
