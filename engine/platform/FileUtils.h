#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

/// The largest save file that is read: far beyond any the game writes (six planes take under a
/// kilobyte), while reading a larger one would take the JSON reader gigabytes (1.1 GB for 73 MB).
inline constexpr std::size_t kLargestSaveFile = 4 * 1024 * 1024;

/// Finds, reads and writes the game's files. Read-only assets are found through an ordered list
/// of search paths and then the resource root; the game's own data lives in the writable
/// directory. One process-wide instance, used on the main thread only.
class FileUtils {
public:
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    /// The process-wide instance; it lives until the process ends.
    static FileUtils& getInstance();

    /// Adds a search path, tried before the existing ones when `front` is set and after them
    /// otherwise. A relative path is taken under the resource root, also if the root changes
    /// later.
    void addSearchPath(const std::string& path, bool front = false);
    /// Replaces the whole search list.
    void setSearchPaths(const std::vector<std::string>& paths);
    /// The search list in lookup order, as the paths were given.
    [[nodiscard]] const std::vector<std::string>& getSearchPaths() const;

    /// Sets the directory that relative search paths and names are taken under; an empty or
    /// relative directory is taken from the current directory at the time of the call.
    void setResourceRoot(const std::string& dir);
    /// The resource root, absolute and ending in '/'. The current directory by default.
    [[nodiscard]] const std::string& getResourceRoot() const;

    /// The full path of a file: a relative name under each search path in order, then under
    /// the resource root; an absolute path of an existing file as it is when it lies inside a
    /// search path, the resource root or the writable directory; "" when found nowhere. Names
    /// come from data files (pictures of a chapter, textures of an atlas), so none leaves those
    /// directories: a name that climbs out of them with ".." is found nowhere, as is an absolute
    /// path elsewhere. Found paths are cached until the search paths or the root change or the
    /// cache is purged.
    [[nodiscard]] std::string fullPathForFilename(const std::string& filename) const;
    /// Whether fullPathForFilename() finds the file.
    [[nodiscard]] bool isFileExist(const std::string& filename) const;
    /// The whole content of the file, byte for byte; "" when it is missing or unreadable.
    [[nodiscard]] std::string getStringFromFile(const std::string& filename) const;
    /// The whole content of the file; empty when it is missing or unreadable.
    [[nodiscard]] std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    /// The whole content of the file at a full path (as fullPathForFilename() gives it), empty
    /// when it is missing or unreadable. Touches no state, so any thread may call it.
    [[nodiscard]] static std::vector<unsigned char> readBytesAt(const std::string& fullPath);

    /// What reading a file of the game's own data found.
    enum class ReadResult { Read, Missing, Unreadable };
    /// Reads the whole file at `fullPath` (no search) into `text`. Missing when nothing is
    /// there; Unreadable for a file that is there but cannot be read (no permission, an I/O
    /// error, a directory), which callers must not take for a missing one. `error` gets the
    /// reason when it is not null.
    ReadResult readFileAt(const std::string& fullPath, std::string& text,
                          std::string* error = nullptr) const;

    /// What readRegularFile() found.
    struct FileRead {
        /// Read, Missing, or Unreadable (also for anything that is no regular file: a FIFO, a
        /// device, a directory).
        ReadResult result = ReadResult::Missing;
        /// The bytes read: the whole file, or the first `limit + 1` bytes of a larger one.
        std::string text;
        /// Set when the file holds more than the limit.
        bool tooLarge = false;
        /// The file's permission bits (when it was read).
        unsigned mode = 0;
        /// The reason it could not be read.
        std::string error;
    };
    /// Reads the regular file at `fullPath` (no search), at most `limit` bytes and one more to
    /// tell a larger file. The open never waits (a FIFO is refused rather than waited on) and
    /// the type is checked on the opened descriptor, so nothing swapped in between is read.
    /// Touches no state, so any thread may call it.
    [[nodiscard]] static FileRead readRegularFile(const std::string& fullPath, std::size_t limit);

    /// Reads the file `name` of the game's own data in the writable directory as
    /// readRegularFile() does; a link there that leads out of the directory is Unreadable and
    /// not followed.
    [[nodiscard]] FileRead readOwnFile(const std::string& name, std::size_t limit) const;

    /// Where the link at `path` leads when that is outside `dir` (or "" when `path` is no link,
    /// or a link whose target lies in `dir`); an unresolvable link gives `path` itself. Files of
    /// the game's own data are not read or written through such a link: it would reach a file
    /// that is not the game's (a system file, when the game runs as root).
    [[nodiscard]] static std::string linkLeavingDirectory(const std::string& path,
                                                          const std::string& dir);

    /// The directory for the game's own data, ending in '/' and created on demand (a failure to
    /// create it shows later, when a write fails). By default $XDG_DATA_HOME/wingfire/, or
    /// ~/.local/share/wingfire/ when that variable is unset or not absolute.
    [[nodiscard]] std::string getWritablePath() const;
    /// Overrides the writable directory; an empty string goes back to the default.
    void setWritablePath(const std::string& dir);

    /// Replaces the file at `fullPath` with `text` atomically: the text goes to a temporary
    /// file in the same directory, is synced to storage and renamed over the target, then the
    /// directory is synced. Before the rename any failure leaves the old file untouched and
    /// removes the temporary file. Returns true when the new content is in place and synced;
    /// false on any failure, including the rare case in which the rename succeeded but the
    /// directory could not be synced (then the new content is in place but may not survive a
    /// power cut).
    /// A new file gets the permission bits `newMode` when given (a copy of a private file stays
    /// private), else 0666 less the umask; a file replaced keeps its own.
    bool writeStringToFile(const std::string& text, const std::string& fullPath,
                           std::optional<unsigned> newMode = std::nullopt) const;

    /// Removes the temporary files writeStringToFile() left beside `fullPath` when the process
    /// was killed during a write: only names of the form "<name>.tmp-<pid>-<n>" of processes
    /// that no longer run, only regular files, only in that directory. Returns how many went.
    int removeStaleTemporaryFiles(const std::string& fullPath) const;

    /// Forgets every cached lookup, for files that were added or removed on disk.
    void purgeCachedEntries();

    /// Called each time the game's data has been written to the writable directory (a file
    /// replaced, a store flush). Where that directory lives in memory until it is copied to real
    /// storage (the browser's), the platform copies it then. None by default.
    void setWrittenHook(std::function<void()> hook) { m_writtenHook = std::move(hook); }
    /// Tells the hook that data was written.
    void notifyWritten() const {
        if (m_writtenHook) m_writtenHook();
    }

private:
    FileUtils();

    [[nodiscard]] std::string findFile(const std::string& filename) const;
    [[nodiscard]] bool isInsideKnownDirectory(const std::string& path) const;

    std::vector<std::string> m_searchPaths;
    std::string m_resourceRoot;
    std::string m_writablePath;
    std::function<void()> m_writtenHook;
    mutable std::unordered_map<std::string, std::string> m_fullPathCache;
};

}  // namespace engine
