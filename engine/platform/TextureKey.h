#pragma once

#include <array>
#include <cstdint>

namespace engine {

/// The 128-bit key for encrypted compressed textures, handed over in four 32-bit parts. The
/// texture loader reports its loads, so that a key that came too late can be told apart from
/// one that was in place for every texture. Main thread only.
class TextureKey {
public:
    TextureKey() = delete;

    /// Sets part `index` (0 to 3) of the key; other indices are ignored.
    static void setKeyPart(std::uint32_t value, int index);
    /// The key, part 0 first; parts not set are 0.
    [[nodiscard]] static std::array<std::uint32_t, 4> getKey();
    /// Whether all four parts have been set.
    [[nodiscard]] static bool isComplete();
    /// Whether the key was complete when noteTextureLoad() first ran.
    [[nodiscard]] static bool wasSetBeforeFirstLoad();
    /// Called by the texture loader before each load.
    static void noteTextureLoad();
    /// Forgets the key and the loads, as at process start.
    static void reset();

private:
    static std::array<std::uint32_t, 4> s_key;
    static unsigned s_partsSet;
    static bool s_loadSeen;
    static bool s_setBeforeFirstLoad;
};

}  // namespace engine
