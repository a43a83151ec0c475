#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace engine::test {

/// A disk for SQLite, laid over its default file system for the life of the object: it can run
/// out of room (a write that would make the files it has seen larger than its room fails with
/// SQLITE_FULL, as ENOSPC makes it) and it keeps what each file held at its last sync, which
/// is all of it that a power cut leaves. It counts the syncs. One at a time; the store's log
/// sync thread may use it beside the main thread.
class FaultyDisk {
public:
    FaultyDisk() {
        s_disk = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "faulty-disk";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
        m_vfs.pAppData = nullptr;
        m_vfs.xOpen = &open;
        m_vfs.xDelete = &remove;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;
    ~FaultyDisk() {
        sqlite3_vfs_register(m_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
        s_disk = nullptr;
    }

    /// Leaves `bytes` of room beyond what the files take now; a negative value, no limit.
    void setRoom(long long bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limit = bytes < 0 ? -1 : used() + bytes;
    }
    /// A disk without any room, whatever the files give back, until it is set false.
    void setFull(bool full) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_full = full;
    }
    /// Writes refused for want of room so far.
    [[nodiscard]] int refusedWrites() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_refused;
    }
    /// Syncs of any file so far (each is a wait for the disk).
    [[nodiscard]] int syncs() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_syncs;
    }
    /// What a power cut would leave of the file: its bytes at its last sync; nothing when it
    /// was never synced since it was opened through this disk.
    [[nodiscard]] std::optional<std::string> afterPowerCut(const std::string& path) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_synced.find(path);
        if (found == m_synced.end()) return std::nullopt;
        return found->second;
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        char path[1024];
    };

    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static std::string pathOf(sqlite3_file* file) { return reinterpret_cast<File*>(file)->path; }

    [[nodiscard]] long long used() const {
        long long total = 0;
        for (const auto& [path, size] : m_sizes) total += size;
        return total;
    }

    // In one read: a sync comes with every store write, and the log grows to a megabyte.
    static std::string readWhole(const std::string& path) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) return {};
        std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    static int open(sqlite3_vfs* /*vfs*/, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        File* ours = reinterpret_cast<File*>(file);
        ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
        ours->path[0] = '\0';
        if (name != nullptr) {
            std::string path(name);
            path.copy(ours->path, sizeof ours->path - 1);
            ours->path[std::min(path.size(), sizeof ours->path - 1)] = '\0';
        }
        int rc = s_disk->m_real->xOpen(s_disk->m_real, name, ours->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            ours->base.pMethods = nullptr;
            return rc;
        }
        static const sqlite3_io_methods methods = makeMethods();
        ours->base.pMethods = &methods;
        sqlite3_int64 size = 0;
        ours->real->pMethods->xFileSize(ours->real, &size);
        std::lock_guard<std::mutex> lock(s_disk->m_mutex);
        if (ours->path[0] != '\0') s_disk->m_sizes[ours->path] = size;
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs* /*vfs*/, const char* name, int syncDir) {
        int rc = s_disk->m_real->xDelete(s_disk->m_real, name, syncDir);
        std::lock_guard<std::mutex> lock(s_disk->m_mutex);
        if (rc == SQLITE_OK) {
            s_disk->m_sizes.erase(name);
            s_disk->m_synced.erase(name);
        }
        return rc;
    }

    static sqlite3_io_methods makeMethods() {
        sqlite3_io_methods m{};
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) {
            int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        m.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), data, amount, offset);
        };
        m.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            const std::string path = pathOf(f);
            std::lock_guard<std::mutex> lock(s_disk->m_mutex);
            long long& size = s_disk->m_sizes[path];
            const long long end = offset + amount;
            const bool noRoom = s_disk->m_full || (s_disk->m_limit >= 0 &&
                                                   s_disk->used() + (end - size) > s_disk->m_limit);
            if (end > size && noRoom) {
                ++s_disk->m_refused;
                return SQLITE_FULL;
            }
            int rc = real(f)->pMethods->xWrite(real(f), data, amount, offset);
            if (rc == SQLITE_OK && end > size) size = end;
            return rc;
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            int rc = real(f)->pMethods->xTruncate(real(f), size);
            std::lock_guard<std::mutex> lock(s_disk->m_mutex);
            if (rc == SQLITE_OK) s_disk->m_sizes[pathOf(f)] = size;
            return rc;
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            int rc = real(f)->pMethods->xSync(real(f), flags);
            std::lock_guard<std::mutex> lock(s_disk->m_mutex);
            ++s_disk->m_syncs;
            if (rc == SQLITE_OK) s_disk->m_synced[pathOf(f)] = readWhole(pathOf(f));
            return rc;
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        m.xUnlock = [](sqlite3_file* f, int lock) {
            return real(f)->pMethods->xUnlock(real(f), lock);
        };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
            return real(f)->pMethods->xFetch(real(f), offset, amount, out);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
            return real(f)->pMethods->xUnfetch(real(f), offset, page);
        };
        return m;
    }

    static inline FaultyDisk* s_disk = nullptr;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    long long m_limit = -1;
    bool m_full = false;
    int m_refused = 0;
    int m_syncs = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, long long> m_sizes;
    std::map<std::string, std::string> m_synced;
};

}  // namespace engine::test
