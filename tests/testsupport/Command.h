#pragma once

#include <string>

namespace kelvamor::test {

// Runs a command line through the system's shell, its standard output and error collected in
// output; returns its exit status, -1 when it could not be started or did not exit by itself.
int runCommand(const std::string& command, std::string& output);

// One argument of a command line for runCommand, quoted so that the system's shell passes it as it
// is (a path with blanks, quotes or letters of any script).
std::string shellQuoted(const std::string& argument);

} // namespace kelvamor::test
