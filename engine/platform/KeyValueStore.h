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
/// Durability: every write is its own transaction in WAL mode with synchronous=NORMAL. When
/// setIntegerForKey() returns, the value is in the write-ahead log in the operating system's
/// cache, so it survives the process being killed. A power cut or a system crash may roll back
/// the writes made since the last checkpoint, but never corrupts the file. flush() runs a
/// checkpoint, which syncs the log and the database to storage: what was written before a
/// flush() returned survives a power cut as well.
///
/// The file is opened lazily on first use, and opened anew when the writable directory has
/// changed since. A file that is not a usable store of ours (garbage, truncated, a directory,
/// another schema) is renamed to UserDefault.sqlite.corrupt-N with its -wal, -shm and -journal
/// companions, never deleted and unchanged (nothing is written to a file before it has proved
/// to be ours), and a fresh store starts with defaults. When the directory cannot
/// hold the file at all, or the file cannot be opened for another reason (it is then left
/// untouched), the store lives in memory until close().
class KeyValueStore {
public:
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

    /// The process-wide instance; it lives until the process ends.
    static KeyValueStore& getInstance();

    /// The value stored under the key, or `defaultValue` when there is none.
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0);
    /// Stores the value under the key; it survives a process kill once this returns.
    void setIntegerForKey(const std::string& key, int value);
    /// Syncs every write so far to storage, so that it survives a power cut too.
    void flush();
    /// Closes the file; the next call opens it again (a restart, as far as the store can tell).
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

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_list = nullptr;
    std::string m_openPath;
    bool m_inMemory = false;
};

}  // namespace engine
