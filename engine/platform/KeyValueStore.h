#pragma once

#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The game's persistent integers by string key, in the SQLite file UserDefault.sqlite in the
/// writable directory. One process-wide instance, used on the main thread only.
///
/// Durability. The file is in WAL mode with synchronous=NORMAL and every setIntegerForKey() is a
/// transaction of its own, which costs tens of microseconds because nothing is synced:
/// - Against the process being killed or crashing: a write has survived once
///   setIntegerForKey() returns. Its commit is in the log file (in the operating system's page
///   cache), and the next open replays it. The file reads back as it was before or after any
///   write, never in between.
/// - Against a power cut or a crash of the operating system: the file is never corrupt (log
///   frames are checksummed; a checkpoint syncs the log before it copies the log into the file
///   and syncs the file before the log is reused), and it holds at least every write made
///   before the last checkpoint. The writes since then may be lost, all of them or the later
///   ones. A checkpoint happens in sync(), in close() (also at a normal exit), and in a flush()
///   that finds kCheckpointFrames or more frames in the log; while the store is small every
///   write adds one frame, so a power cut costs at most the last kCheckpointFrames - 1 writes
///   of the session, fewer when the system has written the log back on its own.
/// A checkpoint syncs twice and takes a few milliseconds, so only flush() every
/// kCheckpointFrames writes and the explicit sync() pay for it.
///
/// The file is opened lazily on first use, and opened anew when the writable directory has
/// changed since. A file that is not a usable store of ours (garbage, truncated, a directory,
/// another schema; found on opening or by a later read or write, or a file that refuses a
/// write) is renamed to UserDefault.sqlite.corrupt-N with its -wal, -shm and -journal
/// companions, never deleted and unchanged (nothing is written to a file before it has proved
/// to be ours), and a fresh store starts with defaults, or with the entries of the old file
/// when that passes the integrity check and could only not be written. When the directory cannot
/// hold the file at all, or the file cannot be opened for writing for another reason (it is
/// then left untouched), the store lives in memory until close(); it starts from the entries
/// of the file when the file can still be read (a read-only directory or file), and from
/// defaults otherwise.
class KeyValueStore {
public:
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

    /// The process-wide instance; it lives until the process ends.
    static KeyValueStore& getInstance();

    /// Log frames after which flush() runs a checkpoint.
    static constexpr int kCheckpointFrames = 256;

    /// The value stored under the key, or `defaultValue` when there is none.
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0);
    /// Stores the value under the key; it survives a process kill once this returns.
    void setIntegerForKey(const std::string& key, int value);
    /// Ends a group of writes. They have survived a process kill already; this keeps the log
    /// short, with a checkpoint when it holds kCheckpointFrames frames or more, and otherwise
    /// returns at once. (Writes that no flush() follows make the log grow until close().)
    void flush();
    /// Checkpoints now: every write so far survives a power cut once this returns. Costs a few
    /// milliseconds (two syncs); for moments when a pause does not show, such as going to the
    /// background or shutting down.
    void sync();
    /// Closes the file after a checkpoint; the next call opens it again (a restart, as far as
    /// the store can tell).
    void close();
    /// Every stored entry, sorted by key (byte order).
    [[nodiscard]] std::vector<std::pair<std::string, int>> entries();
    /// The file of the store: <writable directory>/UserDefault.sqlite.
    [[nodiscard]] std::string databasePath() const;
    /// Whether the store of this run lives in memory only, because the file was unusable.
    [[nodiscard]] bool isInMemory();

private:
    enum class OpenResult { Ok, Corrupt, Unavailable };

    KeyValueStore() = default;

    bool ensureOpen();
    OpenResult openFile(const std::string& path);
    bool openInMemory();
    OpenResult configure();
    OpenResult replaceCorruptFile();
    bool fallBackToMemory();
    void recoverFromCorruption();
    void closeHandle();
    void closeUnusableHandle();
    void storeEntries(const std::vector<std::pair<std::string, int>>& entries);
    static int onCommit(void* self, sqlite3* db, const char* name, int frames);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_list = nullptr;
    std::string m_openPath;
    bool m_inMemory = false;
    // Frames in the log after the last commit, as SQLite reports them.
    int m_logFrames = 0;
};

}  // namespace engine
