/*
 * Sweeps a folder for files named as the program's temporaries. Each one is removed only when it
 * is a lone regular file and its document, found by a matching mark, sits beside it and passes the
 * caller's wholeness check. listEntries reads the folder once, splits temporaries from other names
 * and indexes those others by mark. SweepLeftovers then opens each temporary, shared with nobody,
 * and either marks it removed on close or records why it was left. A folder that cannot be listed,
 * or fully listed, gives an empty result.
 */
#include "support/LeftoverFiles.h"

#include "support/FileError.h"
#include "support/TemporaryNames.h"
#include "support/windows/FileState.h"
#include "support/windows/OwnedHandle.h"
#include "support/windows/SystemErrors.h"
#include "support/windows/SystemPaths.h"
#include "support/windows/TemporaryFiles.h"

#include <map>
#include <optional>

namespace kelvamor {

namespace {

// documentByMark is filled only when the folder has temporaries, and it holds one name for each
// mark.
struct FolderEntries {
    std::vector<std::filesystem::path> temporaries;
    std::map<std::string, std::filesystem::path> documentByMark; // mark -> a name in the folder carrying it
};

// Closes a search handle once, and never an invalid one; copies are deleted so no two objects
// close the same handle.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::FindClose(handle_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The folder's temporaries and, when there are any, the marks of its other names (as UTF-8, the
// form the temporary names' marks are made from).
std::optional<FolderEntries> listEntries(const std::filesystem::path& folder) {
    WIN32_FIND_DATAW entry{};
    const FindHandle search(::FindFirstFileExW(SystemPath(folder / L"*").c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    // The caller treats an unlistable folder as holding nothing to sweep.
    if (search.get() == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FolderEntries entries;
    std::vector<std::filesystem::path> others;
    do {
        const std::filesystem::path name(entry.cFileName);
        if (name == L"." || name == L"..")
            continue;
        if (IsTemporaryName(Utf8Of(name)))
            entries.temporaries.push_back(name);
        else
            others.push_back(name);
    } while (::FindNextFileW(search.get(), &entry));
    // The loop stops on any failure of FindNextFileW, and only ERROR_NO_MORE_FILES means the
    // listing is complete. A partial listing is dropped so that no temporary is judged against a
    // document list that may lack its owner.
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        return std::nullopt;
    // Marks are only needed to match temporaries, so a folder without any temporary skips
    // computing them.
    if (!entries.temporaries.empty())
        for (const std::filesystem::path& name : others)
            entries.documentByMark.emplace(MarkOfName(Utf8Of(name)), name);
    return entries;
}

} // namespace

std::vector<LeftoverFile> SweepLeftovers(const std::filesystem::path& folder, const DocumentWholeCheck& documentWhole,
                                         const std::string& documentName) {
    std::vector<LeftoverFile> found;
    const std::optional<FolderEntries> entries = listEntries(folder);
    if (!entries)
        return found;
    for (const std::filesystem::path& name : entries->temporaries) {
        const std::string mark = MarkInTemporaryName(Utf8Of(name));
        // A temporary whose name gives no mark is never looked up, and so counts as having no
        // document.
        const auto owner = mark.empty() ? entries->documentByMark.end() : entries->documentByMark.find(mark);
        const bool hasDocument = owner != entries->documentByMark.end();
        // With a documentName, only temporaries whose document is present under exactly that UTF-8
        // name go on. For example, with "a.txt", a temporary marked for "b.txt" is skipped, and so
        // is one whose document is missing.
        if (!documentName.empty() && (!hasDocument || Utf8Of(owner->second) != documentName))
            continue;
        LeftoverFile leftover;
        leftover.path = folder / name;
        if (hasDocument)
            leftover.document = folder / owner->second;
        // Shared with nobody, for removal: a run still at work holds its files (its new file is also
        // marked to be removed, which refuses every open), and while this handle is open nobody
        // else opens, renames or replaces the file. The right to remove it is the one its security
        // descriptor gives this user. A link is looked at, not followed.
        OwnedHandle file(::CreateFileW(SystemPath(leftover.path).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        // Vanished files and files held or being removed by another handle are passed over
        // silently. Any other failure is reported and the file is left in place.
        if (!file.isOpen()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_SHARING_VIOLATION || error == ERROR_DELETE_PENDING ||
                error == ERROR_ACCESS_DENIED)
                continue; // removed meanwhile, or a run still at work: no leftover
            leftover.reason = "named as a temporary file of the program, but it cannot be opened (system error " +
                              std::to_string(error) + "); left as it is";
            found.push_back(leftover);
            continue;
        }
        std::optional<FileState> state;
        try {
            state = FileState::of(file.get(), Utf8Of(leftover.path));
        } catch (const EFileError& error) {
            leftover.reason = "named as a temporary file of the program, but it cannot be looked at (" + error.Message +
                              "); left as it is";
            found.push_back(leftover);
            continue;
        }
        // A directory, a reparse point, a file with several links or a non-disk handle is never
        // removed, whatever its name.
        if (state->isDirectory() || (state->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || state->links != 1 ||
            ::GetFileType(file.get()) != FILE_TYPE_DISK) {
            leftover.reason = "named as a temporary file of the program, but not a file of its own (several links, "
                              "a link or not a regular file); left as it is";
            found.push_back(leftover);
            continue;
        }
        if (mark.empty()) {
            leftover.reason = "a temporary file of the program that does not tell which document it belonged to; "
                              "left as it is";
            found.push_back(leftover);
            continue;
        }
        if (!hasDocument) {
            leftover.reason = "a temporary file of the program whose document is not in the folder; it may be the "
                              "document's only copy: left as it is";
            found.push_back(leftover);
            continue;
        }
        // documentWhole is asked only when the document is present, and a document that fails it
        // keeps its temporary as a possible good copy.
        if (!documentWhole(leftover.document)) {
            leftover.reason = "a temporary file of the program beside " + Utf8Of(leftover.document) +
                              ", which is not whole; it may be the document's only good copy: left as it is";
            found.push_back(leftover);
            continue;
        }
        // Removal is done by marking this exclusive handle removed on close. No other handle can
        // be open, so the file goes when this one closes.
        if (!SetRemovedOnClose(file.get(), true)) {
            leftover.reason = "a temporary file of the program, not needed, but it cannot be removed (system error " +
                              std::to_string(::GetLastError()) + "); left as it is";
            found.push_back(leftover);
            continue;
        }
        file.reset(); // removed with its last handle
        leftover.removed = true;
        leftover.reason = "left behind by a run that was interrupted; " + Utf8Of(leftover.document) +
                          " beside it is whole, so it was removed";
        found.push_back(leftover);
    }
    return found;
}

} // namespace kelvamor
