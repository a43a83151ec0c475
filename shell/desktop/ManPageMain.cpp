// Writes the manual page to standard output: wingfire_manpage DATE
#include <cstdio>

#include "ManPage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: wingfire_manpage DATE\n", stderr);
        return 2;
    }
    std::fputs(wingfire::manPage(argv[1]).c_str(), stdout);
    return 0;
}
