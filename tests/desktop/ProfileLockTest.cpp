#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "ProfileLock.h"
#include "engine/platform/TempDir.h"

namespace wingfire {
namespace {

using Outcome = ProfileLock::Outcome;

TEST(ProfileLock, OneHolderAtATimeAndTheNextAfterRelease) {
    engine::test::TempDir dir;
    const std::string data = dir.path() + "/";
    ProfileLock first;
    ProfileLock second;
    EXPECT_EQ(first.acquire(data), Outcome::Held);
    EXPECT_EQ(second.acquire(data), Outcome::Busy);
    EXPECT_FALSE(second.isHeld());
    first.release();
    EXPECT_EQ(second.acquire(data), Outcome::Held);
}

// Something other than a regular file where the lock file goes is never opened through nor
// waited on; the run goes on unlocked, as in a directory that holds no writes.
TEST(ProfileLock, SomethingElseInThePlaceOfTheLockFileIsNotUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a link to a file elsewhere",
         [](const std::string& at) {
             engine::test::writeFile(at + ".target", "x");
             ASSERT_EQ(::symlink((at + ".target").c_str(), at.c_str()), 0);
         }},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a directory", [](const std::string& at) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }},
    };
    for (const Case& c : cases) {
        engine::test::TempDir dir;
        const std::string lockFile = dir / ProfileLock::kFileName;
        c.plant(lockFile);
        ProfileLock lock;
        EXPECT_EQ(lock.acquire(dir.path()), Outcome::Unavailable) << c.name;
        if (std::string(c.name) == "a link to a file elsewhere") {
            EXPECT_EQ(engine::test::readFile(lockFile + ".target"), "x");
        }
    }
}

}  // namespace
}  // namespace wingfire
