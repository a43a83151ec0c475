/*
 * Holds the process-wide bridge in one function-local slot that getInstance() fills on demand and
 * setInstance() overwrites.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/platform/RegistryJavaBridge.h"

namespace engine {
namespace {

std::unique_ptr<JavaBridge>& instanceSlot() {
    static std::unique_ptr<JavaBridge> instance;
    return instance;
}

}  // namespace

JavaBridge::~JavaBridge() = default;

JavaBridge& JavaBridge::getInstance() {
    std::unique_ptr<JavaBridge>& instance = instanceSlot();
    if (!instance) instance = std::make_unique<RegistryJavaBridge>();
    return *instance;
}

void JavaBridge::setInstance(std::unique_ptr<JavaBridge> bridge) {
    // Destroys the old bridge, so references from earlier getInstance() calls dangle; null just
    // empties the slot until the next getInstance().
    instanceSlot() = std::move(bridge);
}

}  // namespace engine
