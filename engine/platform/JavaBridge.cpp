/*
 * Reads and replaces the process-wide bridge through one shared Singleton slot.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/Singleton.h"
#include "engine/platform/RegistryJavaBridge.h"

namespace engine {

JavaBridge::~JavaBridge() = default;

JavaBridge& JavaBridge::getInstance() {
    return Singleton<JavaBridge>::get([] { return new RegistryJavaBridge(); });
}

void JavaBridge::setInstance(std::unique_ptr<JavaBridge> bridge) {
    // References kept from getInstance(), and Methods the old bridge looked up, are invalid after
    // this.
    Singleton<JavaBridge>::replace(std::move(bridge));
}

}  // namespace engine
