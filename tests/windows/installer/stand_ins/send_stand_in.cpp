// Stands in for the command-line program in the setup program and the portable archive: it
// answers --version with the same line as the real program and refuses everything else.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("brindlecast-send " BRINDLECAST_VERSION);
        return 0;
    }
    std::fputs("This stand-in for brindlecast-send only answers --version.\n", stderr);
    return 2;
}
