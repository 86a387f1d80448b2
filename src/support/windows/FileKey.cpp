#include "support/FileKey.h"

#include "support/FileError.h"
#include "support/windows/FileState.h"
#include "support/windows/OwnedHandle.h"
#include "support/windows/SystemPaths.h"

namespace kelvamor {

NamedFile LookUpNamedFile(const std::u16string& fileName) {
    NamedFile named;
    const std::wstring name(fileName.begin(), fileName.end());
    // Attributes only, shared with everyone: any file or folder can be looked at this way, and
    // links are followed to what they name.
    const OwnedHandle file(::CreateFileW(SystemPath(name).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.isOpen())
        return named;
    try {
        named.key = FileState::of(file.get(), Utf8Of(name)).key();
    } catch (const EFileError&) {
        return named; // cannot be looked at: nothing to tell, as promised
    }
    std::wstring resolved(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), resolved.data(),
                                                         static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
        if (length == 0)
            return named;
        if (length < resolved.size()) {
            resolved.resize(length);
            break;
        }
        resolved.resize(length);
    }
    named.resolvedPath = Utf8Of(std::filesystem::path(WithoutLongPrefix(resolved)));
    return named;
}

} // namespace kelvamor
