#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace assettest {

/// The generated pack that the tests read.
inline std::filesystem::path packRoot() { return WINGFIRE_ASSET_DIR; }

/// The whole file as bytes (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Width and height of a PNG file from its header, or nothing when it is not a PNG.
inline std::optional<std::pair<int, int>> pngSize(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    return std::make_pair(static_cast<int>(be32(16)), static_cast<int>(be32(20)));
}

/// One line of the pack's manifest.
struct ManifestEntry {
    std::string kind;   ///< "file" or "frame"
    std::string path;   ///< Path from the pack root (the atlas for frames).
    std::string frame;  ///< Frame name, frames only.
};

/// Every entry of the manifest, in file order.
inline std::vector<ManifestEntry> readManifest() {
    std::vector<ManifestEntry> entries;
    std::istringstream in(readFile(packRoot() / "manifest.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        ManifestEntry e;
        fields >> e.kind >> e.path;
        if (e.kind == "frame") {
            fields >> e.frame;
        }
        entries.push_back(e);
    }
    return entries;
}

/// A name formatted with one number, as the game formats its asset names.
inline std::string format(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

}  // namespace assettest
