#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace {

std::vector<int> sequence(unsigned seed, int count) {
    random::seed(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(random::next());
    return out;
}

#if defined(__GLIBC__)
// Where the desktop's C library is GNU libc, the game's numbers are the ones rand() gave, so
// recordings and tuned tables made before keep their meaning, and the browser gets them too.
TEST(Random, GivesWhatGnuLibcRandGivesForTheSameSeed) {
    for (unsigned seed : {0u, 1u, 7u, 20240611u, 1700000000u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(seed);
        const std::vector<int> mine = sequence(seed, 2000);
        std::srand(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(mine[static_cast<std::size_t>(i)], std::rand()) << "number " << i;
    }
}
#endif

TEST(Random, ASeedStartsTheSameSequenceEveryTime) {
    EXPECT_EQ(sequence(42, 100), sequence(42, 100));
    EXPECT_NE(sequence(42, 100), sequence(43, 100));
    EXPECT_EQ(sequence(0, 10), sequence(1, 10));
    for (int value : sequence(99, 1000)) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, random::kMax);
    }
}

}  // namespace
}  // namespace engine
