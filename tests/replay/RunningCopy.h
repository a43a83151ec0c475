#pragma once
// A copy of the desktop program run by a test, on the control channel.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef WINGFIRE_EXE

namespace wingfire {

// A copy of the program on the control channel: it plays as long as its input stays open.
class RunningCopy {
public:
    RunningCopy(const std::string& dataDir, const std::string& output, bool offscreen = false) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[0], 0);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string redirect = output;
            if (std::freopen(redirect.c_str(), "w", stdout) == nullptr) _exit(127);
            ::dup2(1, 2);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl(WINGFIRE_EXE, WINGFIRE_EXE, offscreen ? "--offscreen" : "--headless",
                    "--control", "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[0]);
        m_input = fds[1];
    }
    ~RunningCopy() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            finish();
        }
        if (m_input >= 0) ::close(m_input);
    }

    void send(const std::string& commands) const {
        ASSERT_EQ(::write(m_input, commands.data(), commands.size()),
                  static_cast<ssize_t>(commands.size()));
    }
    // Closes the input (or kills the copy) and returns how it ended: its exit status, or 128
    // plus the signal.
    int end(bool kill) {
        if (kill) ::kill(m_pid, SIGKILL);
        ::close(m_input);
        m_input = -1;
        return finish();
    }
    // Sends `signal` with the input still open, and returns how the copy ended.
    int signal(int number) {
        ::kill(m_pid, number);
        return finish();
    }

private:
    int finish() {
        int status = 0;
        const pid_t waited = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        if (waited <= 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t m_pid = -1;
    int m_input = -1;
};

}  // namespace wingfire

#endif  // WINGFIRE_EXE
