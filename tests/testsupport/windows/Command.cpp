#include "testsupport/Command.h"

#include <cstdio>

namespace kelvamor::test {

int runCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::_popen((command + " 2>&1").c_str(), "rb");
    if (!pipe)
        return -1;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return ::_pclose(pipe); // the exit status itself
}

} // namespace kelvamor::test
