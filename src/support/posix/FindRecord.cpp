/*
 * Emulates the Windows find-first and find-next calls on POSIX. The pattern is split at its last
 * path delimiter into a folder and a mask. A mask without wildcards looks up that one entry; one
 * with wildcards opens the folder and walks readdir, keeping the entries the mask matches. The
 * TFindState behind the record's FindHandle keeps the open folder and the mask between calls, and
 * each result is copied into the record's fields. Every call sets the wide last error.
 */
#include "support/FindRecord.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

#include "support/ErrorCodes.h"
#include "support/FileMask.h"
#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"
#include "support/posix/EntryInfo.h"

namespace kelvamor {

struct TFindState {
    explicit TFindState(std::u16string_view mask) : Mask(mask) {}
    // Closing the folder here ties it to the handle's lifetime, so resetting or destroying the
    // record ends the search.
    ~TFindState() {
        if (Folder != nullptr) {
            closedir(Folder);
        }
    }
    TFindState(const TFindState&) = delete;
    TFindState& operator=(const TFindState&) = delete;

    DIR* Folder = nullptr; // null for a search of one plain name, which has nothing after it
    TFileMask Mask;
};

// delete needs the complete TFindState, which this file has.
void TFindStateCloser::operator()(TFindState* state) const noexcept {
    delete state;
}

namespace {

void fillRecord(TFindRecord& record, TFindData data) {
    record.FindData = std::move(data);
    record.Name = record.FindData.FileName;
    record.Size = record.FindData.FileSize;
    record.IsDirectory = (record.FindData.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void clearRecord(TFindRecord& record) {
    record.Name.clear();
    record.Size = 0;
    record.IsDirectory = false;
    record.FindData = TFindData{};
}

// The next entry of the open folder that matches the mask; false at the end.
bool readNextMatch(TFindState& state, TFindData& data) {
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells these apart, so
        // it is cleared first.
        errno = 0;
        const dirent* entry = readdir(state.Folder);
        if (entry == nullptr) {
            SetWideLastError(errno == 0 ? ERROR_NO_MORE_FILES : WindowsErrorFromErrno(errno));
            return false;
        }
        std::u16string name = FromNativePath(entry->d_name);
        if (!state.Mask.matches(name)) {
            continue;
        }
        std::uint32_t error = ERROR_SUCCESS;
        // An entry removed between listing and asking is skipped: it is gone.
        if (ReadEntryInfo(dirfd(state.Folder), entry->d_name, std::move(name), data, error)) {
            return true;
        }
    }
}

} // namespace

bool WideFindFirst(const std::u16string& pattern, TFindRecord& record) {
    // Any earlier search is ended and the record emptied first, so a failed call leaves no stale
    // result.
    record.FindHandle.reset();
    clearRecord(record);
    const std::size_t split = LastDelimiter(PathDelimiters, pattern);
    const std::u16string mask = pattern.substr(split);
    // An embedded NUL would cut the native path short, so it is refused as an invalid parameter.
    if (mask.empty() || pattern.find(u'\0') != std::u16string::npos) {
        SetWideLastError(mask.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return false;
    }
    TFindHandle state(new TFindState(mask));
    TFindData data;
    // A plain-name search leaves Folder null, so WideFindNext answers no more files.
    if (!TFileMask::hasWildcards(mask)) {
        // A plain name: exactly that entry (file systems here tell case apart).
        std::uint32_t error = ERROR_SUCCESS;
        // The whole pattern is looked up, but the mask becomes the reported name.
        if (!ReadEntryInfo(AT_FDCWD, ToNativePath(pattern).c_str(), mask, data, error)) {
            // Every failure other than a missing path is reported as file not found.
            SetWideLastError(error == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
            return false;
        }
    } else {
        const std::u16string folder = pattern.substr(0, split);
        // An empty folder part means the current folder.
        const std::string nativeFolder = folder.empty() ? std::string(".") : ToNativePath(folder);
        state->Folder = opendir(nativeFolder.c_str());
        if (state->Folder == nullptr) {
            // errno is read straight after opendir, before another call can change it.
            SetWideLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : WindowsErrorFromErrno(errno));
            return false;
        }
        if (!readNextMatch(*state, data)) {
            // This overwrites the code readNextMatch set, so a read error here also shows as file
            // not found.
            SetWideLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
    }
    fillRecord(record, std::move(data));
    // The state moves into the record only on success; on the failure paths it is destroyed, which
    // closes the folder.
    record.FindHandle = std::move(state);
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

bool WideFindNext(TFindRecord& record) {
    if (!record.FindHandle) {
        SetWideLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (record.FindHandle->Folder == nullptr) {
        SetWideLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    TFindData data;
    // readNextMatch has already set the last error, either no more files or the mapped read error.
    if (!readNextMatch(*record.FindHandle, data)) {
        return false;
    }
    fillRecord(record, std::move(data));
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

void WideFindClose(TFindRecord& record) {
    // Closes the folder, if any; the record's last result stays in its fields.
    record.FindHandle.reset();
}

} // namespace kelvamor
