#include "support/windows/FileState.h"

#include "support/windows/SystemErrors.h"

#include <chrono>
#include <thread>

namespace kelvamor {

namespace {

// 1601-01-01 to 1970-01-01 in 100 ns ticks.
constexpr std::int64_t TicksTo1970 = 116444736000000000LL;
constexpr std::int64_t TicksPerSecond = 10000000LL;

std::int64_t ticksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

} // namespace

FileState FileState::of(HANDLE file, const std::string& what) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        throw SystemFailure("cannot read the attributes of " + what, ::GetLastError());
    FileState state;
    state.volume = info.dwVolumeSerialNumber;
    state.idLow = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    state.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.links = info.nNumberOfLinks;
    state.attributes = info.dwFileAttributes;
    state.created = ticksOf(info.ftCreationTime);
    state.accessed = ticksOf(info.ftLastAccessTime);
    state.written = ticksOf(info.ftLastWriteTime);
    // The full 128-bit ID where the file system has one (ReFS needs it); the volume stays the
    // 32-bit serial above, which every call that names a file gives.
    FILE_ID_INFO id{};
    if (::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        static_assert(sizeof id.FileId.Identifier == 16);
        for (int i = 15; i >= 8; --i)
            high = (high << 8) | id.FileId.Identifier[i];
        for (int i = 7; i >= 0; --i)
            low = (low << 8) | id.FileId.Identifier[i];
        state.idHigh = high;
        state.idLow = low;
    }
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        state.changed = basic.ChangeTime.QuadPart;
    return state;
}

FileTime FileTimeOfTicks(std::int64_t ticks) {
    const std::int64_t since1970 = ticks - TicksTo1970;
    std::int64_t seconds = since1970 / TicksPerSecond;
    std::int64_t rest = since1970 % TicksPerSecond;
    if (rest < 0) {
        rest += TicksPerSecond;
        --seconds;
    }
    return {seconds, static_cast<std::uint32_t>(rest * 100)};
}

std::int64_t TicksOf(const FileTime& time) {
    return time.seconds * TicksPerSecond + static_cast<std::int64_t>(time.nanoseconds / 100) + TicksTo1970;
}

LARGE_INTEGER LargeOf(std::int64_t value) {
    LARGE_INTEGER large{};
    large.QuadPart = value;
    return large;
}

void WaitPastLastWrite(const FileState& state) {
    // A time far ahead of the clock (a skewed network server) cannot be waited out; 40 ms covers
    // the system's usual tick (15.6 ms) twice.
    for (int waited = 0; waited < 40; ++waited) {
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        const std::int64_t ticks = ticksOf(now);
        if (state.written < ticks && state.changed < ticks)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace kelvamor
