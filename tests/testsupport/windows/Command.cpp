#include "testsupport/Command.h"

#include <cstdio>

namespace kelvamor::test {

int runCommand(const std::string& command, std::string& output) {
    output.clear();
    // cmd /c takes the first and the last quote of the line away when there are more than two:
    // a line in a pair of quotes of its own keeps those of its arguments.
    FILE* pipe = ::_popen(("\"" + command + " 2>&1\"").c_str(), "rb");
    if (!pipe)
        return -1;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return ::_pclose(pipe); // the exit status itself
}

// A file name on Windows holds no quote, and cmd takes everything else inside quotes as it is.
std::string shellQuoted(const std::string& argument) {
    return "\"" + argument + "\"";
}

} // namespace kelvamor::test
