#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class HeadlessPlatform;
}

namespace wingfire::fuzz {

/// A directory of this process's own under the system's temporary directory, ending in '/',
/// made on the first call and removed with its content when the process exits normally. Run
/// the fuzzers with TMPDIR on a memory file system (/dev/shm) so that the readers' syncs cost
/// nothing.
const std::string& scratchDirectory();

/// Replaces the file at `path` with the bytes.
void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

/// The whole content of a file; "" when it cannot be read.
[[nodiscard]] std::string readBytes(const std::string& path);

/// Removes every entry of `dir` whose name starts with `prefix` (every entry for "").
void removeEntries(const std::string& dir, std::string_view prefix = {});

/// Ends the run as a crash, so that the fuzzer keeps the input: a reader broke a promise it
/// makes about its result, which sanitizers cannot see.
[[noreturn]] void fail(const char* target, const std::string& what);

/// The engine and the game booted once per process on a headless 640 x 960 frame, the way the
/// game starts: the asset pack as resource root, the scratch directory as writable directory,
/// the game's search paths, and then no running scene. The platform lives until the process ends.
engine::HeadlessPlatform& bootGame();

}  // namespace wingfire::fuzz
