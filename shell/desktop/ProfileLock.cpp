#include "ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wingfire {

namespace {

// Opens the lock file without following a link planted in its place and without blocking on
// a FIFO; only a regular file will do.
int openLockFile(const std::string& path) {
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // A directory that cannot be written still holds a lock file an earlier run made; a shared
    // descriptor locks as well as a writable one.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ProfileLock::~ProfileLock() { release(); }

ProfileLock::Outcome ProfileLock::acquire(const std::string& dir) {
    release();
    const std::string path =
        dir.empty() || dir.back() == '/' ? dir + kFileName : dir + '/' + kFileName;
    int fd = openLockFile(path);
    if (fd < 0) return Outcome::Unavailable;
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Outcome::Busy : Outcome::Unavailable;
    }
    m_fd = fd;
    return Outcome::Held;
}

void ProfileLock::release() {
    if (m_fd < 0) return;
    // Closing the last descriptor drops the lock; the file stays for the next run.
    ::close(m_fd);
    m_fd = -1;
}

std::string profileBusyMessage(const std::string& dir) {
    return "another copy of Wingfire is playing on the profile in " + dir +
           "; close it first (另一个 Wingfire 正在使用这份存档，请先关闭它)";
}

std::string profileBusyBoxText(const std::string& dir) {
    return "Another copy of Wingfire is playing on this profile:\n" + dir +
           "\nClose it first.\n\n另一个 Wingfire 正在使用这份存档，请先关闭它。";
}

}  // namespace wingfire
