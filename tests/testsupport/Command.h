#pragma once

#include <string>

namespace kelvamor::test {

// Runs a command line through the system's shell, its standard output and error collected in
// output; returns its exit status, -1 when it could not be started or did not exit by itself.
int runCommand(const std::string& command, std::string& output);

} // namespace kelvamor::test
