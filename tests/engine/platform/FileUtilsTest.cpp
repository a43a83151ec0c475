/*
 * Checks, against real files in temporary directories, how FileUtils turns names into paths, reads
 * files, picks its writable directory and replaces files on disk. Tests plant files, links or
 * folders, set search paths or environment values, and compare what the shared instance answers
 * with what they planted. That instance may remember resolved paths, so several tests ask for a
 * name twice with a change in between, to show that an old answer does not outlive it. The write
 * tests look at the directory listing as well as the return value, since a stray temporary file
 * would be a failure too.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/platform/FileUtils.h"
#include "engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Every test gets a fresh resource root and writable directory and leaves the process-wide
// instance as it found it.
class FileUtilsTest : public ::testing::Test {
protected:
    // The old paths and root are read before anything is overwritten, because TearDown has no
    // other source for them. Clearing the search paths leaves the root as the sole place for
    // relative names until a test adds more.
    void SetUp() override {
        m_savedPaths = files().getSearchPaths();
        m_savedRoot = files().getResourceRoot();
        files().setSearchPaths({});
        files().setResourceRoot(m_root.path());
        files().setWritablePath(m_writable.path());
    }
    // The writable path is not restored from a saved value: the empty string puts back the
    // default, which is worked out from the environment.
    void TearDown() override {
        files().setSearchPaths(m_savedPaths);
        files().setResourceRoot(m_savedRoot);
        files().setWritablePath("");
    }

    static FileUtils& files() { return FileUtils::getInstance(); }

    // Kept apart so that a test can tell a packed asset from a player's file; absolute names are
    // accepted under either one.
    TempDir m_root;
    TempDir m_writable;

private:
    std::vector<std::string> m_savedPaths;
    std::string m_savedRoot;
};

// Sorted because directory iteration has no fixed order. Dot files are listed too, so a leftover
// temporary file shows up whatever its name.
std::vector<std::string> directoryListing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileUtilsTest, PathsAddedAtTheFrontAreTriedFirst) {
    writeFile(m_root / "Image/same.png", "image");
    writeFile(m_root / "Music/same.png", "music");
    writeFile(m_root / "json/level_1.json", "{}");
    writeFile(m_root / "Music/Title.mp3", "title");
    writeFile(m_root / "only-at-root.txt", "root");
    // The start-up order: "Image", then "json", then "Music", each put at the front.
    files().addSearchPath("Image", true);
    files().addSearchPath("json", true);
    files().addSearchPath("Music", true);

    // Each front insertion pushes the earlier ones back: Image, then json Image, then Music json
    // Image. That is why same.png, present in both Image and Music, comes from Music.
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"Music", "json", "Image"}));
    EXPECT_EQ(files().fullPathForFilename("same.png"), m_root / "Music/same.png");
    EXPECT_EQ(files().getStringFromFile("same.png"), "music");
    EXPECT_EQ(files().fullPathForFilename("level_1.json"), m_root / "json/level_1.json");
    // Names with a folder in them fall through to the root.
    EXPECT_EQ(files().getStringFromFile("Music/Title.mp3"), "title");
    EXPECT_EQ(files().fullPathForFilename("only-at-root.txt"), m_root / "only-at-root.txt");
}

TEST_F(FileUtilsTest, PathsAddedAtTheBackAreTriedAfterTheOthers) {
    writeFile(m_root / "Image/same.png", "image");
    writeFile(m_root / "Music/same.png", "music");
    files().addSearchPath("Music", true);
    // Without the second argument the path goes to the end, giving Music, Image.
    files().addSearchPath("Image");
    EXPECT_EQ(files().getStringFromFile("same.png"), "music");
    // The same name was resolved a moment ago, so this also shows that replacing the list drops
    // the remembered answer.
    files().setSearchPaths({"Image", "Music"});
    EXPECT_EQ(files().getStringFromFile("same.png"), "image");
}

TEST_F(FileUtilsTest, RelativeSearchPathsFollowTheResourceRoot) {
    TempDir otherRoot;
    writeFile(m_root / "Image/bg1.png", "first");
    writeFile(otherRoot / "Image/bg1.png", "second");
    files().addSearchPath("Image", true);
    EXPECT_EQ(files().getStringFromFile("bg1.png"), "first");
    // "Image" is kept as a relative entry and joined to the root on lookup, so changing the root
    // alone moves it. The hit for bg1.png under the first root must be forgotten here.
    files().setResourceRoot(otherRoot.path() + "/");
    EXPECT_EQ(files().getResourceRoot(), otherRoot.path() + "/");
    EXPECT_EQ(files().getStringFromFile("bg1.png"), "second");
}

TEST_F(FileUtilsTest, AbsolutePathsInsideTheKnownDirectoriesAreTakenAsTheyAre) {
    TempDir elsewhere;
    writeFile(elsewhere / "save.json", "saved");
    // Shares its file name with the file in elsewhere, so a lookup that fell back from a refused
    // absolute path to the bare name would return this asset instead of "".
    writeFile(m_root / "Image/save.json", "asset");
    writeFile(m_writable / "myplane.json", "planes");
    files().addSearchPath("Image", true);
    EXPECT_EQ(files().fullPathForFilename(m_root / "Image/save.json"), m_root / "Image/save.json");
    EXPECT_EQ(files().getStringFromFile(m_writable / "myplane.json"), "planes");
    // An absolute path that does not exist is not looked for elsewhere.
    EXPECT_EQ(files().fullPathForFilename(m_root / "missing.json"), "");
    // An absolute search path is used as it is, not under the root, and opens its files.
    EXPECT_EQ(files().fullPathForFilename(elsewhere / "save.json"), "");
    // Listing the directory makes it a known one: the absolute name refused just above now opens,
    // and the bare name finds it too.
    files().setSearchPaths({elsewhere.path()});
    EXPECT_EQ(files().fullPathForFilename("save.json"), elsewhere / "save.json");
    EXPECT_EQ(files().getStringFromFile(elsewhere / "save.json"), "saved");
}

TEST_F(FileUtilsTest, NamesFromDataNeverLeaveTheKnownDirectories) {
    // A secret beside the game's directories, as /etc/shadow is beside a pack.
    writeFile(m_root / "Image/bg.png", "asset");
    // Also makes Image/sub a real directory, so that names climbing through "sub/.." lead
    // somewhere on disk and are not refused merely for a missing folder.
    writeFile(m_root / "Image/sub/deep.png", "deep");
    const std::string secret = fs::path(m_root.path()).parent_path() / "wingfire-secret.txt";
    writeFile(secret, "secret");
    files().addSearchPath("Image", true);
    const std::string outside = fs::path(secret).filename().string();
    // The names climb from different bases. "../" reaches the secret from the root, "../../" from
    // Image, and "sub/../../../" goes Image/sub, Image, root, parent. Testing one depth would
    // leave the other bases unchecked.
    for (const std::string& name : std::vector<std::string>{
             secret, "../" + outside, "../../" + outside, "Image/../../" + outside,
             "sub/../../../" + outside, m_root / ("Image/../../" + outside), "/etc/passwd",
             "../../../../../../../../etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files().fullPathForFilename(name), "");
        EXPECT_EQ(files().getStringFromFile(name), "");
    }
    // Climbing that stays inside is still a name of the pack.
    EXPECT_EQ(files().getStringFromFile("sub/../bg.png"), "asset");
    EXPECT_EQ(files().getStringFromFile("./sub/deep.png"), "deep");
    // The secret lies beside m_root, not in it, so it is removed by name.
    fs::remove(secret);
}

// A link inside the pack is followed only as far as the pack: names resolve to regular files
// inside it, never to a file the link reaches outside (a pack made the game read any file).
TEST_F(FileUtilsTest, LinksInsideThePackNeverLeadOutOfIt) {
    writeFile(m_root / "Image/bg.png", "asset");
    const std::string secret = fs::path(m_root.path()).parent_path() / "wingfire-linked-secret.txt";
    writeFile(secret, "secret");
    files().addSearchPath("Image", true);
    fs::create_symlink(secret, m_root / "Image/out.png");
    // A relative target is resolved from the link's own folder: from Image, "../../" is the
    // directory that holds the root, where the secret lies.
    fs::create_symlink("../../" + fs::path(secret).filename().string(), m_root / "Image/up.png");
    fs::create_directories(m_root / "Image/sub");
    // A link to a directory: "sub/parent/..." leaves the pack without any ".." in the name, so
    // checking the text of the name cannot catch it.
    fs::create_symlink(fs::path(secret).parent_path(), m_root / "Image/sub/parent");
    fs::create_symlink(m_root / "Image/bg.png", m_root / "Image/same.png");
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"out.png", ""},
        {"Image/out.png", ""},
        {"up.png", ""},
        {"sub/parent/" + fs::path(secret).filename().string(), ""},
        {m_root / "Image/out.png", ""},
        {"same.png", "asset"},  // a link that stays inside is a name of the pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files().getStringFromFile(c.name), c.text);
        // Empty text stands for "not found" in this table, so a case that should resolve needs a
        // file with content.
        EXPECT_EQ(files().isFileExist(c.name), !c.text.empty());
    }
    fs::remove(secret);
}

// A file that is there but cannot be read must never look like a missing one: the caller would
// write a fresh file over the player's.
TEST_F(FileUtilsTest, ReadingOwnFilesTellsMissingFromUnreadable) {
    using Result = FileUtils::ReadResult;
    writeFile(m_writable / "save.json", "[1]");
    writeFile(m_writable / "empty.json", "");
    fs::create_directories(m_writable / "folder.json");
    struct Case {
        std::string path;
        Result result;
        std::string text;
    };
    // An empty file and a missing one both give empty text, and only the result separates them. A
    // path below a regular file counts as missing, since nothing can exist there, while a folder
    // is present but cannot be read as a file.
    const Case cases[] = {
        {m_writable / "save.json", Result::Read, "[1]"},
        {m_writable / "empty.json", Result::Read, ""},
        {m_writable / "missing.json", Result::Missing, ""},
        {m_writable / "save.json/below", Result::Missing, ""},
        {"", Result::Missing, ""},
        {m_writable / "folder.json", Result::Unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts non-empty so that a call which leaves the output untouched fails: text must be
        // cleared for Missing and Unreadable as well.
        std::string text = "stale";
        std::string error;
        EXPECT_EQ(files().readFileAt(c.path, text, &error), c.result);
        EXPECT_EQ(text, c.text);
        // A missing file also fills in the error, so callers must branch on the result, not on
        // whether there is a message.
        EXPECT_EQ(error.empty(), c.result == Result::Read);
    }
}

TEST_F(FileUtilsTest, MissingFilesGiveEmptyResults) {
    fs::create_directories(m_root / "Image/folder.png");
    files().addSearchPath("Image", true);
    // "folder.png" and "Image" exist but are directories, and "" joined to a search path names the
    // directory itself. Only regular files count as found.
    for (const std::string name : {"missing.png", "folder.png", "", "Image"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files().fullPathForFilename(name), "");
        EXPECT_FALSE(files().isFileExist(name));
        EXPECT_EQ(files().getStringFromFile(name), "");
        EXPECT_TRUE(files().getDataFromFile(name).empty());
    }
}

TEST_F(FileUtilsTest, FilesAddedLaterAreFoundButCachedHitsNeedAPurge) {
    files().addSearchPath("Image", true);
    // This miss must not be remembered: the file is created next and has to be found with no purge
    // in between.
    EXPECT_FALSE(files().isFileExist("late.png"));
    writeFile(m_root / "Image/late.png", "image");
    EXPECT_EQ(files().getStringFromFile("late.png"), "image");

    // A file that appears in a place tried earlier is seen after a purge or a path change.
    writeFile(m_root / "Music/late.png", "music");
    files().addSearchPath("Music", true);
    EXPECT_EQ(files().getStringFromFile("late.png"), "music");
    files().setSearchPaths({"Image", "Music"});
    EXPECT_EQ(files().getStringFromFile("late.png"), "image");
    // The path list stays the same here, so the purge is what discards the remembered
    // Image/late.png and lets the lookup move on to Music.
    fs::remove(m_root / "Image/late.png");
    files().purgeCachedEntries();
    EXPECT_EQ(files().getStringFromFile("late.png"), "music");
}

TEST_F(FileUtilsTest, ReadsEveryByte) {
    // The explicit length 8 is needed because the literal holds zero bytes and would otherwise end
    // after "a". The "\r\n" pair and 0xff would reveal newline translation or text decoding.
    std::string bytes("a\0b\r\n\xff\x00z", 8);
    // Brings the file to 200008 bytes, so a reader that stops after one small buffer is caught.
    bytes += std::string(200000, 'x');
    writeFile(m_root / "blob.bin", bytes);
    EXPECT_EQ(files().getStringFromFile("blob.bin"), bytes);
    std::vector<unsigned char> data = files().getDataFromFile("blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
}

TEST_F(FileUtilsTest, WritableDirectoryIsCreatedAndEndsInSlash) {
    // Neither "nested" nor "data" exists yet, so both levels have to be created.
    std::string dir = m_writable / "nested/data";
    files().setWritablePath(dir);
    EXPECT_EQ(files().getWritablePath(), dir + "/");
    EXPECT_TRUE(fs::is_directory(dir));
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    // No value unsets the variable, while an empty string sets it to empty; the tests need both
    // states.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // Copied into a string at once, because the pointer from getenv may stop being valid when
        // the environment changes.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A copy would restore the variable a second time when destroyed, perhaps over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    // Empty when the variable was not set before, in which case the destructor unsets it again.
    std::optional<std::string> m_old;
};

TEST_F(FileUtilsTest, DefaultWritableDirectoryFollowsTheDataHome) {
    const std::string home = m_writable / "home";
    const std::string xdg = m_writable / "xdg";
    struct Case {
        const char* name;
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    const Case cases[] = {
        {"data home set", xdg, xdg + "/wingfire/"},
        {"data home unset", std::nullopt, home + "/.local/share/wingfire/"},
        {"relative data home is ignored", std::string("relative/dir"),
         home + "/.local/share/wingfire/"},
        {"empty data home is ignored", std::string(), home + "/.local/share/wingfire/"},
    };
    // An empty path selects the default. It is set once, before the loop, so the default has to be
    // worked out anew whenever the environment changes.
    files().setWritablePath("");
    ScopedEnv homeEnv("HOME", home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of each round, so one case's value does not carry over into the
        // next.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(files().getWritablePath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST_F(FileUtilsTest, WriteReplacesTheWholeFileExactly) {
    const std::string path = m_writable / "myplane.json";
    // Longer than the texts that follow, so old bytes left past the new end would show.
    writeFile(path, std::string(1000, 'o'));
    ::chmod(path.c_str(), 0640);
    // The second text has a zero byte, hence its length of 3, and the last one checks that a file
    // can be emptied.
    const std::string texts[] = {"[{\"type\":1}]\n", std::string("\0\xff\n", 3), ""};
    for (const std::string& text : texts) {
        EXPECT_TRUE(files().writeStringToFile(text, path));
        EXPECT_EQ(readFile(path), text);
    }
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask keeps just the permission bits. The mode set before the first write must survive
    // all three replacements.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(directoryListing(m_writable.path()), std::vector<std::string>{"myplane.json"});
}

TEST_F(FileUtilsTest, WriteCreatesAMissingFile) {
    const std::string path = m_writable / "new.json";
    EXPECT_TRUE(files().writeStringToFile("null\n", path));
    EXPECT_EQ(readFile(path), "null\n");
}

// A write that runs out of space half-way: the process's file size limit stands in for a full
// disk (it binds root as well).
TEST_F(FileUtilsTest, FailedWriteLeavesTheOldFile) {
    const std::string path = m_writable / "myplane.json";
    writeFile(path, "old content\n");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write call return an error instead.
    auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Of the 100000 bytes at most 4096 fit, so the failure comes part-way through. The result is
    // checked only after the limit is lifted, so that test output going to a file is not cut short
    // by it.
    bool written = files().writeStringToFile(std::string(100000, 'n'), path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), "old content\n");
    // The partly written temporary file must be gone as well.
    EXPECT_EQ(directoryListing(m_writable.path()), std::vector<std::string>{"myplane.json"});
}

TEST_F(FileUtilsTest, WriteThatCannotReplaceTheTargetFails) {
    // A directory in the file's place cannot be renamed over.
    const std::string path = m_writable / "myplane.json";
    // Turns myplane.json into a directory with a file in it, whose content shows afterwards that
    // nothing was removed to make room.
    writeFile(path + "/inside", "kept");
    EXPECT_FALSE(files().writeStringToFile("new", path));
    EXPECT_EQ(readFile(path + "/inside"), "kept");
    EXPECT_EQ(directoryListing(m_writable.path()), std::vector<std::string>{"myplane.json"});
    // A missing directory is not created.
    EXPECT_FALSE(files().writeStringToFile("new", m_writable / "missing/myplane.json"));
    EXPECT_FALSE(fs::exists(m_writable / "missing"));
}

}  // namespace
}  // namespace engine
