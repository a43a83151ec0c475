#pragma once

#include <string>

namespace wingfire {

/// Holds the data directory for one game at a time: an advisory lock on "wingfire.lock" in it,
/// which the kernel drops when the process ends however it ends, so that no stale lock can
/// shut the player out. Two copies on one profile would each save over the other's progress.
class ProfileLock {
public:
    /// What acquire() found.
    enum class Outcome {
        Held,        ///< this process holds the profile now
        Busy,        ///< another process holds it
        Unavailable  ///< no lock file can be made or opened there (a read-only directory)
    };

    ProfileLock() = default;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    /// Releases the lock.
    ~ProfileLock();

    /// Tries, without waiting, to take the lock of the data directory `dir` (ending in '/').
    Outcome acquire(const std::string& dir);
    /// Lets the profile go; another process may take it then.
    void release();
    /// Whether this object holds a profile.
    [[nodiscard]] bool isHeld() const { return m_fd >= 0; }

    /// The lock file's name in the data directory.
    static constexpr const char* kFileName = "wingfire.lock";

private:
    int m_fd = -1;
};

/// The line (English, then Chinese) that says a profile is held by another copy of the game.
[[nodiscard]] std::string profileBusyMessage(const std::string& dir);
/// The same in short lines, for a message box (one long line runs off a narrow box).
[[nodiscard]] std::string profileBusyBoxText(const std::string& dir);

}  // namespace wingfire
