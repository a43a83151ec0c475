// The key-value store's database file (SQLite): the bytes become UserDefault.sqlite; the store
// opens it, reads, writes, closes, and what it wrote must be there after a reopen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using wingfire::fuzz::fail;
    static const std::string dir = [] {
        engine::FileUtils::getInstance().setWritablePath(wingfire::fuzz::scratchDirectory());
        return wingfire::fuzz::scratchDirectory();
    }();
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    store.close();
    // Files set aside by earlier inputs would only slow the search for a free name.
    wingfire::fuzz::removeEntries(dir);
    wingfire::fuzz::writeBytes(store.databasePath(), data, size);

    const int before = store.getIntegerForKey("money", 2000);
    (void)store.entries();
    store.setIntegerForKey("money", before == 7 ? 8 : 7);
    const bool inMemory = store.isInMemory();
    store.flush();
    store.close();
    if (!inMemory && store.getIntegerForKey("money", 2000) != (before == 7 ? 8 : 7)) {
        fail("key_value_store", "a value written to the file did not read back after a reopen");
    }
    store.close();
    return 0;
}
