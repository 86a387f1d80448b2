#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvamor {

// Which file a name or an open file leads to, for telling whether two names (or two looks at one
// name) reach the same file: the volume it lies on and the file's number there. Only the platform
// makes one; above it a key is compared and nothing else.
class FileKey {
public:
    FileKey() = default;
    // volume: the file system's number; file: the file's number on it, 128 bits where the system
    // has them (fileHigh 0 where it has 64).
    FileKey(std::uint64_t volume, std::uint64_t fileHigh, std::uint64_t fileLow)
        : volume_(volume), fileHigh_(fileHigh), fileLow_(fileLow) {}

    // The file system the file lies on, the same for every file on it: files that one flush of a
    // whole file system covers share it.
    std::uint64_t volume() const { return volume_; }

    auto operator<=>(const FileKey&) const = default;

private:
    std::uint64_t volume_ = 0;
    std::uint64_t fileHigh_ = 0;
    std::uint64_t fileLow_ = 0;
};

// How a run knows a file it was given by name (see VisitedFiles): the file the name leads to,
// links followed (none when it leads nowhere or cannot be looked at), and its absolute path with
// every link, "." and ".." resolved (empty when it cannot be resolved).
struct NamedFile {
    std::optional<FileKey> key;
    std::string resolvedPath;
};

// Never raises: what cannot be looked at is left empty.
NamedFile LookUpNamedFile(const std::u16string& fileName);

} // namespace kelvamor
