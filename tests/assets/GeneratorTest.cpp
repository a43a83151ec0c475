/*
 * Runs the built generator through the shell and judges it by its exit status and by the files it
 * leaves. The fixture empties a temporary folder named after the process id before and after each
 * test, so a comparison sees only what its own runs wrote.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "AssetPack.h"

using namespace assettest;

namespace {

// Every regular file below a folder, by its path relative to the folder.
std::map<std::string, std::string> tree(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[std::filesystem::relative(e.path(), root).string()] = readFile(e.path());
        }
    }
    return files;
}

class GeneratorRuns : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("wingfire-assetgen-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs the built generator into a folder below the temporary directory.
    int run(const std::string& name, int threads) {
        // The quotes keep paths with spaces whole in the shell. Only standard output is dropped,
        // so error messages still reach the test log.
        const std::string command = std::string("\"") + WINGFIRE_ASSETGEN + "\" --out \"" +
                                    (m_dir / name).string() + "\" --jobs " +
                                    std::to_string(threads) + " > /dev/null";
        return std::system(command.c_str());
    }

    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(GeneratorRuns, TwoRunsGiveIdenticalBytesWhateverTheThreadCount) {
    ASSERT_EQ(run("a", 1), 0);
    ASSERT_EQ(run("b", 2), 0);
    const auto a = tree(m_dir / "a");
    const auto b = tree(m_dir / "b");
    // The floor keeps two empty outputs from passing as identical.
    ASSERT_GT(a.size(), 100u);
    ASSERT_EQ(a.size(), b.size());
    // With equal sizes, finding each path of a in b proves both sets of paths equal, so one
    // direction is enough.
    for (const auto& [path, bytes] : a) {
        const auto other = b.find(path);
        ASSERT_NE(other, b.end()) << path;
        EXPECT_TRUE(bytes == other->second) << path << " differs between runs";
    }
}

TEST_F(GeneratorRuns, RefusesToRunWithoutAnOutputFolder) {
    const std::string command = std::string("\"") + WINGFIRE_ASSETGEN + "\" --jobs 2 2> /dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}
