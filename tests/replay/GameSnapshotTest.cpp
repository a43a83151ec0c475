#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "GameSnapshot.h"
#include "game/GameTestSupport.h"

namespace wingfire::autopilot {
namespace {

using SaveFile = ::game::test::GameTest;
using ::game::test::TempDir;
using ::game::test::writeFile;

// The save the dumps, the recordings and the replays' checks show is the one the game reads:
// the file's bytes as they are, never a file out of the data directory through a link, never a
// FIFO that would be waited on for ever.
TEST_F(SaveFile, ReadAsTheGameReadsIt) {
    EXPECT_FALSE(readSaveFile());
    const std::string save = writablePath("myplane.json");
    writeFile(save, std::string("[{\"type\":1}]\xFF", 13));
    EXPECT_EQ(readSaveFile(), std::string("[{\"type\":1}]\xFF", 13));
    ASSERT_EQ(::unlink(save.c_str()), 0);

    TempDir elsewhere;
    const std::string secret = elsewhere / "secret";
    writeFile(secret, "[\"not the game's\"]");
    ASSERT_EQ(::symlink(secret.c_str(), save.c_str()), 0);
    EXPECT_FALSE(readSaveFile());
    ASSERT_EQ(::unlink(save.c_str()), 0);
    ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0);
    EXPECT_FALSE(readSaveFile());
}

}  // namespace
}  // namespace wingfire::autopilot
