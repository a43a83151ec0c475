/*
 * Finds, reads and replaces the game's files. A relative name is tried in each search path in
 * order and then in the resource root; an absolute one is accepted only inside the root, the
 * writable directory or an absolute search path. Relative hits are cached until the search paths
 * or the root change. Some reads give just an empty result on failure, while others tell a missing
 * file from an unreadable one. Writes fill a temporary file, sync it and rename it over the
 * target, so the old content stays in place until the new is complete.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Singleton.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Appends what `fd` holds to `text` until its end or until `text` is `wanted` bytes long
// (SIZE_MAX: to the end); 0, or the errno of the read that failed.
int appendFromDescriptor(int fd, std::size_t wanted, std::string& text) {
    char buffer[64 * 1024];
    while (text.size() < wanted) {
        // Capping the chunk keeps the text from passing the wanted length: with 100 wanted and 60
        // present, at most 40 bytes are read.
        const std::size_t chunk = std::min(sizeof buffer, wanted - text.size());
        const ssize_t count = ::read(fd, buffer, chunk);
        if (count == 0) return 0;
        if (count < 0) {
            // A signal interrupted the call before any byte arrived, so the read is simply
            // repeated.
            if (errno == EINTR) continue;
            return errno;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return 0;
}

bool isAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string withTrailingSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// A regular file that, links resolved, still lies in `dir` (links resolved too): a link inside
// the pack that points out of it finds nothing, as a name climbing out with ".." does.
bool isRegularFileWithin(const std::string& path, const std::string& dir) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    const fs::path real = fs::canonical(path, error);
    if (error) return false;
    const fs::path home = fs::canonical(dir, error);
    if (error) return false;
    // Compared by path component, not by text prefix: "/pack/img/a.png" against "/pack" gives
    // "img/a.png", while "/pack2/a.png" gives "../pack2/a.png" and is refused.
    const fs::path relative = real.lexically_relative(home);
    return !relative.empty() && *relative.begin() != "..";
}

std::string currentDirectory() {
    std::error_code error;
    fs::path cwd = fs::current_path(error);
    return error ? std::string("./") : withTrailingSlash(cwd.string());
}

std::string defaultWritablePath() {
    // Relative values of XDG_DATA_HOME are invalid by the base-directory rules and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && isAbsolutePath(xdg)) return joinPath(xdg, "wingfire/");
    const char* home = std::getenv("HOME");
    // An unset or relative HOME falls back to the user's entry in the password database, and
    // failing that to the working directory.
    if (home == nullptr || !isAbsolutePath(home)) {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home != nullptr && isAbsolutePath(home)) return joinPath(home, ".local/share/wingfire/");
    return currentDirectory() + "wingfire/";
}

// Whether `path` (absolute, normalised) lies in `dir` or below it.
bool isWithin(const fs::path& path, const std::string& dir) {
    // Works on the text of the paths only and does not see links; isInsideKnownDirectory() pairs
    // it with isRegularFileWithin() for that.
    const fs::path relative = path.lexically_relative(fs::path(dir).lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// A relative name that does not climb out of the directory it is taken under.
bool staysBelow(const std::string& name) {
    // Normalising first allows a harmless detour: "a/../b" becomes "b" and passes, while
    // "a/../../b" becomes "../b" and is refused.
    const fs::path normal = fs::path(name).lexically_normal();
    return !normal.empty() && *normal.begin() != "..";
}

// The process a temporary name was made by is gone (a process of another user still counts as
// running).
bool processIsGone(const std::string& digits) {
    // Nine digits at most keep the value within a 32-bit pid. Text that is no plain number counts
    // as not gone, so the caller leaves that file alone.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks for the process. ESRCH alone means it does not
    // exist; a refusal for lack of permission means it does.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Reads a whole file into any byte container; a short read or an error gives an empty result.
template <class Bytes>
Bytes readWholeFile(const std::string& path) {
    Bytes bytes;
    if (path.empty()) return bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[64 * 1024];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    // fread() returns 0 both at the end and on an error, so the error flag decides whether the
    // bytes gathered so far are dropped.
    if (std::ferror(file)) bytes.clear();
    std::fclose(file);
    return bytes;
}

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take fewer bytes than offered: with 10 left and 4 taken, the next round
        // starts 4 bytes on with 6 left.
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes a finished rename durable: syncing the file covers its contents, but its name is an entry
// in the directory, which needs a sync of its own.
bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a directory at all; the rename is then as durable as they
    // make it, and reporting a failure would only mislead the caller.
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

}  // namespace

FileUtils::FileUtils() : m_resourceRoot(currentDirectory()) {}

FileUtils& FileUtils::getInstance() {
    return Singleton<FileUtils>::get([] { return new FileUtils(); });
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), path);
    } else {
        m_searchPaths.push_back(path);
    }
    // A cached hit may come from a directory that now ranks behind the new one.
    purgeCachedEntries();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
    purgeCachedEntries();
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return m_searchPaths; }

void FileUtils::setResourceRoot(const std::string& dir) {
    if (dir.empty()) {
        m_resourceRoot = currentDirectory();
    } else if (isAbsolutePath(dir)) {
        m_resourceRoot = withTrailingSlash(dir);
    } else {
        m_resourceRoot = withTrailingSlash(currentDirectory() + dir);
    }
    purgeCachedEntries();
}

const std::string& FileUtils::getResourceRoot() const { return m_resourceRoot; }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return {};
    // Absolute paths are checked anew at each call and stay out of the cache.
    if (isAbsolutePath(filename)) {
        return isInsideKnownDirectory(filename) ? filename : std::string();
    }
    if (!staysBelow(filename)) return {};
    auto cached = m_fullPathCache.find(filename);
    if (cached != m_fullPathCache.end()) return cached->second;
    std::string found = findFile(filename);
    // Misses are not cached: the game writes files and then looks for them.
    if (!found.empty()) m_fullPathCache.emplace(filename, found);
    return found;
}

std::string FileUtils::findFile(const std::string& filename) const {
    for (const std::string& searchPath : m_searchPaths) {
        // With the root "/game/" and the search path "hd", "a.png" is looked for as
        // "/game/hd/a.png" before "/game/a.png". Each candidate must stay inside the search
        // directory it was built from.
        std::string dir =
            isAbsolutePath(searchPath) ? searchPath : joinPath(m_resourceRoot, searchPath);
        std::string candidate = joinPath(dir, filename);
        if (isRegularFileWithin(candidate, dir)) return candidate;
    }
    std::string candidate = joinPath(m_resourceRoot, filename);
    return isRegularFileWithin(candidate, m_resourceRoot) ? candidate : std::string();
}

bool FileUtils::isInsideKnownDirectory(const std::string& path) const {
    const fs::path normal = fs::path(path).lexically_normal();
    // Both tests must hold: the path as written has to name something inside the directory, and
    // the file it reaches through links has to lie there too.
    auto within = [&normal, &path](const std::string& dir) {
        return isWithin(normal, dir) && isRegularFileWithin(path, dir);
    };
    if (within(m_resourceRoot)) return true;
    // The default is computed here rather than taken from getWritablePath(), which would create
    // the directory during a mere lookup.
    if (within(m_writablePath.empty() ? defaultWritablePath() : m_writablePath)) return true;
    for (const std::string& searchPath : m_searchPaths) {
        if (isAbsolutePath(searchPath) && within(searchPath)) return true;
    }
    return false;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    // A name that is not found becomes an empty path and so an empty string; a missing, an
    // unreadable and an empty file look the same to the caller.
    return readWholeFile<std::string>(fullPathForFilename(filename));
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    return readBytesAt(fullPathForFilename(filename));
}

std::vector<unsigned char> FileUtils::readBytesAt(const std::string& fullPath) {
    return readWholeFile<std::vector<unsigned char>>(fullPath);
}

FileUtils::ReadResult FileUtils::readFileAt(const std::string& fullPath, std::string& text,
                                            std::string* error) const {
    text.clear();
    // Clearing the text here ensures that a read which fails halfway leaves no partial content
    // with the caller.
    auto fail = [&](int code) {
        if (error != nullptr) *error = std::strerror(code);
        text.clear();
        return code == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    };
    if (fullPath.empty()) return fail(ENOENT);
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC);
    // ENOTDIR means that a parent in the path is itself a file, as in "a.txt/b", so the target
    // cannot exist and counts as missing.
    if (fd < 0) return fail(errno == ENOTDIR ? ENOENT : errno);
    const int code = appendFromDescriptor(fd, SIZE_MAX, text);
    ::close(fd);
    if (code != 0) return fail(code);
    return ReadResult::Read;
}

FileUtils::FileRead FileUtils::readRegularFile(const std::string& fullPath, std::size_t limit) {
    FileRead read;
    auto fail = [&read](int code, const char* why = nullptr) {
        read.result = code == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
        read.error = why != nullptr ? why : std::strerror(code);
        read.text.clear();
        read.tooLarge = false;
        return read;
    };
    if (fullPath.empty()) return fail(ENOENT);
    // The kind of file is not known until it is open: O_NONBLOCK keeps a pipe without a writer
    // from blocking the open, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno == ENOTDIR ? ENOENT : errno);
    struct stat status {};
    // Asking the descriptor rather than the path means the file checked is the very one that is
    // read.
    if (::fstat(fd, &status) != 0) {
        // Saved before close(), which may overwrite errno.
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(EINVAL, S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    read.mode = static_cast<unsigned>(status.st_mode & 07777);
    // One byte beyond the limit is enough to detect excess. With a limit of 100, a 100-byte file
    // gives 100 bytes and passes; a 250-byte file stops at 101 and is marked too large, with those
    // 101 bytes left in the text. SIZE_MAX is kept as it is because adding one would wrap to zero.
    const std::size_t wanted = limit == SIZE_MAX ? limit : limit + 1;
    const int code = appendFromDescriptor(fd, wanted, read.text);
    ::close(fd);
    if (code != 0) return fail(code);
    read.tooLarge = read.text.size() > limit;
    read.result = ReadResult::Read;
    return read;
}

FileUtils::FileRead FileUtils::readOwnFile(const std::string& name, std::size_t limit) const {
    const std::string dir = getWritablePath();
    // Plain concatenation works because the writable path ends in a slash, whether it was set or
    // is the default.
    const std::string path = dir + name;
    const std::string leaving = linkLeavingDirectory(path, dir);
    if (leaving.empty()) return readRegularFile(path, limit);
    FileRead read;
    read.result = ReadResult::Unreadable;
    read.error = "a link leading out of the data directory, to " + leaving;
    return read;
}

// An empty result means that the path is not a link or that its target stays inside the directory.
// Otherwise it is the target, or the path itself when resolving fails, so that a failure counts as
// leaving.
std::string FileUtils::linkLeavingDirectory(const std::string& path, const std::string& dir) {
    std::error_code error;
    // symlink_status() looks at the last component itself instead of following it.
    if (!fs::is_symlink(fs::symlink_status(path, error))) return {};
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return path;
    const fs::path home = fs::weakly_canonical(dir, error);
    if (error) return path;
    const fs::path relative = target.lexically_relative(home);
    if (relative.empty() || *relative.begin() == "..") return target.string();
    return {};
}

std::string FileUtils::getWritablePath() const {
    std::string dir = m_writablePath.empty() ? defaultWritablePath() : m_writablePath;
    std::error_code error;
    // A failure is not reported here; the directory name is returned either way, and the caller's
    // own file operation shows the problem.
    fs::create_directories(dir, error);
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    m_writablePath = dir.empty() ? std::string() : withTrailingSlash(dir);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath,
                                  std::optional<unsigned> newMode) const {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    static unsigned s_tempCounter = 0;
    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The temporary file sits beside the target because rename() cannot cross file systems.
        // For "save.json" and process 412 the names run "save.json.tmp-412-0",
        // "save.json.tmp-412-1" and so on.
        tempPath =
            fullPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_tempCounter++);
        // A new file asked to have a mode is private until it has it.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    newMode ? 0600 : 0666);
        // O_EXCL refuses a name already in use, and only that case is worth another try with the
        // next counter; other errors would recur.
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    // The replacement keeps the permissions of the file it replaces.
    struct stat old {};
    bool ok = true;
    // An existing target's mode wins over newMode, which applies only when stat() finds nothing.
    // fchmod() is needed because the mode given to open() is reduced by the umask.
    if (::stat(fullPath.c_str(), &old) == 0) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else if (newMode) {
        ok = ::fchmod(fd, static_cast<mode_t>(*newMode & 07777)) == 0;
    }
    // The sync must precede the rename, or a crash could leave the target's name on a file whose
    // contents never reached the disk.
    ok = ok && writeAll(fd, text) && ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tempPath.c_str(), fullPath.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    std::string dir = fs::path(fullPath).parent_path().string();
    // The target is already replaced at this point, so a false result from here means that the new
    // content is in place but may not survive a power loss.
    const bool synced = syncDirectory(dir.empty() ? std::string(".") : dir);
    notifyWritten();
    return synced;
}

int FileUtils::removeStaleTemporaryFiles(const std::string& fullPath) const {
    const fs::path target(fullPath);
    const std::string prefix = target.filename().string() + ".tmp-";
    // The suffix ".tmp-" has 5 characters, so a prefix no longer than that means the path has no
    // file name, and temporary files of other targets would match.
    if (prefix.size() <= 5) return 0;
    // Built in one expression: g++ 12 -O3 warns falsely (-Wrestrict) on assigning "." afterwards.
    const fs::path parent = target.parent_path();
    const std::string dir = parent.empty() ? std::string(".") : parent.string();
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<pid>-<counter>", as writeStringToFile() makes them.
        const std::string rest = name.substr(prefix.size());
        // A rest of "412-7" splits into process 412 and counter 7; "412-7.bak" fails the digit
        // test below and is left alone.
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos) continue;
        const std::string counter = rest.substr(dash + 1);
        if (counter.empty() || counter.size() > 10 ||
            counter.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A live process may still be writing its file, and this process's own files are kept for
        // the same reason. If the number has been reused, the file waits for a later call.
        if (!processIsGone(rest.substr(0, dash))) continue;
        std::error_code statusError;
        // The status is taken without following links, so a link with a matching name is not
        // removed.
        if (!fs::is_regular_file(it->symlink_status(statusError)) || statusError) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

void FileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

}  // namespace engine
