#include "AssetPack.h"

#include <filesystem>
#include <system_error>

namespace wingfire {

namespace fs = std::filesystem;

std::string findAssetPack(const std::optional<std::string>& given, const std::string& programPath) {
    if (given) return *given;
    if (programPath.empty()) return {};
    const fs::path beside = fs::path(programPath).parent_path();
    // Both paths are relative to the program's folder, so an installed tree or a build tree
    // still works after it is moved.
    for (const char* relative :
         {WINGFIRE_PACK_FROM_INSTALLED_PROGRAM, WINGFIRE_PACK_FROM_BUILT_PROGRAM}) {
        const fs::path candidate = (beside / relative).lexically_normal();
        std::error_code error;
        if (fs::is_regular_file(candidate / "manifest.txt", error)) return candidate.string();
    }
    return {};
}

std::string programPath(const char* argv0) {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error && argv0 != nullptr) exe = fs::absolute(argv0, error);
    return error ? std::string() : exe.string();
}

}  // namespace wingfire
