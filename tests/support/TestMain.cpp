// The main() of every test program: the tests, or the part of a child process one of them
// started (support/ChildProcess.h).
#include <gtest/gtest.h>

#include "support/ChildProcess.h"

int main(int argc, char** argv) {
    int status = 0;
    if (child::runPartIfAsked(argc, argv, status)) return status;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
