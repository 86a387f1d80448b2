/*
 * Creates temporary files under fresh names, retrying while a name is already taken, and sets or
 * clears the removed-on-close mark of an open handle.
 */
#include "support/windows/TemporaryFiles.h"

#include "support/TemporaryNames.h"
#include "support/windows/SystemErrors.h"
#include "support/windows/SystemPaths.h"

namespace kelvamor {

NewTemporaryFile CreateTemporaryFile(const std::filesystem::path& folder, std::string_view replacing, DWORD access,
                                     DWORD share, DWORD flags) {
    // Starts as a name collision so the loop runs at least once; it goes on only while the last
    // failure was a collision, for at most 100 names, and any other error ends it at once and is
    // the one thrown.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++attempt) {
        const std::filesystem::path path = folder / WideOfUtf8(FreshTemporaryName(replacing));
        OwnedHandle handle(::CreateFileW(SystemPath(path).c_str(), access, share, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | flags, nullptr));
        if (handle.isOpen())
            return {std::move(handle), path};
        error = ::GetLastError();
    }
    throw SystemFailure("cannot create a temporary file in " + Utf8Of(folder), error);
}

bool SetRemovedOnClose(HANDLE file, bool removed) noexcept {
    // Zero-initialised, so DeleteFile is the only field the call gets from this code.
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = removed ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

} // namespace kelvamor
