#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The game's persistent integers by string key, in the SQLite file UserDefault.sqlite in the
/// writable directory. One process-wide instance, used on the main thread only.
///
/// Durability. The file is in WAL mode: a commit writes its values to the log, so they survive
/// the process being killed once it returns; the store then syncs the log, after which they
/// survive a power cut or a crash of the operating system too. Writes are committed in groups:
/// - A write outside a batch is committed and synced at once: on disk when
///   setIntegerForKey() returns.
/// - Inside a batch (beginBatch() to endBatch(), or a Batch object) writes wait in memory,
///   reads see them, and the end of the outermost batch commits them all in one transaction:
///   one commit and one sync, however many writes. The file holds all of a batch or none of it.
/// - The Director opens a batch around every frame whose sync runs behind (SyncMode::Behind):
///   on the store's own thread, while the next frame is awaited; the next batch begins only
///   once it has returned. So a power cut loses at most the last frame's writes.
/// - The file reads back as it was before or after any commit, never in between (log frames
///   are checksummed; a checkpoint syncs the log and the file before the log is reused, and a
///   log started anew syncs its header, both on the main thread).
/// - flush() outside a batch writes what waits and keeps the log short with a checkpoint
///   (copying the log into the file, two syncs) once the log holds kCheckpointFrames frames
///   or more; the end of a batch does that only in a batch that committed nothing, or once the
///   log holds twice as many. sync() checkpoints at once, close() too.
///
/// A commit that fails for want of room (a full disk) first wins room back: the log is
/// checkpointed and cut to nothing, and the commit tried again. Values that still cannot be
/// written, or that another process's lock keeps out past kBusyTimeoutMs (or another passing
/// fault, such as an I/O error), are held in memory; reads see them, and every later commit,
/// flush(), sync() and close() writes them first, all in one transaction, so nothing reaches
/// the file without them. close() and the end of the process wait up to kExitWaitMs for a lock
/// to go, and say on standard error how many values could still not be written.
///
/// The file is opened lazily on first use, and opened anew when the writable directory has
/// changed since. A file that is not a usable store of ours (garbage, truncated, a directory,
/// another schema; found on opening or by a later read or write, or a file that refuses a
/// write) is renamed to UserDefault.sqlite.corrupt-N with its -wal, -shm and -journal
/// companions, never deleted and unchanged (nothing is written to a file before it has proved
/// to be ours), and a fresh store starts with defaults, or with the entries of the old file
/// when that passes the integrity check and could only not be written. A file that cannot be
/// opened for want of room (a full disk at start-up) is read where it can be, the values
/// written are held back, and opening is tried again at every commit, flush() and close(), so
/// they reach the file once there is room. When the directory cannot hold the file at all, or
/// the file cannot be opened for writing for another reason (it is then left untouched), the
/// store lives in memory until close(); it starts from the entries of the file when the file
/// can still be read (a read-only directory or file), and from defaults otherwise. A file or
/// companion that is a link leading out of the writable directory is neither read nor written:
/// the store lives in memory with defaults.
///
/// Values are 64-bit integers in the file; they are read as such and brought into the range the
/// caller asks for (the int range by default), so a value stored beyond it reads as the nearest
/// end, never as its low 32 bits.
class KeyValueStore {
public:
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

    /// The process-wide instance; it lives until the process ends.
    static KeyValueStore& getInstance();

    /// Log frames after which flush() runs a checkpoint.
    static constexpr int kCheckpointFrames = 256;
    /// How long a commit waits for another process's lock on the file before it holds its
    /// values back (the wait is a stall of the frame).
    static constexpr int kBusyTimeoutMs = 100;
    /// How long close() and the end of the process wait for such a lock before the values held
    /// back are given up.
    static constexpr int kExitWaitMs = 3000;

    /// The value stored under the key, or `defaultValue` when there is none; a stored value
    /// beyond the int range reads as the nearest end of it.
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0);
    /// The value stored under the key brought into [lowest, highest], or `defaultValue` (as it
    /// is) when there is none.
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue, int lowest,
                                       int highest);
    /// Stores the value under the key: on disk once this returns outside a batch, at the end
    /// of the outermost batch inside one, or held in memory until it can be written (see above).
    void setIntegerForKey(const std::string& key, int value);

    /// When the commit of a batch is synced: before endBatch() returns, or on the store's own
    /// thread, waited for only when the next batch begins (the frame's: the sync overlaps the
    /// wait for the next frame).
    enum class SyncMode { AtEnd, Behind };
    /// Opens a batch: the writes until the matching endBatch() are committed together. Batches
    /// nest; only the outermost one commits, and its `mode` holds. Waits for the sync of the
    /// batch before, so that at most the batch under way is not on disk.
    void beginBatch(SyncMode mode = SyncMode::AtEnd);
    /// Closes the innermost batch; the outermost commits the values written in it in one
    /// transaction. Returns whether nothing is held back afterwards.
    bool endBatch();
    /// A batch for the life of the object (see beginBatch()).
    class Batch {
    public:
        explicit Batch(SyncMode mode = SyncMode::AtEnd) {
            KeyValueStore::getInstance().beginBatch(mode);
        }
        ~Batch() { KeyValueStore::getInstance().endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    /// Ends a group of writes: outside a batch, writes the values held back and keeps the log
    /// short, with a checkpoint when it holds kCheckpointFrames frames or more; inside one it
    /// leaves both to the batch's end. Returns whether nothing is held back (pending in a batch
    /// does not count).
    bool flush();
    /// Whether a write made now would reach the file: writes the values held back, then takes
    /// the file's write lock and lets it go (waiting up to kBusyTimeoutMs for another process).
    /// False when values are held back or the lock cannot be had. Costs no sync. A store that
    /// lives in memory for the run takes every write.
    [[nodiscard]] bool canWriteNow();
    /// Writes the values held back and checkpoints now. Costs a few milliseconds (two syncs);
    /// for moments when a pause does not show, such as going to the background or shutting
    /// down.
    void sync();
    /// Writes the values held back (waiting up to kExitWaitMs for a lock), closes the file after
    /// a checkpoint and forgets what could still not be written, saying on standard error how
    /// many values that was; the next call opens it again (a restart, as far as the store can
    /// tell). The end of the process does the same.
    void close();
    /// Waits until the sync of the last batch's commit has returned (the next batch waits for it
    /// as well).
    void waitForLogSync();
    /// Values written that are not in the file yet: waiting in a batch or held back.
    [[nodiscard]] std::size_t unwrittenCount() const { return m_pending.size(); }
    /// Every stored entry, sorted by key (byte order).
    [[nodiscard]] std::vector<std::pair<std::string, int>> entries();
    /// The file of the store: <writable directory>/UserDefault.sqlite.
    [[nodiscard]] std::string databasePath() const;
    /// Whether the store of this run lives in memory only, because the file was unusable.
    [[nodiscard]] bool isInMemory();

private:
    enum class OpenResult { Ok, Corrupt, Unavailable, Refused, NoRoom };
    using Entries = std::vector<std::pair<std::string, int>>;

    KeyValueStore() = default;

    bool ensureOpen();
    OpenResult openFile(const std::string& path);
    bool openInMemory();
    OpenResult configure();
    OpenResult replaceCorruptFile();
    bool fallBackToMemory();
    bool waitForRoom();
    bool reopenAfterWaiting();
    void recoverFromCorruption();
    void closeHandle();
    void closeUnusableHandle();
    void storeEntries(const Entries& entries);
    int writeEntry(const std::string& key, int value);
    int commitPending(bool syncInBackground);
    bool winRoom();
    int drainPending(bool syncInBackground);
    bool writePending(bool followDirectory = true, bool syncInBackground = false);
    void syncLog(bool inBackground);
    class LogSyncer;
    LogSyncer* syncer(bool create);
    bool finishWrites(bool followDirectory);
    void checkpoint();
    static int onCommit(void* self, sqlite3* db, const char* name, int frames);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_list = nullptr;
    std::string m_openPath;
    bool m_inMemory = false;
    // The file could not be opened for want of room: m_db is null, reads see m_snapshot (the
    // file's entries as they could be read) under m_pending, and every commit tries the file.
    bool m_waitingForRoom = false;
    std::map<std::string, int> m_snapshot;
    // Frames in the log after the last commit, as SQLite reports them.
    int m_logFrames = 0;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    int m_batchDepth = 0;
    SyncMode m_batchMode = SyncMode::AtEnd;
    // Values not yet written, by key (see above); m_heldBack once that has been reported.
    std::map<std::string, int> m_pending;
    bool m_heldBack = false;
    // Syncs the log of a batch's commit off the main thread; made on first use, by this process.
    std::unique_ptr<LogSyncer> m_syncer;
    int m_syncerPid = 0;
};

}  // namespace engine
