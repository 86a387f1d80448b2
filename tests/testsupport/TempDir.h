#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvamor::test {

// A private folder under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for fixtures.
std::string readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);
// As another program edits a file: bytes written over it at offset (past its end they extend
// it), or added at its end. Throw std::runtime_error when the file cannot be opened for writing.
void overwriteFileBytes(const std::filesystem::path& file, std::uint64_t offset, const std::string& bytes);
void appendFileBytes(const std::filesystem::path& file, const std::string& bytes);

// The folder with the shared corpus and checkers, or an empty path when this machine has none.
std::filesystem::path sharedDir();

// Whether the shared checkers and the tests' oracles (Python programs for Linux) can be started:
// not from the Windows build, whose suites run under Wine.
bool linuxCheckersRun();
// Why a test that needs them is skipped.
inline constexpr const char* noLinuxCheckers =
    "the Linux checkers (python3, olefile, mkcfb) cannot be started from here (a Windows build under Wine, or "
    "no python3)";

} // namespace kelvamor::test
