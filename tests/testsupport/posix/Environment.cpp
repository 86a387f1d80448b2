/*
 * Reads, sets and removes environment variables through the C library, and points TMPDIR at a
 * folder through a ScopedEnvironmentVariable that the object keeps.
 */
#include "testsupport/Environment.h"

#include <cstdlib>

namespace kelvamor::test {

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    // A missing value removes the variable, and setenv's last argument 1 replaces any value
    // already there; the result is true only when the call returns 0.
    return (value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str())) == 0;
}

ScopedTemporaryFolder::ScopedTemporaryFolder(const std::filesystem::path& folder) {
    variables_.push_back(std::make_unique<ScopedEnvironmentVariable>("TMPDIR", folder.string()));
}

} // namespace kelvamor::test
