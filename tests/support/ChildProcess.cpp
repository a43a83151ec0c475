/*
 * Runs parts of a test in a second process made from the same program, and shares file-backed
 * memory with it. Registration objects fill a name table before main() starts; spawn() executes
 * the running binary again with a flag, a part name and arguments, and in the child
 * runPartIfAsked() finds that name in the child's own table. waitFor() folds the way the child
 * ended into one integer. The side that creates a SharedMemory must do so before the other side
 * opens the same path.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

extern char** environ;

namespace child {
namespace {

constexpr std::string_view kChildFlag = "--child";

std::map<std::string, Main>& parts() {
    // Being local to the function, the map is built on first use, so registrations from other
    // source files work in whichever order static initialisation runs them.
    static std::map<std::string, Main> registered;
    return registered;
}

}  // namespace

Registration::Registration(const char* name, Main main) { parts()[name] = main; }

pid_t spawn(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> words = {"/proc/self/exe", std::string(kChildFlag), name};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must stay unchanged until posix_spawn has returned.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    pid_t waited = 0;
    do {
        // A signal handled in the parent can interrupt the wait with EINTR; the child is then
        // still to be collected, so the call repeats.
        waited = ::waitpid(pid, &status, 0);
    } while (waited == -1 && errno == EINTR);
    if (waited != pid) return -1;
    // A child ended by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run(const std::string& name, const std::vector<std::string>& args) {
    const pid_t pid = spawn(name, args);
    return pid == -1 ? -1 : waitFor(pid);
}

bool runPartIfAsked(int argc, char** argv, int& status) {
    if (argc < 3 || argv[1] != kChildFlag) return false;
    const auto part = parts().find(argv[2]);
    if (part == parts().end()) {
        std::fprintf(stderr, "no child part named %s\n", argv[2]);
        // An unknown name still returns true, so that the child exits with 125 instead of running
        // the whole test suite.
        status = 125;
        return true;
    }
    status = part->second(std::vector<std::string>(argv + 3, argv + argc));
    return true;
}

SharedMemory::SharedMemory(std::string path, std::size_t size, Open mode)
    : m_path(std::move(path)), m_size(size) {
    const int flags = mode == Open::Create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR;
    const int fd = ::open(m_path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd == -1) return;
    struct stat file {};
    const bool sized = mode == Open::Create
                           ? ::ftruncate(fd, static_cast<off_t>(size)) == 0
                           : ::fstat(fd, &file) == 0 && file.st_size >= static_cast<off_t>(size);
    // Touching mapped pages past the end of a file raises SIGBUS, so a file that is too short is
    // not mapped and get() stays null.
    if (sized) {
        void* bytes = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (bytes != MAP_FAILED) m_bytes = bytes;
    }
    ::close(fd);
}

SharedMemory::~SharedMemory() {
    if (m_bytes != nullptr) ::munmap(m_bytes, m_size);
}

}  // namespace child
