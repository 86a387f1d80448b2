/*
 * Reads and sets a file's last-access and last-write times as raw 100 ns ticks, with no rounding.
 * openForTimes opens the named file or folder while sharing everything, so other holders are not
 * disturbed. filetimeOf and ticksOf convert between FileTime and FILETIME's two 32-bit halves.
 * Creation time is neither read nor changed.
 */
#include "support/PreciseFileTimes.h"

#include "support/windows/FileState.h"
#include "support/windows/OwnedHandle.h"
#include "support/windows/SystemPaths.h"

namespace kelvamor {

namespace {

OwnedHandle openForTimes(const std::u16string& name, DWORD access) {
    // Each UTF-16 unit is widened one by one into wchar_t, which holds UTF-16 on Windows.
    const std::wstring wide(name.begin(), name.end());
    return OwnedHandle(::CreateFileW(SystemPath(wide).c_str(), access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

FILETIME filetimeOf(const FileTime& time) {
    const LARGE_INTEGER ticks = LargeOf(TicksOf(time));
    // HighPart is signed, and the cast keeps its bits as the unsigned high half.
    return {ticks.LowPart, static_cast<DWORD>(ticks.HighPart)};
}

std::int64_t ticksOf(const FILETIME& time) {
    // For example, high 1 and low 0 give 4294967296 ticks.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

} // namespace

// The file system keeps 100 ns ticks, which FileTime holds without rounding.
std::optional<FileTimes> ReadPreciseFileTimes(const std::u16string& name) {
    const OwnedHandle file = openForTimes(name, FILE_READ_ATTRIBUTES);
    FILETIME accessed{};
    FILETIME written{};
    // A file that cannot be opened, or whose times cannot be read, gives nullopt.
    if (!file.isOpen() || !::GetFileTime(file.get(), nullptr, &accessed, &written))
        return std::nullopt;
    return FileTimes{FileTimeOfTicks(ticksOf(accessed)), FileTimeOfTicks(ticksOf(written))};
}

bool SetPreciseFileTimes(const std::u16string& name, const FileTimes& times) {
    const OwnedHandle file = openForTimes(name, FILE_WRITE_ATTRIBUTES);
    const FILETIME accessed = filetimeOf(times.accessed);
    const FILETIME written = filetimeOf(times.modified);
    // A null creation time leaves that time unchanged, and a failed open gives false.
    return file.isOpen() && ::SetFileTime(file.get(), nullptr, &accessed, &written);
}

} // namespace kelvamor
