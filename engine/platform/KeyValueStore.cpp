#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Singleton.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "UserDefault.sqlite";
// The companions SQLite may keep beside the file. They go aside with it: a stale log or
// journal left next to a fresh file would be replayed into it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A failure for want of room: SQLite's own code, or the system's under another one (a file that
// cannot even be created).
bool isNoRoom(int rc, sqlite3* db) {
    if ((rc & 0xff) == SQLITE_FULL) return true;
    const int error = db != nullptr ? sqlite3_system_errno(db) : 0;
    return rc != SQLITE_OK && (error == ENOSPC || error == EDQUOT);
}

// A stored value as an int: one beyond the range reads as its nearest end, not as its low bits.
int saturated(sqlite3_int64 value) {
    return static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
}

void report(const std::string& message) {
    std::fprintf(stderr, "key-value store: %s\n", message.c_str());
}

bool pathExists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Renames the file and its companions to the first free "<path>.corrupt-N"; returns that name,
// or "" when the file could not be moved (then nothing of it is lost either).
std::string moveAside(const std::string& path) {
    std::string aside;
    for (int n = 1;; ++n) {
        if (n > 100000) return {};
        aside = path + ".corrupt-" + std::to_string(n);
        bool taken = pathExists(aside);
        for (const char* companion : kCompanions) taken = taken || pathExists(aside + companion);
        if (!taken) break;
    }
    if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) return {};
    for (const char* companion : kCompanions) {
        std::string from = path + companion;
        if (std::rename(from.c_str(), (aside + companion).c_str()) != 0 && errno != ENOENT)
            return {};
    }
    return aside;
}

// A file name as an SQLite URI path: the characters that end or escape a path are escaped.
std::string uriFor(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// The entries of a store that can be read but not written (a read-only directory or file), so
// that a run that cannot save still starts from the stored progress. Empty when the file cannot
// be read, is damaged, is no store of ours, or is held by another process. "immutable" reads a
// file whose log cannot be opened read-only (no -shm beside it in a directory that cannot hold
// one); it sees the file as of its last checkpoint, and it ignores locks, so it is only tried
// when nothing holds the file.
std::optional<std::vector<std::pair<std::string, int>>> readEntriesReadOnly(
    const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        std::vector<std::pair<std::string, int>> entries;
        sqlite3* db = nullptr;
        sqlite3_stmt* check = nullptr;
        sqlite3_stmt* list = nullptr;
        int rc =
            sqlite3_open_v2(uriFor(path, query).c_str(), &db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check);
        bool ok =
            rc == SQLITE_ROW && sqlite3_column_text(check, 0) != nullptr &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok" &&
            sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &list, nullptr) ==
                SQLITE_OK;
        int step = SQLITE_DONE;
        while (ok && (step = sqlite3_step(list)) == SQLITE_ROW) {
            if (sqlite3_column_type(list, 0) != SQLITE_TEXT ||
                sqlite3_column_type(list, 1) != SQLITE_INTEGER) {
                ok = false;
                break;
            }
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
            entries.emplace_back(
                std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(list, 0))),
                saturated(sqlite3_column_int64(list, 1)));
        }
        sqlite3_finalize(list);
        sqlite3_finalize(check);
        sqlite3_close(db);
        if (ok && step == SQLITE_DONE) return entries;
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || ok) break;
    }
    return std::nullopt;
}

// Syncs the file at `path` through `vfs` (the store's own file system, so that a test's disk
// sees it) on a handle of its own: the log holds no locks, so a second handle on it is harmless.
// A log that is gone was copied into the file and synced before it went.
bool syncLogFile(sqlite3_vfs* vfs, const std::string& path) {
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    if (file == nullptr) return false;
    std::memset(static_cast<void*>(file), 0, static_cast<std::size_t>(vfs->szOsFile));
    int outFlags = 0;
    int rc = vfs->xOpen(vfs, path.c_str(), file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_JOURNAL,
                        &outFlags);
    const bool gone = rc != SQLITE_OK && !pathExists(path);
    if (rc == SQLITE_OK) rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    if (file->pMethods != nullptr) file->pMethods->xClose(file);
    sqlite3_free(file);
    return rc == SQLITE_OK || gone;
}

}  // namespace

// The sync of a frame's commit, off the main thread: the frame hands the log over at its end and
// the next batch starts only once it is on disk, which at a frame rate has long happened.
class KeyValueStore::LogSyncer {
public:
    LogSyncer() : m_thread([this] { run(); }) {}
    LogSyncer(const LogSyncer&) = delete;
    LogSyncer& operator=(const LogSyncer&) = delete;
    ~LogSyncer() {
        waitIdle();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void request(sqlite3_vfs* vfs, const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vfs = vfs;
            m_path = path;
            ++m_requested;
        }
        m_changed.notify_all();
    }

    // Waits for the last request's sync; false when a sync failed since the last call.
    bool waitIdle() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done == m_requested; });
        const bool ok = !m_failed;
        m_failed = false;
        return ok;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_done != m_requested; });
            if (m_done == m_requested) return;
            const std::uint64_t target = m_requested;
            sqlite3_vfs* vfs = m_vfs;
            const std::string path = m_path;
            lock.unlock();
            const bool ok = syncLogFile(vfs, path);
            lock.lock();
            m_failed = m_failed || !ok;
            m_done = target;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    sqlite3_vfs* m_vfs = nullptr;
    std::string m_path;
    std::uint64_t m_requested = 0;
    std::uint64_t m_done = 0;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

KeyValueStore::~KeyValueStore() {
    // At exit other singletons (the file utilities) may be gone already: only the file opened
    // last is tried for the values held back.
    finishWrites(false);
    closeHandle();
    // A forked process has no thread behind an inherited syncer; it is left as it is.
    if (m_syncer != nullptr && m_syncerPid != ::getpid()) static_cast<void>(m_syncer.release());
}

KeyValueStore::LogSyncer* KeyValueStore::syncer(bool create) {
    if (m_syncer != nullptr && m_syncerPid != ::getpid()) {
        // Inherited over a fork without its thread: never touched again (its lock may be held),
        // and kept reachable.
        static std::vector<LogSyncer*> abandoned;
        abandoned.push_back(m_syncer.release());
    }
    if (m_syncer == nullptr && create) {
        m_syncer = std::make_unique<LogSyncer>();
        m_syncerPid = ::getpid();
    }
    return m_syncer.get();
}

void KeyValueStore::waitForLogSync() {
    LogSyncer* pending = syncer(false);
    if (pending != nullptr && !pending->waitIdle())
        report("cannot sync the store's log; the last frame's values may not survive a power cut");
}

void KeyValueStore::syncLog(bool inBackground) {
    if (m_db == nullptr || m_inMemory) return;
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
        vfs == nullptr) {
        return;
    }
    const std::string log = m_openPath + "-wal";
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads; its files live in memory until the page copies them.
    inBackground = false;
#endif
    if (inBackground) {
        syncer(true)->request(vfs, log);
    } else if (!syncLogFile(vfs, log)) {
        report("cannot sync the store's log; the last values written may not survive a power cut");
    }
}

KeyValueStore& KeyValueStore::getInstance() {
    return Singleton<KeyValueStore>::get([] { return new KeyValueStore(); });
}

std::string KeyValueStore::databasePath() const {
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

bool KeyValueStore::isInMemory() {
    ensureOpen();
    return m_inMemory;
}

bool KeyValueStore::ensureOpen() {
    std::string path = databasePath();
    if ((m_db != nullptr || m_waitingForRoom) && path == m_openPath) return true;
    closeHandle();
    m_waitingForRoom = false;
    m_snapshot.clear();
    m_openPath = path;
    OpenResult result = openFile(path);
    if (result == OpenResult::Corrupt) result = replaceCorruptFile();
    if (result == OpenResult::NoRoom && waitForRoom()) return true;
    if (result == OpenResult::Refused) {
        // Nothing is read through the link either; the run starts from defaults.
        report("values are kept in memory for this run");
        return openInMemory();
    }
    return result == OpenResult::Ok || fallBackToMemory();
}

KeyValueStore::OpenResult KeyValueStore::replaceCorruptFile() {
    closeUnusableHandle();
    // A file that passes the integrity check but refuses writes still holds the progress in
    // full; it comes along into the fresh store. Of a damaged file nothing is taken.
    const Entries stored = readEntriesReadOnly(m_openPath).value_or(Entries{});
    std::string aside = moveAside(m_openPath);
    if (aside.empty()) {
        report("cannot move the unreadable " + m_openPath + " aside");
        return OpenResult::Unavailable;
    }
    report("moved the unusable " + m_openPath + " to " + aside + " and started a fresh store" +
           (stored.empty()
                ? std::string()
                : " with the " + std::to_string(stored.size()) + " entries read from it"));
    const OpenResult fresh = openFile(m_openPath);
    if (fresh != OpenResult::Ok)
        return fresh == OpenResult::NoRoom ? fresh : OpenResult::Unavailable;
    storeEntries(stored);
    return OpenResult::Ok;
}

bool KeyValueStore::fallBackToMemory() {
    closeUnusableHandle();
    const Entries stored = readEntriesReadOnly(m_openPath).value_or(Entries{});
    report("cannot use " + m_openPath + "; values are kept in memory for this run" +
           (stored.empty()
                ? std::string()
                : ", starting from the " + std::to_string(stored.size()) + " stored in it"));
    if (!openInMemory()) return false;
    storeEntries(stored);
    return true;
}

bool KeyValueStore::waitForRoom() {
    closeUnusableHandle();
    // The values held back go to the file once it opens, over what it holds; so the run must
    // start from what it holds, or it would write the defaults over the progress. A file that
    // cannot be read is left to the in-memory store.
    std::error_code error;
    const bool empty = !pathExists(m_openPath) || fs::file_size(m_openPath, error) == 0;
    std::optional<Entries> stored = empty ? Entries{} : readEntriesReadOnly(m_openPath);
    if (!stored) return false;
    m_snapshot = std::map<std::string, int>(stored->begin(), stored->end());
    m_waitingForRoom = true;
    m_heldBack = true;
    report("no room to open " + m_openPath +
           "; the values written are kept, and the file is tried again at every write");
    return true;
}

bool KeyValueStore::reopenAfterWaiting() {
    OpenResult result = openFile(m_openPath);
    if (result == OpenResult::Corrupt) result = replaceCorruptFile();
    if (result != OpenResult::Ok) {
        closeUnusableHandle();
        return false;
    }
    m_waitingForRoom = false;
    m_snapshot.clear();
    return true;
}

void KeyValueStore::storeEntries(const Entries& entries) {
    for (const auto& [key, value] : entries) {
        sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_upsert, 2, value);
        sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
    }
}

KeyValueStore::OpenResult KeyValueStore::openFile(const std::string& path) {
    std::error_code error;
    const std::string dir = fs::path(path).parent_path().string();
    for (const std::string& file : {path, path + "-wal", path + "-shm", path + "-journal"}) {
        const std::string target = FileUtils::linkLeavingDirectory(file, dir);
        if (target.empty()) continue;
        report(file + " is a link to " + target + ", outside the data directory; it is not opened");
        return OpenResult::Refused;
    }
    fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) return OpenResult::Corrupt;
    int rc =
        sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const bool noRoom = isNoRoom(rc, m_db);
        closeUnusableHandle();
        if (noRoom) return OpenResult::NoRoom;
        return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unavailable;
    }
    return configure();
}

bool KeyValueStore::openInMemory() {
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        configure() != OpenResult::Ok) {
        closeHandle();
        return false;
    }
    m_inMemory = true;
    return true;
}

KeyValueStore::OpenResult KeyValueStore::configure() {
    // Errors from here on come from the content of the file: SQLITE_ERROR while creating or
    // preparing means a table of ours that has another shape, which is no store of ours either.
    // Nothing is written before the file has proved to be ours, so a file that goes aside
    // goes unchanged.
    auto failure = [this](int rc, bool schema) {
        if (isNoRoom(rc, m_db)) return OpenResult::NoRoom;
        return isCorruption(rc) || (schema && (rc & 0xff) == SQLITE_ERROR)
                   ? OpenResult::Corrupt
                   : OpenResult::Unavailable;
    };
    // The first column of the single row a query gives; `rc` gets the step's result.
    auto queryText = [this](const char* sql, int& rc) {
        sqlite3_stmt* statement = nullptr;
        std::string text;
        rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return text;
    };

    // SQLite opens a file it may not write read-only without saying so; every write would
    // then fail, so such a file is read into the in-memory store instead.
    if (sqlite3_db_readonly(m_db, "main") == 1) return OpenResult::Unavailable;
    // Another process may hold the file for a moment (a backup, a tool reading it).
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);

    // A truncated or damaged file may open cleanly and fail only on the page that is missing;
    // the store is small, so checking it whole on opening is cheap. The full check, because
    // the quick one passes keys stored out of order, under which a write lands beside the old
    // value instead of over it and is not found again after a restart.
    int rc = SQLITE_OK;
    std::string check = queryText("PRAGMA integrity_check", rc);
    if (rc != SQLITE_ROW) return failure(rc, false);
    if (check != "ok") return OpenResult::Corrupt;

    std::string tables = queryText("SELECT count(*) FROM sqlite_schema WHERE name = 'entries'", rc);
    if (rc != SQLITE_ROW) return failure(rc, false);
    if (tables == "0") {
        rc = sqlite3_exec(
            m_db,
            "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"
            " STRICT, WITHOUT ROWID",
            nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failure(rc, true);
    }
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&m_select, "SELECT value FROM entries WHERE key = ?1"},
        {&m_upsert,
         "INSERT INTO entries(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value"},
        {&m_list, "SELECT key, value FROM entries ORDER BY key"},
    };
    for (const auto& [statement, sql] : statements) {
        rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) return failure(rc, true);
    }
    // NORMAL syncs the log only at checkpoints, and the header of a log started anew; the store
    // syncs it itself after each commit (syncLog), on the main thread or, for a batch, on its
    // own thread. Either way the file stays whole: SQLite orders its own syncs for that.
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                      nullptr);
    if (rc != SQLITE_OK) return failure(rc, false);
    // Replaces SQLite's own checkpoint after 1000 frames, which would land its syncs (over ten
    // milliseconds for such a log) inside some write; flush() checkpoints instead.
    m_logFrames = 0;
    sqlite3_wal_hook(m_db, &KeyValueStore::onCommit, this);
    return OpenResult::Ok;
}

void KeyValueStore::recoverFromCorruption() {
    // Damage found after opening gets the same treatment as on opening, so the next attempt
    // runs on a fresh file and the damaged one is kept.
    if (m_inMemory) return;
    if (replaceCorruptFile() != OpenResult::Ok) fallBackToMemory();
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    return getIntegerForKey(key, defaultValue, INT_MIN, INT_MAX);
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue, int lowest,
                                    int highest) {
    auto pending = m_pending.find(key);
    if (pending != m_pending.end()) return std::clamp(pending->second, lowest, highest);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) return defaultValue;
        if (m_waitingForRoom) {
            auto stored = m_snapshot.find(key);
            return stored == m_snapshot.end() ? defaultValue
                                              : std::clamp(stored->second, lowest, highest);
        }
        sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(m_select);
        int value = rc == SQLITE_ROW ? static_cast<int>(std::clamp<sqlite3_int64>(
                                           sqlite3_column_int64(m_select, 0), lowest, highest))
                                     : defaultValue;
        sqlite3_reset(m_select);
        sqlite3_clear_bindings(m_select);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return value;
        if (!isCorruption(rc)) {
            report("cannot read \"" + key + "\": " + sqlite3_errstr(rc));
            return defaultValue;
        }
        recoverFromCorruption();
    }
    return defaultValue;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    // The value waits with any that could not be written before, and goes with them.
    m_pending[key] = value;
    if (m_batchDepth == 0) writePending();
}

void KeyValueStore::beginBatch(SyncMode mode) {
    if (m_batchDepth++ > 0) return;
    m_batchMode = mode;
    // What the last batch committed is on disk before this one begins: a power cut loses at
    // most the batch under way.
    waitForLogSync();
}

bool KeyValueStore::endBatch() {
    if (m_batchDepth == 0) return m_pending.empty();
    if (--m_batchDepth > 0) return true;
    const bool wrote = !m_pending.empty();
    const bool stored = !wrote || writePending(true, m_batchMode == SyncMode::Behind);
    // The checkpoint's two syncs go to a batch that committed nothing, unless the log grows
    // that long under batches that all write.
    if (stored &&
        (wrote ? m_logFrames >= 2 * kCheckpointFrames : m_logFrames >= kCheckpointFrames)) {
        checkpoint();
    }
    if (wrote) FileUtils::getInstance().notifyWritten();
    return stored;
}

int KeyValueStore::writeEntry(const std::string& key, int value) {
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_upsert, 2, value);
    int rc = sqlite3_step(m_upsert);
    sqlite3_reset(m_upsert);
    sqlite3_clear_bindings(m_upsert);
    return rc;
}

bool KeyValueStore::winRoom() {
    // The log is the one file of the store that grows with writes; copied into the file and
    // cut to nothing it gives back all but a page or so. Of no use while another process
    // reads the store.
    if (m_inMemory) return false;
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) m_logFrames = 0;
    return rc == SQLITE_OK;
}

int KeyValueStore::commitPending(bool syncInBackground) {
    // One transaction for every value waiting: the file takes all of them or none, so a value
    // held back (a purchase's charge) never lands after one written later.
    int rc = m_pending.size() == 1
                 ? SQLITE_OK
                 : sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto entry = m_pending.begin(); rc == SQLITE_OK && entry != m_pending.end(); ++entry) {
        rc = writeEntry(entry->first, entry->second);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK && sqlite3_get_autocommit(m_db) == 0)
        rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(m_db) == 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    m_pending.clear();
    syncLog(syncInBackground);
    return SQLITE_OK;
}

int KeyValueStore::drainPending(bool syncInBackground) {
    int rc = commitPending(syncInBackground);
    // A full disk: the log gives its room back, and the commit is tried once more. Not for a
    // lock: the checkpoint would wait for it a second time.
    const int primary = rc & 0xff;
    if (rc != SQLITE_OK && !isCorruption(rc) && primary != SQLITE_READONLY &&
        primary != SQLITE_BUSY && primary != SQLITE_LOCKED && winRoom())
        rc = commitPending(syncInBackground);
    return rc;
}

bool KeyValueStore::writePending(bool followDirectory, bool syncInBackground) {
    for (int attempt = 0; attempt < 2 && !m_pending.empty(); ++attempt) {
        if (followDirectory ? !ensureOpen() : m_db == nullptr && !m_waitingForRoom) return false;
        if (m_waitingForRoom && !reopenAfterWaiting()) {
            if (!m_heldBack) {
                report("still no room to open the store; " + std::to_string(m_pending.size()) +
                       " values are kept and written as soon as there is room");
            }
            m_heldBack = true;
            return false;
        }
        const int rc = drainPending(syncInBackground);
        if (m_pending.empty()) {
            if (m_heldBack) report("wrote the values held back; the store is whole again");
            m_heldBack = false;
            return true;
        }
        // A file that refuses writes although it was opened for them (a header asking for a
        // newer format, or permissions changed under the running game) is as unusable as a
        // damaged one: every later write would be lost as well.
        if (isCorruption(rc) || (rc & 0xff) == SQLITE_READONLY) {
            recoverFromCorruption();
            continue;
        }
        // Anything else (a full disk, an I/O error) may pass: the values wait in memory, reads
        // see them, and every later write, flush, sync and close tries them again.
        if (!m_heldBack) {
            report("cannot store \"" + m_pending.begin()->first + "\": " + sqlite3_errstr(rc) +
                   "; the values are kept and written with the next commit that succeeds");
        }
        m_heldBack = true;
        return false;
    }
    return m_pending.empty();
}

int KeyValueStore::onCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int frames) {
    static_cast<KeyValueStore*>(self)->m_logFrames = frames;
    return SQLITE_OK;
}

bool KeyValueStore::flush() {
    if (m_batchDepth > 0) return true;
    if (!m_pending.empty() && !writePending()) return false;
    if (m_logFrames >= kCheckpointFrames) sync();
    FileUtils::getInstance().notifyWritten();
    return true;
}

bool KeyValueStore::canWriteNow() {
    if (!m_pending.empty() && m_batchDepth == 0 && !writePending()) return false;
    if (!ensureOpen() || m_waitingForRoom) return false;
    if (m_inMemory) return true;
    // An empty write transaction takes the lock a commit needs and writes nothing.
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

void KeyValueStore::checkpoint() {
    if (m_db == nullptr || m_inMemory) return;
    int logFrames = 0;
    int copiedFrames = 0;
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                       &copiedFrames);
    if (rc != SQLITE_OK) {
        report(std::string("cannot sync the store: ") + sqlite3_errstr(rc));
        return;
    }
    // A reader of another process may hold frames back; they count until a later checkpoint.
    m_logFrames = logFrames - copiedFrames;
}

void KeyValueStore::sync() {
    if (!m_pending.empty()) writePending();
    if (m_db == nullptr || m_inMemory) return;
    checkpoint();
    FileUtils::getInstance().notifyWritten();
}

bool KeyValueStore::finishWrites(bool followDirectory) {
    if (m_pending.empty()) return true;
    if (!followDirectory && m_openPath.empty()) {
        report(std::to_string(m_pending.size()) +
               " values could not be written: the store was never opened");
        return false;
    }
    // A lock another process holds for a moment is waited out, up to a bound: the values
    // would be lost otherwise.
    m_busyTimeoutMs = kExitWaitMs;
    if (m_db != nullptr) sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    const bool written = writePending(followDirectory);
    m_busyTimeoutMs = kBusyTimeoutMs;
    if (m_db != nullptr) sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    if (!written) {
        report(std::to_string(m_pending.size()) + " values could not be written to " + m_openPath +
               " and are lost");
    }
    return written;
}

void KeyValueStore::close() {
    finishWrites(true);
    m_pending.clear();
    m_heldBack = false;
    m_batchDepth = 0;
    closeHandle();
    m_waitingForRoom = false;
    m_snapshot.clear();
    m_openPath.clear();
    FileUtils::getInstance().notifyWritten();
}

std::vector<std::pair<std::string, int>> KeyValueStore::entries() {
    std::vector<std::pair<std::string, int>> result;
    if (!ensureOpen()) return result;
    if (m_waitingForRoom) {
        result.assign(m_snapshot.begin(), m_snapshot.end());
    } else {
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(m_list)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_list, 0));
            std::string key(text != nullptr ? text : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(m_list, 0)));
            result.emplace_back(std::move(key), saturated(sqlite3_column_int64(m_list, 1)));
        }
        sqlite3_reset(m_list);
        if (rc != SQLITE_DONE)
            report(std::string("cannot list the entries: ") + sqlite3_errstr(rc));
    }
    if (m_pending.empty()) return result;
    std::map<std::string, int> merged(result.begin(), result.end());
    for (const auto& [key, value] : m_pending) merged[key] = value;
    return {merged.begin(), merged.end()};
}

void KeyValueStore::closeUnusableHandle() {
    // Closing normally would checkpoint the log into a file that is no store of ours (or that
    // another process holds): the file and its log must stay as they were found.
    if (m_db != nullptr) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeHandle();
}

void KeyValueStore::closeHandle() {
    waitForLogSync();
    for (sqlite3_stmt** statement : {&m_select, &m_upsert, &m_list}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    // Closing the last connection checkpoints the log into the file and removes it.
    sqlite3_close(m_db);
    m_db = nullptr;
    m_inMemory = false;
    m_logFrames = 0;
}

}  // namespace engine
