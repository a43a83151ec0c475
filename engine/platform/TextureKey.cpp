/*
 * Holds a four-part key in static storage, with one bit for each part set, and fixes at the first
 * noted texture load whether the key was complete by then.
 */
#include "engine/platform/TextureKey.h"

#include "engine/core/Singleton.h"

namespace engine {

std::array<std::uint32_t, 4> TextureKey::s_key{};
unsigned TextureKey::s_partsSet = 0;
bool TextureKey::s_loadSeen = false;
bool TextureKey::s_setBeforeFirstLoad = false;

namespace {
const Singletons::ResetHook kNoKeyOnReset{&TextureKey::reset};
}

void TextureKey::setKeyPart(std::uint32_t value, int index) {
    if (index < 0 || index >= static_cast<int>(s_key.size())) return;
    s_key[static_cast<std::size_t>(index)] = value;
    // Bits 0 to 3 mark the parts: indices 0 and 2 give 0x5, and setting one again changes no bit.
    s_partsSet |= 1u << index;
}

std::array<std::uint32_t, 4> TextureKey::getKey() { return s_key; }

bool TextureKey::isComplete() { return s_partsSet == 0xfu; }

bool TextureKey::wasSetBeforeFirstLoad() { return s_setBeforeFirstLoad; }

void TextureKey::noteTextureLoad() {
    if (s_loadSeen) return;
    s_loadSeen = true;
    s_setBeforeFirstLoad = isComplete();
}

void TextureKey::reset() {
    s_key = {};
    s_partsSet = 0;
    s_loadSeen = false;
    s_setBeforeFirstLoad = false;
}

}  // namespace engine
