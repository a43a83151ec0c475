#pragma once

#include <optional>
#include <string>

namespace wingfire {

/// The asset pack the program plays with: `given` (--assets) when there is one, else the pack
/// found relative to the program's own file at `programPath`: the installed layout
/// (<prefix>/bin/wingfire beside <prefix>/share/wingfire/assets) or the build tree's. A folder
/// counts as a pack only with its manifest, so a source tree's hand-written `assets/` is never
/// taken for one. "" when none is found.
[[nodiscard]] std::string findAssetPack(const std::optional<std::string>& given,
                                        const std::string& programPath);

/// The program's own file, through /proc/self/exe (so a symlink on the PATH leads to the real
/// install), else `argv0` made absolute.
[[nodiscard]] std::string programPath(const char* argv0);

}  // namespace wingfire
