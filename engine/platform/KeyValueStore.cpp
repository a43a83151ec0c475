#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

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

void report(const std::string& message) {
    std::fprintf(stderr, "key-value store: %s\n", message.c_str());
}

bool pathExists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The link at `path` that leads out of `dir` (the writable directory), or "" when `path` is no
// link or its target lies in `dir`. Writing through such a link would change a file that is
// not the game's (a store linked to a system file, when the game runs as root).
std::string linkLeavingDirectory(const std::string& path, const std::string& dir) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return {};
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return path;
    const fs::path home = fs::weakly_canonical(dir, error);
    if (error) return path;
    const fs::path relative = target.lexically_relative(home);
    if (relative.empty() || *relative.begin() == "..") return target.string();
    return {};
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
std::vector<std::pair<std::string, int>> readEntriesReadOnly(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return {};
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
                sqlite3_column_int(list, 1));
        }
        sqlite3_finalize(list);
        sqlite3_finalize(check);
        sqlite3_close(db);
        if (ok && step == SQLITE_DONE) return entries;
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || ok) break;
    }
    return {};
}

}  // namespace

KeyValueStore::~KeyValueStore() {
    // At exit other singletons (the file utilities) may be gone already: only the open file is
    // tried for the values held back.
    if (m_db != nullptr && !m_pending.empty()) drainPending();
    closeHandle();
}

KeyValueStore& KeyValueStore::getInstance() {
    static KeyValueStore instance;
    return instance;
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
    if (m_db != nullptr && path == m_openPath) return true;
    closeHandle();
    m_openPath = path;
    OpenResult result = openFile(path);
    if (result == OpenResult::Corrupt) result = replaceCorruptFile();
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
    const std::vector<std::pair<std::string, int>> stored = readEntriesReadOnly(m_openPath);
    std::string aside = moveAside(m_openPath);
    if (aside.empty()) {
        report("cannot move the unreadable " + m_openPath + " aside");
        return OpenResult::Unavailable;
    }
    report("moved the unusable " + m_openPath + " to " + aside + " and started a fresh store" +
           (stored.empty()
                ? std::string()
                : " with the " + std::to_string(stored.size()) + " entries read from it"));
    if (openFile(m_openPath) != OpenResult::Ok) return OpenResult::Unavailable;
    storeEntries(stored);
    return OpenResult::Ok;
}

bool KeyValueStore::fallBackToMemory() {
    closeUnusableHandle();
    const std::vector<std::pair<std::string, int>> stored = readEntriesReadOnly(m_openPath);
    report("cannot use " + m_openPath + "; values are kept in memory for this run" +
           (stored.empty()
                ? std::string()
                : ", starting from the " + std::to_string(stored.size()) + " stored in it"));
    if (!openInMemory()) return false;
    storeEntries(stored);
    return true;
}

void KeyValueStore::storeEntries(const std::vector<std::pair<std::string, int>>& entries) {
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
        const std::string target = linkLeavingDirectory(file, dir);
        if (target.empty()) continue;
        report(file + " is a link to " + target + ", outside the data directory; it is not opened");
        return OpenResult::Refused;
    }
    fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) return OpenResult::Corrupt;
    int rc =
        sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Unavailable;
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
    auto failure = [](int rc, bool schema) {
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
    // FULL syncs the log at every commit, so a write is on disk when it returns.
    rc = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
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
    auto pending = m_pending.find(key);
    if (pending != m_pending.end()) return pending->second;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) return defaultValue;
        sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(m_select);
        int value = rc == SQLITE_ROW ? sqlite3_column_int(m_select, 0) : defaultValue;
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
    writePending();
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

int KeyValueStore::drainPending() {
    int rc = SQLITE_DONE;
    while (!m_pending.empty()) {
        auto entry = m_pending.begin();
        rc = writeEntry(entry->first, entry->second);
        // A full disk: the log gives its room back, and the write is tried once more.
        if (rc != SQLITE_DONE && !isCorruption(rc) && (rc & 0xff) != SQLITE_READONLY && winRoom())
            rc = writeEntry(entry->first, entry->second);
        if (rc != SQLITE_DONE) break;
        m_pending.erase(entry);
    }
    return rc;
}

bool KeyValueStore::writePending() {
    for (int attempt = 0; attempt < 2 && !m_pending.empty(); ++attempt) {
        if (!ensureOpen()) return false;
        const int rc = drainPending();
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
                   "; the values are kept and written as soon as there is room");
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

void KeyValueStore::flush() {
    if (!m_pending.empty() && !writePending()) return;
    if (m_logFrames >= kCheckpointFrames) sync();
    FileUtils::getInstance().notifyWritten();
}

void KeyValueStore::sync() {
    if (!m_pending.empty()) writePending();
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
    FileUtils::getInstance().notifyWritten();
}

void KeyValueStore::close() {
    if (!m_pending.empty() && !writePending()) {
        report(std::to_string(m_pending.size()) + " values could not be written before closing");
    }
    m_pending.clear();
    m_heldBack = false;
    closeHandle();
    m_openPath.clear();
    FileUtils::getInstance().notifyWritten();
}

std::vector<std::pair<std::string, int>> KeyValueStore::entries() {
    std::vector<std::pair<std::string, int>> result;
    if (!ensureOpen()) return result;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(m_list)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_list, 0));
        std::string key(text != nullptr ? text : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(m_list, 0)));
        result.emplace_back(std::move(key), sqlite3_column_int(m_list, 1));
    }
    sqlite3_reset(m_list);
    if (rc != SQLITE_DONE) report(std::string("cannot list the entries: ") + sqlite3_errstr(rc));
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
