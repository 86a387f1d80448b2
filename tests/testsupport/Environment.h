#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvamor::test {

// An environment variable of this process set (or removed, with no value) for the lifetime of the
// object, and put back as it was afterwards. Not for use while other threads read the environment.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironmentVariable();
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The system's folder for temporary files, as this process sees it, made folder for the lifetime
// of the object (TMPDIR on POSIX systems; TMP and TEMP on Windows).
class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const std::filesystem::path& folder);

private:
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> variables_;
};

// Reads a variable: nothing when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);
// Sets (or, with no value, removes) a variable; false when the system refuses.
bool setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

} // namespace kelvamor::test
