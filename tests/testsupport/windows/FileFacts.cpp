/*
 * Gives the same facts about a file as stat does on POSIX, from a handle: the volume serial number
 * and the 64-bit file index stand in for device and inode. Times are kept in 100 ns ticks since
 * 1601 and converted to seconds and nanoseconds since 1970 and back. Reading and setting go
 * through a handle that shares read, write and delete, so they work while others hold the file.
 * openInThisProcess instead asks for the file alone and reads a sharing violation as the file
 * being open.
 */
#include "testsupport/FileFacts.h"

#include <stdexcept>
#include <string>

#include <windows.h>

namespace kelvamor::test {

namespace {

// 1601-01-01 to 1970-01-01 in the system's 100 ns ticks.
constexpr std::int64_t TicksTo1970 = 116444736000000000LL;
// Ten million ticks of 100 ns make one second.
constexpr std::int64_t TicksPerSecond = 10000000LL;

FileTime timeOf(std::int64_t ticks) {
    const std::int64_t since1970 = ticks - TicksTo1970;
    std::int64_t seconds = since1970 / TicksPerSecond;
    std::int64_t rest = since1970 % TicksPerSecond;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest; one tick before
    // 1970 gives 0 s and -1, made into -1 s and 9999999 ticks, that is 999999900 ns.
    if (rest < 0) {
        rest += TicksPerSecond;
        --seconds;
    }
    // The rest stays below 10000000, so times 100 it stays below 10^9 and fits the unsigned field.
    return {seconds, static_cast<std::uint32_t>(rest * 100)};
}

std::int64_t ticksOf(const FileTime& time) {
    // Nanoseconds below 100 are dropped: 1 s and 150 ns becomes 10000001 ticks past the 1970
    // offset.
    return time.seconds * TicksPerSecond + time.nanoseconds / 100 + TicksTo1970;
}

// A handle that only looks at the file (or sets its times), whoever else holds it.
class AttributesHandle {
public:
    AttributesHandle(const std::filesystem::path& file, DWORD access)
        : handle_(::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
        // Throwing from the constructor means the destructor never runs, so an invalid handle is
        // never closed.
        if (handle_ == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot open " + file.string() + ": error " + std::to_string(::GetLastError()));
    }
    ~AttributesHandle() { ::CloseHandle(handle_); }
    AttributesHandle(const AttributesHandle&) = delete;
    AttributesHandle& operator=(const AttributesHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

FileFacts factsOf(const std::filesystem::path& file) {
    const AttributesHandle handle(file, FILE_READ_ATTRIBUTES);
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(handle.get(), &info) ||
        !::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic))
        throw std::runtime_error("cannot look at " + file.string() + ": error " + std::to_string(::GetLastError()));
    FileFacts facts;
    facts.volume = info.dwVolumeSerialNumber;
    // fileLow holds the whole 64-bit index, the high half shifted above the low one.
    facts.fileLow = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.links = info.nNumberOfLinks;
    // QuadPart is the tick count since 1601 that timeOf expects.
    facts.accessed = timeOf(basic.LastAccessTime.QuadPart);
    facts.modified = timeOf(basic.LastWriteTime.QuadPart);
    facts.changed = timeOf(basic.ChangeTime.QuadPart);
    return facts;
}

void setFileTimes(const std::filesystem::path& file, const FileTime& accessed, const FileTime& modified) {
    const AttributesHandle handle(file, FILE_WRITE_ATTRIBUTES);
    FILE_BASIC_INFO basic{}; // zeros: left as they are
    // Both times go through ticksOf, so any part below 100 ns is lost.
    basic.LastAccessTime.QuadPart = ticksOf(accessed);
    basic.LastWriteTime.QuadPart = ticksOf(modified);
    if (!::SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic))
        throw std::runtime_error("cannot set the times of " + file.string() + ": error " +
                                 std::to_string(::GetLastError()));
}

bool openInThisProcess(const std::filesystem::path& file) {
    // A share mode of 0 asks for the file alone, which fails with a sharing violation while any
    // other handle to it is open.
    const HANDLE alone =
        ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (alone != INVALID_HANDLE_VALUE) {
        ::CloseHandle(alone);
        // Nobody else held it, so the handle just made is closed and the answer is no.
        return false;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION)
        return true;
    // Any other error, such as a missing file, throws instead of answering.
    throw std::runtime_error("cannot open " + file.string() + ": error " + std::to_string(error));
}

bool heldDocumentsCanBeChangedByOthers() {
    return false;
}

bool readsStampAccessTime() {
    // Wine's system library names its version; Windows' has no such function.
    const HMODULE system = ::GetModuleHandleW(L"ntdll.dll");
    // Only under Wine are tests told that reads update the access time.
    return system && ::GetProcAddress(system, "wine_get_version") != nullptr;
}

bool filesHavePermissionBits() {
    return false;
}

bool symbolicLinksCanBeMade() {
    return false;
}

} // namespace kelvamor::test
