#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The game's persistent integers by string key, in the SQLite file UserDefault.sqlite in the
/// writable directory. One process-wide instance, used on the main thread only.
///
/// Durability. The file is in WAL mode with synchronous=FULL and every setIntegerForKey() is a
/// transaction of its own whose commit syncs the log, so a write is on disk when the call
/// returns (a sync of a few pages, well under a millisecond on an SSD; a phone's flash may take
/// longer):
/// - Against the process being killed or crashing, and against a power cut or a crash of the
///   operating system: every write that returned has survived; the next open replays the log.
///   The file reads back as it was before or after any write, never in between (log frames
///   are checksummed; a checkpoint syncs the file before the log is reused).
/// - flush() ends a group of writes: it keeps the log short with a checkpoint (copying the log
///   into the file) once the log holds kCheckpointFrames frames or more, and otherwise costs
///   nothing. sync() checkpoints at once, close() too (also at a normal exit).
///
/// A write that fails for want of room (a full disk) first wins room back: the log is
/// checkpointed and cut to nothing, and the write tried again. A value that still cannot be
/// written (or fails for another passing reason, such as an I/O error) is held in memory,
/// reads see it, and every later write, flush(), sync() and close() writes it first, so
/// the store is whole again as soon as there is room.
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
/// defaults otherwise. A file or companion that is a link leading out of the writable
/// directory is neither read nor written: the store lives in memory with defaults.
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
    /// Stores the value under the key; it is on disk once this returns, or held in memory
    /// until there is room (see above).
    void setIntegerForKey(const std::string& key, int value);
    /// Ends a group of writes: writes the values held back, and keeps the log short, with a
    /// checkpoint when it holds kCheckpointFrames frames or more; otherwise returns at once.
    /// (Writes that no flush() follows make the log grow until close().)
    void flush();
    /// Writes the values held back and checkpoints now. Costs a few milliseconds (two syncs);
    /// for moments when a pause does not show, such as going to the background or shutting
    /// down.
    void sync();
    /// Writes the values held back, closes the file after a checkpoint and forgets what could
    /// still not be written (saying so); the next call opens it again (a restart, as far as the
    /// store can tell).
    void close();
    /// Every stored entry, sorted by key (byte order).
    [[nodiscard]] std::vector<std::pair<std::string, int>> entries();
    /// The file of the store: <writable directory>/UserDefault.sqlite.
    [[nodiscard]] std::string databasePath() const;
    /// Whether the store of this run lives in memory only, because the file was unusable.
    [[nodiscard]] bool isInMemory();

private:
    enum class OpenResult { Ok, Corrupt, Unavailable, Refused };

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
    int writeEntry(const std::string& key, int value);
    bool winRoom();
    int drainPending();
    bool writePending();
    static int onCommit(void* self, sqlite3* db, const char* name, int frames);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_list = nullptr;
    std::string m_openPath;
    bool m_inMemory = false;
    // Frames in the log after the last commit, as SQLite reports them.
    int m_logFrames = 0;
    // Values not yet written, by key (see above); m_heldBack once that has been reported.
    std::map<std::string, int> m_pending;
    bool m_heldBack = false;
};

}  // namespace engine
