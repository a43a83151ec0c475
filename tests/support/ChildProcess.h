#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace child {

/// What a child process started by spawn() runs: its arguments in, its exit status out.
using Main = int (*)(const std::vector<std::string>& args);

/// Registers a child's part under a name, at static initialisation (see WINGFIRE_CHILD).
struct Registration {
    Registration(const char* name, Main main);
};

/// Defines the part `name` a child process can play:
///     WINGFIRE_CHILD(KillWriter) { ...; return 0; }   // `args` holds its arguments
#define WINGFIRE_CHILD(name)                                                               \
    int wingfireChild_##name(const std::vector<std::string>& args);                        \
    const ::child::Registration wingfireRegistration_##name{#name, &wingfireChild_##name}; \
    int wingfireChild_##name([[maybe_unused]] const std::vector<std::string>& args)

/// Starts this test program again as a fresh process that plays the part `name` with `args`,
/// through posix_spawn: a fork of a test process could inherit a lock held by one of its
/// threads. The child has the test's environment, standard output and error. Returns its pid,
/// or -1 when it could not start.
pid_t spawn(const std::string& name, const std::vector<std::string>& args = {});

/// Waits for a child: its exit status, or 128 + the number of the signal that ended it, or -1
/// when waiting failed.
int waitFor(pid_t pid);

/// spawn() and waitFor() together.
int run(const std::string& name, const std::vector<std::string>& args = {});

/// The entry of a child process (called by the test programs' main()): runs the part named in
/// argv[2] when argv[1] is "--child", and returns whether it did, with its status in `status`.
bool runPartIfAsked(int argc, char** argv, int& status);

/// Memory shared with a child process through a file: the parent makes the file (zeroed), the
/// child maps the same path. Both see each other's stores at once, atomics included.
class SharedMemory {
public:
    enum class Open { Create, Existing };
    SharedMemory(std::string path, std::size_t size, Open mode);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    /// The mapped bytes; null when the file could not be made or mapped.
    [[nodiscard]] void* get() const { return m_bytes; }
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::size_t m_size;
    void* m_bytes = nullptr;
};

}  // namespace child
