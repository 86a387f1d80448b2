#pragma once

#include "support/FileKey.h"
#include "support/FileTimes.h"

#include <cstdint>
#include <string>

#include <windows.h>

namespace kelvamor {

// Which file an open handle leads to, and the state of its content as the system keeps it: enough
// to tell whether anyone touched the file between two looks at it. Times in the system's 100 ns
// ticks since 1601.
struct FileState {
    std::uint64_t volume = 0;
    std::uint64_t idHigh = 0; // the 128-bit file ID where the file system has one, else 0
    std::uint64_t idLow = 0;
    std::uint64_t size = 0;
    std::uint64_t links = 0;
    DWORD attributes = 0;
    std::int64_t created = 0;
    std::int64_t accessed = 0;
    std::int64_t written = 0;
    std::int64_t changed = 0; // also moves on a change of attributes, security or links; 0 where unknown

    // Throws EFileError naming what.
    static FileState of(HANDLE file, const std::string& what);

    FileKey key() const { return FileKey(volume, idHigh, idLow); }
    bool sameFile(const FileState& other) const {
        return volume == other.volume && idHigh == other.idHigh && idLow == other.idLow;
    }
    // Same file, same size and last-write time: its content as it was.
    bool contentAsIn(const FileState& other) const {
        return sameFile(other) && size == other.size && written == other.written;
    }
    // Same content, and not changed in any other way (attributes, security, links) either.
    bool unchangedSince(const FileState& other) const {
        return contentAsIn(other) && changed == other.changed && attributes == other.attributes;
    }
    bool isDirectory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

FileTime FileTimeOfTicks(std::int64_t ticks);
std::int64_t TicksOf(const FileTime& time);
LARGE_INTEGER LargeOf(std::int64_t value);

// Waits (a few milliseconds at most) until the clock that stamps file changes has moved past the
// file's last times, so that any later write gives the file a different time: the system stamps
// writes from a clock that moves in steps of up to about 16 ms.
void WaitPastLastWrite(const FileState& state);

} // namespace kelvamor
