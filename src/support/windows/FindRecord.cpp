/*
 * Windows form of the find-first/next/close calls over a TFindRecord. WideFindFirst splits the
 * pattern into folder and mask: a mask without wildcards is looked up once and leaves no open
 * search, while one with wildcards opens a search over the whole folder, kept in a TFindState that
 * the record's FindHandle owns. WideFindNext continues that search through nextMatch, and
 * WideFindClose or a new WideFindFirst drops the state. Each call reports its outcome through
 * SetWideLastError.
 */
#include "support/FindRecord.h"

#include "support/ErrorCodes.h"
#include "support/FileMask.h"
#include "support/WidePaths.h"
#include "support/windows/ExtendedPath.h"

#include "support/windows/Win32.h"

namespace kelvamor {

// The open search: every entry of the folder (FindFirstFileExW with basic information and large
// fetches), filtered by the layer's own mask, so that names match as on every platform and never
// through their short 8.3 forms.
struct TFindState {
    explicit TFindState(std::u16string_view mask) : Mask(mask) {}
    ~TFindState() {
        if (Search != INVALID_HANDLE_VALUE)
            ::FindClose(Search);
    }
    TFindState(const TFindState&) = delete;
    TFindState& operator=(const TFindState&) = delete;

    HANDLE Search = INVALID_HANDLE_VALUE; // none for a search of one plain name
    TFileMask Mask;
};

// Deleter of TFindHandle: deleting the state runs its destructor, which closes any open search.
void TFindStateCloser::operator()(TFindState* state) const noexcept {
    delete state;
}

namespace {

std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

TFindData findDataOf(const WIN32_FIND_DATAW& entry) {
    TFindData data;
    data.Attributes = entry.dwFileAttributes;
    data.CreationTime = joined(entry.ftCreationTime.dwHighDateTime, entry.ftCreationTime.dwLowDateTime);
    data.LastAccessTime = joined(entry.ftLastAccessTime.dwHighDateTime, entry.ftLastAccessTime.dwLowDateTime);
    data.LastWriteTime = joined(entry.ftLastWriteTime.dwHighDateTime, entry.ftLastWriteTime.dwLowDateTime);
    // A folder's size is always reported as 0, whatever the entry says; the times stay raw 100 ns
    // ticks.
    data.FileSize =
        (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : joined(entry.nFileSizeHigh, entry.nFileSizeLow);
    data.FileName = FromWindowsText(entry.cFileName);
    return data;
}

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

HANDLE startSearch(const std::wstring& pattern, WIN32_FIND_DATAW& entry) {
    return ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
}

// The next entry of the open search that matches the mask (entry holds the one found last);
// false at the end.
bool nextMatch(TFindState& state, WIN32_FIND_DATAW& entry, bool haveEntry, TFindData& data) {
    // With haveEntry true, the entry FindFirstFileExW already fetched is tested first; after that
    // each turn fetches a new one and skips entries the mask rejects. FindNextFileW's own error,
    // normally ERROR_NO_MORE_FILES at the end, is passed on.
    for (;;) {
        if (!haveEntry && !::FindNextFileW(state.Search, &entry)) {
            SetWideLastError(::GetLastError());
            return false;
        }
        haveEntry = false;
        if (state.Mask.matches(FromWindowsText(entry.cFileName))) {
            data = findDataOf(entry);
            return true;
        }
    }
}

} // namespace

bool WideFindFirst(const std::u16string& pattern, TFindRecord& record) {
    // The old search is closed and the record emptied first, so a failed call leaves no stale
    // entry or handle behind.
    record.FindHandle.reset();
    clearRecord(record);
    const std::size_t split = LastDelimiter(PathDelimiters, pattern);
    const std::u16string mask = pattern.substr(split);
    // A pattern that ends in a delimiter has no mask and finds nothing. An embedded NUL would cut
    // the name the system sees, so it is refused.
    if (mask.empty() || pattern.find(u'\0') != std::u16string::npos) {
        SetWideLastError(mask.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return false;
    }
    TFindHandle state(new TFindState(mask));
    WIN32_FIND_DATAW entry{};
    TFindData data;
    if (!TFileMask::hasWildcards(mask)) {
        // A plain name: exactly that entry.
        const std::wstring path = ExtendedLengthPath(pattern);
        // This search fetches only this one entry. It is closed right away and Search stays
        // INVALID_HANDLE_VALUE, so the next WideFindNext answers ERROR_NO_MORE_FILES.
        const HANDLE search = path.empty() ? INVALID_HANDLE_VALUE : startSearch(path, entry);
        if (search == INVALID_HANDLE_VALUE) {
            // Any failure other than a missing folder is reported as a missing file.
            SetWideLastError(::GetLastError() == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
            return false;
        }
        ::FindClose(search);
        data = findDataOf(entry);
    } else {
        const std::u16string folder = pattern.substr(0, split);
        const std::wstring path = ExtendedLengthPath(IncludeTrailingBackslash(folder.empty() ? u"." : folder) + u"*");
        state->Search = path.empty() ? INVALID_HANDLE_VALUE : startSearch(path, entry);
        if (state->Search == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            // An empty listing counts as no match; other errors, such as access denied, pass
            // through unchanged.
            SetWideLastError(error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND
                                                                                           : error);
            return false;
        }
        // Entries exist but none matches the mask: this is reported as file not found, not as the
        // end of a listing.
        if (!nextMatch(*state, entry, true, data)) {
            SetWideLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
    }
    fillRecord(record, std::move(data));
    // The state goes to the record only on success; on any earlier return it is deleted along with
    // the local handle.
    record.FindHandle = std::move(state);
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

bool WideFindNext(TFindRecord& record) {
    if (!record.FindHandle) {
        SetWideLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (record.FindHandle->Search == INVALID_HANDLE_VALUE) {
        SetWideLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    WIN32_FIND_DATAW entry{};
    TFindData data;
    if (!nextMatch(*record.FindHandle, entry, false, data))
        return false;
    fillRecord(record, std::move(data));
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

void WideFindClose(TFindRecord& record) {
    record.FindHandle.reset();
}

} // namespace kelvamor
