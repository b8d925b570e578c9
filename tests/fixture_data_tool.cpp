// Writes the tests' small picture and brick-image files into a directory, for the scripts
// that run the real program when the artwork has not been built.
#include <cstdio>

#include "support/test_support.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 64;
    }
    WriteFixtureData(argv[1]);
    return 0;
}
