#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kelvamor {

// Attribute bits of a directory entry, in the layout the rest of the program expects from a
// Windows find record, whatever system the entry came from.
inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x00000001u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x00000002u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x00000004u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x00000020u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DEVICE = 0x00000040u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x00000080u;
inline constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400u;
inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The raw facts of one directory entry. Times are FILETIME values: 100 ns ticks since
// 1601-01-01 UTC.
struct TFindData {
    std::uint32_t Attributes = 0;
    std::uint64_t CreationTime = 0;
    std::uint64_t LastAccessTime = 0;
    std::uint64_t LastWriteTime = 0;
    std::uint64_t FileSize = 0;
    std::u16string FileName;
};

// Open directory stream and mask of one search; defined where the search runs.
struct TFindState;
struct TFindStateCloser {
    void operator()(TFindState* state) const noexcept;
};
using TFindHandle = std::unique_ptr<TFindState, TFindStateCloser>;

// One directory search. `FindHandle` is empty when no search is open (never started, failed,
// or closed); the record also releases it when it goes away.
struct TFindRecord {
    std::u16string Name;
    std::uint64_t Size = 0;
    bool IsDirectory = false;
    TFindHandle FindHandle;
    TFindData FindData;
};

// Starts a search for a folder path followed by a mask ("*" any run of characters, "?" one
// character, matched without regard to case; "*.*" matches every name) or for one plain name,
// which finds exactly that one entry (names on POSIX systems tell case apart, so no folding there;
// Windows finds it whatever its case). On Windows the mask is matched by the layer, as above, never
// by the system's own rules (which also match short 8.3 names).
// "." and ".." come back like other entries. Symbolic links are reported with
// FILE_ATTRIBUTE_REPARSE_POINT, plus the kind, size and times of their target on POSIX systems;
// on Windows a link or junction is reported as itself (never followed by the search).
bool WideFindFirst(const std::u16string& pattern, TFindRecord& record);
bool WideFindNext(TFindRecord& record);
// Harmless on a record whose search failed, was never started or is already closed.
void WideFindClose(TFindRecord& record);

} // namespace kelvamor
