/*
 * Plays many autopilot battles as child processes and condenses their results into a table, a CSV
 * file, a Markdown file and a chart. Each battle is a Job that moves from the queue to the running
 * list and ends as one BalanceRun, whether it finished, crashed or could not start. A child hands
 * back its result through summary.json in its own directory, and its error output through log.txt
 * beside it. Both are read when the child is reaped, so the temporary tree must last until the
 * last one has ended.
 */
#include "BalanceRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#include "Balance.h"
#include "engine/render/Image.h"

// Passed on to posix_spawn, so the battles inherit this program's environment.
extern char** environ;

namespace wingfire {

namespace {

namespace fs = std::filesystem;

// One battle may take this long in real time before its program is stopped: a headless battle
// runs many times faster than real time, so only a hung program comes near it.
constexpr auto kBattleWallLimit = std::chrono::minutes(5);
// The clocks the battles start at: the same n-th battle of every level and plane meets the
// same start, so the figures compare like with like.
constexpr double kFirstClock = 1700000000.0;
// Run 0 starts at 1700000000, run 1 at 1700086413 and run 2 at 1700172826.
constexpr double kClockStep = 86413.0;

// One battle and its process. The directory is used by this battle alone, and pid and started mean
// something only after spawn has succeeded.
struct Job {
    int level = 0;
    int plane = 1;
    int run = 0;
    std::string dir;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
};

// A file that cannot be opened reads as empty text, which lets collect treat a missing summary
// like an empty one.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the battle without waiting for it and fills in pid and started. False means that the
// directory could not be made or the program could not be started; there is then no child to wait
// for.
bool spawn(Job& job, const std::string& exe, const std::string& assets, const CommandLine& line) {
    std::error_code error;
    fs::create_directories(job.dir, error);
    if (error) return false;
    char frame[32];
    // No decimals, because the child's --frame takes whole numbers only: 1080 by 1920 becomes
    // "1080x1920".
    std::snprintf(frame, sizeof frame, "%.0fx%.0f", line.frame.width, line.frame.height);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.0f", kFirstClock + kClockStep * job.run);
    std::vector<std::string> args = {exe,
                                     "--headless",
                                     "--autoplay",
                                     "--level",
                                     std::to_string(job.level),
                                     "--plane",
                                     std::to_string(job.plane),
                                     "--unlock-all",
                                     "--data-dir",
                                     job.dir,
                                     "--seed",
                                     std::to_string(1000 + job.run),
                                     "--clock",
                                     clock,
                                     "--frame",
                                     frame,
                                     "--summary",
                                     job.dir + "/summary.json"};
    // Each optional argument has to be added before argv is built, since argv points into these
    // strings and growing the vector could move them.
    if (!line.balanceRelive) args.push_back("--no-relive");
    if (!assets.empty()) {
        args.push_back("--assets");
        args.push_back(assets);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The argument array must end with a null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The battles share nothing with the terminal: input is empty, standard output is dropped so
    // that it cannot mix with the table, and errors go to the log that collect quotes.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string log = job.dir + "/log.txt";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int rc = posix_spawn(&job.pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    job.started = std::chrono::steady_clock::now();
    // posix_spawn returns an error number instead of setting errno, so zero is the only success.
    return rc == 0;
}

// A readable report decides the result; the wait status is looked at only when there is none, to
// explain why.
autopilot::BalanceRun collect(const Job& job, int status) {
    autopilot::BalanceRun run;
    run.level = job.level;
    run.plane = job.plane;
    std::string text = readText(job.dir + "/summary.json");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    run.report = autopilot::reportFromLine(text);
    if (!run.report) {
        std::string log = readText(job.dir + "/log.txt");
        // The end of the log is the part nearest the failure: of 1000 bytes the last 400 are kept.
        if (log.size() > 400) log = log.substr(log.size() - 400);
        char what[64];
        // A battle stopped for running too long shows up here as signal 9.
        if (WIFSIGNALED(status)) {
            std::snprintf(what, sizeof what, "killed by signal %d", WTERMSIG(status));
        } else {
            std::snprintf(what, sizeof what, "exit status %d", WEXITSTATUS(status));
        }
        run.error = std::string(what) + "; " + log;
    }
    return run;
}

}  // namespace

int runBalance(const CommandLine& line, const std::string& exe, const std::string& assets) {
    std::string pattern = (fs::temp_directory_path() / "wingfire-balance-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the path is copied to root only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "wingfire: cannot make a temporary directory for the battles\n");
        return 1;
    }
    const std::string root = pattern;

    std::deque<Job> queue;
    for (int plane = line.firstPlane; plane <= line.lastPlane; ++plane) {
        for (int level = line.firstLevel; level <= line.lastLevel; ++level) {
            for (int run = 0; run < line.balanceRuns; ++run) {
                Job job;
                job.level = level;
                job.plane = plane;
                job.run = run;
                // Plane 2, level 5, run 0 gets "p2-l5-r0", so no two battles share saves or a
                // summary.
                job.dir = root + "/p" + std::to_string(plane) + "-l" + std::to_string(level) +
                          "-r" + std::to_string(run);
                queue.push_back(job);
            }
        }
    }
    const std::size_t total = queue.size();
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown, which the clamp turns into 1;
    // 16 cores give 8. An explicit --jobs is not held to 8.
    const int jobs = line.jobs > 0 ? line.jobs : static_cast<int>(std::clamp(cores, 1u, 8u));
    std::fprintf(stderr, "wingfire: %zu battles, %d at a time, %s\n", total, jobs,
                 line.balanceRelive ? "lost lives bought back" : "one life each");

    // Progress goes on one line for a person at a terminal, in steps of a tenth for a log.
    const bool interactive = ::isatty(STDERR_FILENO) != 0;
    const auto began = std::chrono::steady_clock::now();
    std::vector<Job> running;
    std::vector<autopilot::BalanceRun> runs;
    // Every battle is in the queue, in running or in runs, so the loop ends with one entry in runs
    // for each battle. A failed start goes straight to runs and frees its place for the next.
    while (!queue.empty() || !running.empty()) {
        while (!queue.empty() && static_cast<int>(running.size()) < jobs) {
            Job job = queue.front();
            queue.pop_front();
            if (!spawn(job, exe, assets, line)) {
                autopilot::BalanceRun failed;
                failed.level = job.level;
                failed.plane = job.plane;
                failed.error = "cannot start " + exe;
                runs.push_back(failed);
                continue;
            }
            running.push_back(job);
        }
        bool reaped = false;
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // WNOHANG keeps one slow battle from holding up the others: 0 means still running, the
            // pid means ended.
            const pid_t done = ::waitpid(it->pid, &status, WNOHANG);
            if (done == 0) {
                if (std::chrono::steady_clock::now() - it->started > kBattleWallLimit) {
                    // Only this battle's own program, by its id.
                    ::kill(it->pid, SIGKILL);
                }
                // A killed battle stays in the list; a later pass reaps it and collects it like
                // any other.
                ++it;
                continue;
            }
            // The status is filled in only when waitpid returned this pid, so 0 stands in
            // otherwise.
            runs.push_back(collect(*it, done == it->pid ? status : 0));
            const autopilot::BalanceRun& run = runs.back();
            if (!run.report) {
                std::fprintf(stderr, "wingfire: the battle of level %d with plane %d failed: %s\n",
                             run.level, run.plane, run.error.c_str());
            }
            it = running.erase(it);
            reaped = true;
            if (interactive) {
                std::fprintf(stderr, "\rwingfire: %zu of %zu battles done", runs.size(), total);
            } else if (runs.size() * 10 / total != (runs.size() - 1) * 10 / total) {
                std::fprintf(stderr, "wingfire: %zu of %zu battles done\n", runs.size(), total);
            }
        }
        // Pauses only when no battle ended, so a free place is filled at once.
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::fprintf(stderr, "%swingfire: %zu battles in %.0f s\n", interactive ? "\n" : "", total,
                 seconds);
    std::error_code error;
    // Everything needed from the battle directories is in memory by now.
    fs::remove_all(root, error);

    const std::vector<autopilot::BalanceCell> cells = autopilot::aggregateRuns(runs);
    std::fputs(autopilot::formatTable(cells).c_str(), stdout);

    fs::create_directories(line.balanceDir, error);
    const fs::path dir(line.balanceDir);
    int status = 0;
    // A failed write sets the exit status but does not stop the files after it.
    auto write = [&status](const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::fprintf(stderr, "wingfire: cannot write %s\n", path.c_str());
            status = 1;
        }
    };
    write(dir / "balance.csv", autopilot::formatCsv(cells));
    write(dir / "balance.md", autopilot::formatMarkdown(cells));
    if (!engine::encodePng(autopilot::drawChart(cells), (dir / "balance.png").string())) {
        std::fprintf(stderr, "wingfire: cannot write %s\n", (dir / "balance.png").c_str());
        status = 1;
    }
    std::fprintf(stderr, "wingfire: wrote %s, %s and %s\n", (dir / "balance.csv").c_str(),
                 (dir / "balance.md").c_str(), (dir / "balance.png").c_str());
    // A battle counts as failed without a report, and also when its report names a failure; either
    // makes the exit status 1.
    const bool anyFailed =
        std::any_of(runs.begin(), runs.end(), [](const autopilot::BalanceRun& run) {
            return !run.report || !run.report->failure.empty();
        });
    if (anyFailed) status = 1;
    return status;
}

}  // namespace wingfire
