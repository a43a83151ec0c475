#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>

#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/TempDir.h"
#include "support/ChildProcess.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Entries = std::vector<std::pair<std::string, int>>;

// Each test runs the store in a fresh writable directory, as a fresh process would find it.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store().close();
        FileUtils::getInstance().setWritablePath(m_dir.path());
    }
    void TearDown() override {
        store().close();
        FileUtils::getInstance().setWritablePath("");
    }

    static KeyValueStore& store() { return KeyValueStore::getInstance(); }
    [[nodiscard]] std::string dbPath() const { return m_dir / "UserDefault.sqlite"; }

    TempDir m_dir;
};

// A second connection to the file, as another process would have it.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;
    ~RawDatabase() { sqlite3_close(m_db); }

    int exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // The first column of the first row, or "" when there is none.
    std::string query(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

TEST_F(KeyValueStoreTest, MissingKeysReadAsTheirDefault) {
    EXPECT_EQ(store().databasePath(), dbPath());
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 2000);
    EXPECT_EQ(store().getIntegerForKey("coin"), 0);
    EXPECT_EQ(store().getIntegerForKey("", -7), -7);
    EXPECT_TRUE(store().entries().empty());
    EXPECT_FALSE(store().isInMemory());
    EXPECT_TRUE(fs::is_regular_file(dbPath()));
}

TEST_F(KeyValueStoreTest, ValuesSurviveAReopen) {
    store().setIntegerForKey("money", 2000);
    store().setIntegerForKey("money", 7);
    store().setIntegerForKey("coin", -50);
    store().setIntegerForKey("max", INT_MAX);
    store().setIntegerForKey("min", INT_MIN);
    store().setIntegerForKey("", 1);
    store().setIntegerForKey("\xe9\xa3\x9e\xe6\x9c\xba", 6);
    store().flush();
    store().close();

    EXPECT_EQ(store().getIntegerForKey("money", 2000), 7);
    EXPECT_EQ(store().getIntegerForKey("coin", 200), -50);
    EXPECT_EQ(store().getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(store().getIntegerForKey("min"), INT_MIN);
    EXPECT_EQ(store().getIntegerForKey("", 5), 1);
    EXPECT_EQ(store().entries(), (Entries{{"", 1},
                                          {"coin", -50},
                                          {"max", INT_MAX},
                                          {"min", INT_MIN},
                                          {"money", 7},
                                          {"\xe9\xa3\x9e\xe6\x9c\xba", 6}}));
}

TEST_F(KeyValueStoreTest, EachWriteIsCommittedAtOnceInWalMode) {
    store().setIntegerForKey("maplevel", 4);
    RawDatabase other(dbPath());
    EXPECT_EQ(other.query("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(other.query("SELECT value FROM entries WHERE key = 'maplevel'"), "4");
}

// A process that writes one value in the store of the directory args[0] and is killed.
WINGFIRE_CHILD(StoreWriteThenKill) {
    if (args.size() != 1) return 2;
    FileUtils::getInstance().setWritablePath(args[0]);
    KeyValueStore::getInstance().setIntegerForKey("smallplane", 4);
    std::raise(SIGKILL);
    return 3;
}

TEST_F(KeyValueStoreTest, WriteSurvivesAProcessKill) {
    store().close();
    EXPECT_EQ(child::run("StoreWriteThenKill", {m_dir.path()}), 128 + SIGKILL);
    EXPECT_EQ(store().getIntegerForKey("smallplane", 3), 4);
}

TEST_F(KeyValueStoreTest, SyncMovesTheLogIntoTheFile) {
    // The main file alone, without its log, is what is left when the log's last pages were
    // never synced; after a sync it holds every value.
    auto valueInMainFileAlone = [&](const std::string& key) {
        TempDir copy;
        fs::copy_file(dbPath(), copy / "UserDefault.sqlite");
        RawDatabase alone(copy / "UserDefault.sqlite");
        return alone.query("SELECT value FROM entries WHERE key = '" + key + "'");
    };
    store().setIntegerForKey("money", 1);
    store().sync();
    store().setIntegerForKey("money", 2);
    EXPECT_EQ(valueInMainFileAlone("money"), "1");
    store().sync();
    EXPECT_EQ(valueInMainFileAlone("money"), "2");
}

TEST_F(KeyValueStoreTest, StoreFollowsAChangedWritableDirectory) {
    store().setIntegerForKey("money", 1);
    TempDir other;
    FileUtils::getInstance().setWritablePath(other.path());
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 2000);
    store().setIntegerForKey("money", 2);
    FileUtils::getInstance().setWritablePath(m_dir.path());
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 1);
    store().close();
}

// A store with enough entries to span several pages, closed so that everything is in the file.
std::string makeBigStore(const std::string& path) {
    RawDatabase db(path);
    db.exec(
        "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) STRICT, "
        "WITHOUT ROWID");
    db.exec("BEGIN");
    for (int i = 0; i < 400; ++i) {
        db.exec("INSERT INTO entries VALUES('key-" + std::to_string(i) + std::string(40, 'k') +
                "', " + std::to_string(i) + ")");
    }
    db.exec("COMMIT");
    return path;
}

struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

class KeyValueStoreCorruptTest : public KeyValueStoreTest,
                                 public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(KeyValueStoreCorruptTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
    GetParam().damage(dbPath());
    const bool wasDirectory = fs::is_directory(dbPath());
    const std::string before = wasDirectory ? std::string() : readFile(dbPath());

    EXPECT_EQ(store().getIntegerForKey("money", 2000), 2000);
    EXPECT_FALSE(store().isInMemory());
    store().setIntegerForKey("money", 5);
    store().close();
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 5);

    // The damaged file is kept, unchanged, under the first free name.
    const std::string aside = dbPath() + ".corrupt-1";
    if (wasDirectory) {
        EXPECT_TRUE(fs::is_directory(aside));
    } else {
        EXPECT_EQ(readFile(aside), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeyValueStoreCorruptTest,
    ::testing::Values(
        CorruptCase{"Garbage",
                    [](const std::string& path) { writeFile(path, std::string(5000, '\x5a')); }},
        CorruptCase{"GarbageAfterAValidHeader",
                    [](const std::string& path) {
                        writeFile(path,
                                  std::string("SQLite format 3\0", 16) + std::string(8000, '\x01'));
                    }},
        CorruptCase{"TruncatedInsideAPage",
                    [](const std::string& path) { fs::resize_file(makeBigStore(path), 6000); }},
        CorruptCase{"TruncatedAtAPageEnd",
                    [](const std::string& path) {
                        makeBigStore(path);
                        fs::resize_file(path, fs::file_size(path) / 2 / 4096 * 4096);
                    }},
        CorruptCase{"DirectoryInItsPlace",
                    [](const std::string& path) { writeFile(path + "/something", "x"); }},
        CorruptCase{"TableOfAnotherShape",
                    [](const std::string& path) {
                        RawDatabase db(path);
                        db.exec("CREATE TABLE entries(name TEXT, amount REAL)");
                        db.exec("INSERT INTO entries VALUES('money', 1.5)");
                    }},
        CorruptCase{"TableWithoutAUniqueKey",
                    [](const std::string& path) {
                        RawDatabase db(path);
                        db.exec("CREATE TABLE entries(key TEXT, value INTEGER)");
                    }},
        CorruptCase{"ViewInThePlaceOfTheTable",
                    [](const std::string& path) {
                        RawDatabase db(path);
                        db.exec("CREATE VIEW entries AS SELECT 1 AS key, 2 AS value");
                    }}),
    [](const ::testing::TestParamInfo<CorruptCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(KeyValueStoreTest, LogGoesAsideWithTheFileAndEarlierCopiesAreKept) {
    writeFile(dbPath() + ".corrupt-1", "first damaged copy");
    // A store left by a process that was killed: its last write is only in the log.
    TempDir crashed;
    const std::string crashedPath = crashed / "UserDefault.sqlite";
    makeBigStore(crashedPath);
    {
        RawDatabase writer(crashedPath);
        writer.exec(
            "PRAGMA journal_mode=WAL; UPDATE entries SET value = -1 WHERE key LIKE 'key-0%'");
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::copy_file(crashedPath + suffix, dbPath() + suffix);
        }
    }
    // Then a page that only the file holds is damaged.
    std::string damaged = readFile(dbPath());
    ASSERT_GT(damaged.size(), 3 * 4096u);
    damaged.replace(damaged.size() - 4096, 4096, std::string(4096, '\x5a'));
    writeFile(dbPath(), damaged);
    const std::string log = readFile(dbPath() + "-wal");
    ASSERT_FALSE(log.empty());

    EXPECT_EQ(store().getIntegerForKey("key-0" + std::string(40, 'k'), 2000), 2000);
    EXPECT_TRUE(store().entries().empty());
    store().setIntegerForKey("coin", 3);
    store().close();
    EXPECT_EQ(store().entries(), (Entries{{"coin", 3}}));

    EXPECT_EQ(readFile(dbPath() + ".corrupt-1"), "first damaged copy");
    EXPECT_EQ(readFile(dbPath() + ".corrupt-2"), damaged);
    EXPECT_EQ(readFile(dbPath() + ".corrupt-2-wal"), log);
    EXPECT_TRUE(fs::exists(dbPath() + ".corrupt-2-shm"));
}

TEST_F(KeyValueStoreTest, DamageFoundWhileOpenMovesTheFileAside) {
    makeBigStore(dbPath());
    const std::string key0 = "key-0" + std::string(40, 'k');
    EXPECT_EQ(store().getIntegerForKey(key0, 2000), 0);
    // Another writer makes the store drop its cached pages; then the pages only the file holds
    // are damaged under the open store.
    RawDatabase(dbPath()).exec("INSERT INTO entries VALUES('zzz', 1)");
    std::string damaged = readFile(dbPath());
    damaged.replace(4096, damaged.size() - 4096, std::string(damaged.size() - 4096, '\x5a'));
    writeFile(dbPath(), damaged);

    EXPECT_EQ(store().getIntegerForKey(key0, 2000), 2000);
    EXPECT_FALSE(store().isInMemory());
    EXPECT_EQ(readFile(dbPath() + ".corrupt-1"), damaged);
    store().setIntegerForKey("money", 8);
    store().close();
    EXPECT_EQ(store().entries(), (Entries{{"money", 8}}));
}

TEST_F(KeyValueStoreTest, UnusableDirectoryFallsBackToMemory) {
    // A regular file where the directory should be: nothing can be created under it.
    writeFile(m_dir / "blocked", "");
    FileUtils::getInstance().setWritablePath(m_dir / "blocked/data");
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 2000);
    EXPECT_TRUE(store().isInMemory());
    store().setIntegerForKey("money", 10);
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 10);
    EXPECT_EQ(store().entries(), (Entries{{"money", 10}}));
    store().flush();
}

// A store that is a link to a file elsewhere (such as a system file, with the game run as root)
// is never written through, nor is a companion that is such a link; a link that stays in the
// data directory is the player's own arrangement and is used.
TEST_F(KeyValueStoreTest, LinksLeadingOutOfTheDataDirectoryAreNotOpened) {
    TempDir elsewhere;
    const std::string secret = elsewhere / "shadow";
    for (const char* link :
         {"UserDefault.sqlite", "UserDefault.sqlite-wal", "UserDefault.sqlite-journal"}) {
        SCOPED_TRACE(link);
        store().close();
        fs::remove_all(m_dir.path());
        fs::create_directories(m_dir.path());
        writeFile(secret, "root:secret:19000::::::\n");
        fs::create_symlink(secret, m_dir / link);
        testing::internal::CaptureStderr();
        store().setIntegerForKey("money", 7);
        store().flush();
        store().sync();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("outside the data directory"), std::string::npos) << said;
        EXPECT_TRUE(store().isInMemory());
        EXPECT_EQ(store().getIntegerForKey("money"), 7);
        store().close();
        EXPECT_EQ(readFile(secret), "root:secret:19000::::::\n");
        EXPECT_TRUE(fs::is_symlink(m_dir / link));
    }

    store().close();
    fs::remove_all(m_dir.path());
    fs::create_directories(m_dir / "kept");
    fs::create_symlink(m_dir / "kept/store.sqlite", dbPath());
    store().setIntegerForKey("money", 9);
    EXPECT_FALSE(store().isInMemory());
    store().close();
    EXPECT_EQ(store().getIntegerForKey("money"), 9);
    EXPECT_TRUE(fs::exists(m_dir / "kept/store.sqlite"));
}

TEST_F(KeyValueStoreTest, LockedFileIsLeftUntouched) {
    store().setIntegerForKey("money", 123);
    store().close();
    {
        // Another process holds the file; that is no damage, and the progress in it must stay.
        RawDatabase holder(dbPath());
        ASSERT_EQ(holder.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"), SQLITE_OK);
        EXPECT_EQ(store().getIntegerForKey("money", 2000), 2000);
        EXPECT_TRUE(store().isInMemory());
        store().close();
    }
    EXPECT_FALSE(fs::exists(dbPath() + ".corrupt-1"));
    EXPECT_EQ(store().getIntegerForKey("money", 2000), 123);
}

// The browser keeps the writable directory in memory and copies it to storage when told; each
// group of writes that the game ends with a flush, and each replaced file, must tell it.
TEST_F(KeyValueStoreTest, FlushesAndWrittenFilesCallTheWrittenHook) {
    int calls = 0;
    FileUtils& files = FileUtils::getInstance();
    files.setWrittenHook([&calls] { ++calls; });
    store().setIntegerForKey("coins", 5);
    EXPECT_EQ(calls, 0);
    store().flush();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(files.writeStringToFile("{}", m_dir / "myplane.json"));
    EXPECT_EQ(calls, 2);
    // A write that failed left nothing new to copy.
    EXPECT_FALSE(files.writeStringToFile("{}", m_dir / "missing-dir/myplane.json"));
    EXPECT_EQ(calls, 2);
    files.setWrittenHook(nullptr);
    store().flush();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace engine
