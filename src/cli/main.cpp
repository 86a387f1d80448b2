#include <cstdio>
#include <cstring>

// Placeholder until the command-line front end lands: tells what the program will do.
int main(int argc, char** argv) {
    const bool help = argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::printf("kelvamor-compact: makes compound documents (.doc .xls .ppt .mpp .pub .vsd .wps .wpd .msg .msi)\n"
                "smaller by rewriting each one into a fresh, minimal file of the same name.\n"
                "The command-line compactor is being built; this build can only show this text.\n");
    return help || argc == 1 ? 0 : 2;
}
