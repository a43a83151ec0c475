/*
 * Gives the fuzz targets a private scratch directory, small file helpers, a way to end the run as
 * a crash, and a game booted once. bootGame points the writable path at the scratch directory, so
 * what the game saves lands there and goes at a normal exit. Setup failures end in an abort as
 * well, so they cannot pass for a clean run.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/GameApplication.h"
#include "engine/app/Director.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/platform/FileUtils.h"

namespace wingfire::fuzz {
namespace fs = std::filesystem;

namespace {

// The error_code overload matters because this runs at exit, where an escaping exception would
// terminate the process.
void removeScratch() {
    std::error_code error;
    fs::remove_all(scratchDirectory(), error);
}

}  // namespace

const std::string& scratchDirectory() {
    static const std::string dir = [] {
        std::string pattern = (fs::temp_directory_path() / "wingfire-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("wingfire fuzz: cannot make a scratch directory");
            std::abort();
        }
        return pattern + "/";
    }();
    // Registering after `dir` is built makes the handler run before that string is destroyed,
    // which it still needs.
    static const bool registered = std::atexit(removeScratch) == 0;
    (void)registered;
    return dir;
}

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("support", "cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void removeEntries(const std::string& dir, std::string_view prefix) {
    std::error_code error;
    // With `error` passed in, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

void fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

engine::HeadlessPlatform& bootGame() {
    static std::unique_ptr<engine::HeadlessPlatform> platform;
    static std::unique_ptr<GameApplication> application;
    if (platform == nullptr) {
        engine::FileUtils& files = engine::FileUtils::getInstance();
        // Both paths are set before the launch, so start-up already runs with them.
        files.setResourceRoot(WINGFIRE_ASSET_DIR);
        files.setWritablePath(scratchDirectory());
        platform = std::make_unique<engine::HeadlessPlatform>(engine::Size{640, 960});
        application = std::make_unique<GameApplication>();
        if (!platform->launch(*application)) fail("support", "the game did not start");
        // The logo scene would switch screens on its own; each input builds its own scene.
        engine::Director::getInstance().reset();
    }
    return *platform;
}

}  // namespace wingfire::fuzz
