// Writes the tests' small picture and brick-image files into a directory, so that a whole
// game can be played where the painted artwork has not been built.
#include <cstdio>
#include <filesystem>

#include "support/test_support.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 64;
    }
    std::filesystem::create_directories(argv[1]);
    WriteFixtureData(argv[1]);
    return 0;
}
