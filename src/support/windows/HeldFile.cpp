#include "support/HeldFile.h"

#include "support/FileError.h"
#include "support/windows/HandleTransfers.h"
#include "support/windows/HeldFilePlatform.h"
#include "support/windows/SystemErrors.h"
#include "support/windows/SystemPaths.h"

#include <cerrno>
#include <optional>
#include <system_error>

namespace kelvamor {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Opened {
    OwnedHandle handle;
    DWORD error = ERROR_SUCCESS;
};

Opened openWith(const std::wstring& name, DWORD access, DWORD share) {
    Opened opened;
    opened.handle =
        OwnedHandle(::CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.handle.isOpen())
        opened.error = ::GetLastError();
    return opened;
}

// The file's size and times as its name shows them, looked at without opening it: nothing when
// they cannot be had.
std::optional<WIN32_FILE_ATTRIBUTE_DATA> attributesOfName(const std::wstring& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return data;
}

std::int64_t ticksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The file a name leads to, a symbolic link followed; the name itself (made absolute) otherwise,
// so that resolving does not cost a call per folder of the path.
std::filesystem::path fileNamed(const std::filesystem::path& name, HANDLE opened) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        std::wstring resolved(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = ::GetFinalPathNameByHandleW(opened, resolved.data(),
                                                             static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
            if (length == 0)
                throw SystemFailure("cannot resolve the link " + Utf8Of(name), ::GetLastError());
            if (length < resolved.size()) {
                resolved.resize(length);
                return WithoutLongPrefix(resolved);
            }
            resolved.resize(length);
        }
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(name, error);
    if (error)
        throw EFileError("cannot find " + Utf8Of(name), error.value());
    return absolute;
}

} // namespace

HeldFile HeldFile::open(const std::filesystem::path& name) {
    const std::wstring systemName = SystemPath(name);
    // Held for reading and writing, sharing reading only: other programs may read the file but
    // neither write, rename nor remove it. Office programs hold their documents with share modes
    // of their own, which refuse this open with a sharing violation: such a file is in use, as one
    // another instance holds locked is on POSIX. A file that may be read but not written (a
    // read-only attribute, a security descriptor) is held for reading, still sharing reading only.
    HeldFile::Lock lock = Lock::Exclusive;
    bool writable = true;
    // Some systems stamp the last-access time when the file is opened or first read, whatever
    // the handle asks for (Wine on a file system that records reads): the time the file had is
    // taken from its name before it is opened.
    const std::optional<WIN32_FILE_ATTRIBUTE_DATA> beforeOpening = attributesOfName(systemName);
    // Every handle asks for the right to write the file's attributes where it may (share modes
    // do not guard attributes): its reads can then leave the last-access time alone, and a time
    // that moved anyway can be put back, whoever else holds the file.
    bool attributesWritable = true;
    const auto openFor = [&](DWORD access, DWORD share) {
        Opened withAttributes = openWith(systemName, access | FILE_WRITE_ATTRIBUTES, share);
        attributesWritable = withAttributes.error != ERROR_ACCESS_DENIED;
        return attributesWritable ? std::move(withAttributes) : openWith(systemName, access, share);
    };
    Opened opened = openWith(systemName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    if (opened.error == ERROR_ACCESS_DENIED) {
        // Writing its attributes is still allowed with a read-only attribute.
        writable = false;
        opened = openFor(GENERIC_READ, FILE_SHARE_READ);
    }
    if (opened.error == ERROR_SHARING_VIOLATION) {
        // Another handle writes it or keeps others from writing: readable, not to be replaced.
        writable = false;
        lock = Lock::Shared;
        opened = openFor(GENERIC_READ, ShareAll);
        if (opened.error == ERROR_SHARING_VIOLATION) {
            // Another handle keeps it from being read at all; its attributes can still be looked at.
            lock = Lock::None;
            opened = openFor(FILE_READ_ATTRIBUTES, ShareAll);
        }
    }
    if (!opened.handle.isOpen()) {
        // A folder is not opened without backup semantics, which answers "access denied".
        const DWORD attributes = ::GetFileAttributesW(systemName.c_str());
        if (opened.error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw EFileError(Utf8Of(name) + " is not a regular file", EINVAL);
        throw SystemFailure("cannot open " + Utf8Of(name), opened.error);
    }
    if (::GetFileType(opened.handle.get()) != FILE_TYPE_DISK)
        throw EFileError(Utf8Of(name) + " is not a regular file", EINVAL);

    std::filesystem::path path = fileNamed(name, opened.handle.get());
    auto platform = std::make_unique<Platform>();
    platform->what = "file " + Utf8Of(path);
    platform->handle = std::move(opened.handle);
    platform->state = FileState::of(platform->handle.get(), platform->what);
    // Opening moved only the last-access time of the file seen before (same write time and size):
    // the time it had is its time.
    bool accessMoved = false;
    if (beforeOpening) {
        const std::uint64_t sizeBefore =
            (static_cast<std::uint64_t>(beforeOpening->nFileSizeHigh) << 32) | beforeOpening->nFileSizeLow;
        const std::int64_t accessedBefore = ticksOf(beforeOpening->ftLastAccessTime);
        if (ticksOf(beforeOpening->ftLastWriteTime) == platform->state.written && sizeBefore == platform->state.size &&
            accessedBefore != platform->state.accessed) {
            platform->state.accessed = accessedBefore;
            accessMoved = true;
        }
    }
    if (attributesWritable) {
        // A last-access time of all ones: this handle's reads leave the time as it is, where the
        // system honours it. Whether it does cannot be seen until a read, so restoreAccessTime()
        // looks again and puts back a time that moved; one that moved already goes back now.
        FILETIME keep{0xFFFFFFFF, 0xFFFFFFFF};
        ::SetFileTime(platform->handle.get(), nullptr, &keep, nullptr);
        if (accessMoved || FileState::of(platform->handle.get(), platform->what).accessed != platform->state.accessed) {
            const LARGE_INTEGER time = LargeOf(platform->state.accessed);
            const FILETIME before{time.LowPart, static_cast<DWORD>(time.HighPart)};
            if (::SetFileTime(platform->handle.get(), nullptr, &before, nullptr)) {
                // Setting a time may move the change time: the state is taken again, as set.
                platform->state = FileState::of(platform->handle.get(), platform->what);
            }
        }
    }
    if (platform->state.isDirectory())
        throw EFileError(Utf8Of(path) + " is not a regular file", EINVAL);

    HeldFile held(std::move(platform), std::move(path));
    held.lock_ = lock;
    held.writable_ = writable && (held.platform_->state.attributes & FILE_ATTRIBUTE_READONLY) == 0;
    WaitPastLastWrite(held.platform_->state);
    return held;
}

HeldFile::HeldFile(std::unique_ptr<Platform> platform, std::filesystem::path path)
    : platform_(std::move(platform)), path_(std::move(path)) {}
HeldFile::~HeldFile() = default;
HeldFile::HeldFile(HeldFile&&) noexcept = default;
HeldFile& HeldFile::operator=(HeldFile&&) noexcept = default;

const std::string& HeldFile::what() const {
    return platform_->what;
}

std::uint64_t HeldFile::size() const {
    return HandleSize(platform_->handle.get(), platform_->what);
}

std::size_t HeldFile::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return HandleReadAt(platform_->handle.get(), platform_->what, offset, data);
}

FileKey HeldFile::key() const {
    return platform_->state.key();
}

std::uint64_t HeldFile::openedSize() const {
    return platform_->state.size;
}

std::uint64_t HeldFile::links() const {
    return platform_->state.links;
}

FileTimes HeldFile::times() const {
    return {FileTimeOfTicks(platform_->state.accessed), FileTimeOfTicks(platform_->state.written)};
}

bool HeldFile::changedSinceOpened() const {
    try {
        return !FileState::of(platform_->handle.get(), platform_->what).unchangedSince(platform_->state);
    } catch (const EFileError&) {
        return true; // cannot be looked at any more: changed, as far as anyone can tell
    }
}

void HeldFile::restoreAccessTime() noexcept {
    if (platform_)
        platform_->putBackAccessTime();
}

void HeldFile::Platform::putBackAccessTime() const noexcept {
    if (!handle.isOpen())
        return;
    // Only a time that moved is put back: setting one moves the change time too.
    try {
        const FileState now = FileState::of(handle.get(), what);
        if (now.accessed == state.accessed)
            return;
        const LARGE_INTEGER accessed = LargeOf(state.accessed);
        const FILETIME time{accessed.LowPart, static_cast<DWORD>(accessed.HighPart)};
        if (!::SetFileTime(handle.get(), nullptr, &time, nullptr))
            return; // a handle without the right to write attributes cannot
        // The change time moved by this program's own step, only where nobody else changed the file.
        if (now.unchangedSince(state))
            state.changed = FileState::of(handle.get(), what).changed;
    } catch (const EFileError&) {
        return; // cannot be looked at: nothing to put back through it
    }
}

} // namespace kelvamor
