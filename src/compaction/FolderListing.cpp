#include "compaction/FolderListing.h"

#include "support/FindRecord.h"
#include "support/NativePath.h"
#include "support/TemporaryNames.h"
#include "support/WideFiles.h"

namespace kelvamor {

std::vector<std::u16string> ListFolder(const std::u16string& path, const std::u16string& mask, EntryKind kind,
                                       std::uint32_t& failure) {
    std::vector<std::u16string> names;
    TFindRecord record;
    failure = ERROR_SUCCESS;
    if (!WideFindFirst(path + mask, record)) {
        const std::uint32_t error = WideLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES && error != ERROR_PATH_NOT_FOUND)
            failure = error;
    } else {
        do {
            if (kind == EntryKind::Files) {
                // A folder whose name matches the mask is never handled as a file, and a file
                // named as our temporaries are (left by a run that was killed at the instant of a
                // swap) is never taken for a document.
                if (!record.IsDirectory && !IsTemporaryName(ToNativePath(record.Name)))
                    names.push_back(record.Name);
            } else if (record.IsDirectory && record.Name != u"." && record.Name != u"..") {
                // A link to a folder is not entered: a link loop would never end, and a link
                // to a folder outside the tree would take the run there.
                if ((record.FindData.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                    names.push_back(record.Name);
            }
        } while (WideFindNext(record));
        if (WideLastError() != ERROR_NO_MORE_FILES && WideLastError() != ERROR_SUCCESS)
            failure = WideLastError();
    }
    WideFindClose(record);
    return names;
}

std::string ListingFailureText(std::uint32_t error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "the folder cannot be listed or entered: permission denied; its files were not examined";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the folder's path is longer than the system allows; its files were not examined";
    default:
        return "the folder cannot be listed (system error " + std::to_string(error) + "); its files were not examined";
    }
}

} // namespace kelvamor
