/*
 * Console access on POSIX. StartConsoleProgram takes LC_CTYPE from the environment and returns the
 * arguments after the program name. The other functions send Output to stdout and any other stream
 * to stderr, report whether the stream is a terminal and how wide it is, and write bytes
 * unchanged.
 */
#include "support/Console.h"

#include "support/WideStrings.h"

#include <clocale>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kelvamor {

namespace {

std::FILE* cStream(StandardStream stream) {
    return stream == StandardStream::Output ? stdout : stderr;
}

int descriptor(StandardStream stream) {
    return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

} // namespace

std::vector<std::string> StartConsoleProgram(int argc, char** argv) {
    // The terminal's character set, for measuring text in columns; numbers and everything else
    // stay in the C locale.
    std::setlocale(LC_CTYPE, "");
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

unsigned ConsoleCodePage() {
    return CP_ACP;
}

bool IsTerminal(StandardStream stream) {
    return ::isatty(descriptor(stream)) != 0;
}

// 0 when the descriptor is not a terminal or the ioctl fails.
int TerminalWidth(StandardStream stream) {
    winsize size{};
    if (::ioctl(descriptor(stream), TIOCGWINSZ, &size) == 0)
        return size.ws_col;
    return 0;
}

bool WriteText(StandardStream stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), cStream(stream)) == text.size();
}

void FlushText(StandardStream stream) {
    std::fflush(cStream(stream));
}

} // namespace kelvamor
