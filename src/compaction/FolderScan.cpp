#include "compaction/FolderScan.h"

#include "compaction/DocumentCompactor.h"
#include "support/FindRecord.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

namespace {

enum class EntryKind { Files, Folders };

// The names of one folder's entries of a kind, in the order the system lists them. The list is
// taken whole before any of them is handled: compacting a document renames a new file into the
// folder, and a listing still open might then return that name a second time.
std::vector<std::u16string> ListFolder(const std::u16string& path, const std::u16string& mask, EntryKind kind) {
    std::vector<std::u16string> names;
    TFindRecord record;
    if (WideFindFirst(path + mask, record)) {
        do {
            if (kind == EntryKind::Files) {
                // A folder whose name matches the mask is never handled as a file.
                if (!record.IsDirectory)
                    names.push_back(record.Name);
            } else if (record.IsDirectory && record.Name != u"." && record.Name != u"..") {
                // A link to a folder is not entered: a link loop would never end, and a link
                // to a folder outside the tree would take the run there.
                if ((record.FindData.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                    names.push_back(record.Name);
            }
        } while (WideFindNext(record));
    }
    WideFindClose(record);
    return names;
}

} // namespace

void FolderScan::RunScan(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders) {
    Run({folder}, mask, includeSubfolders);
}

void FolderScan::Run(const std::vector<std::u16string>& roots, const std::u16string& mask, bool includeSubfolders) {
    State.StopRequested = false;
    State.IncludeSubfolders = includeSubfolders;
    State.FilesCounted = 0;
    State.FilesExamined = 0;
    State.CompoundFound = 0;
    State.BytesSaved = 0;
    State.Counting = true;
    Pass(roots, mask);
    if (!State.StopRequested) {
        State.Counting = false;
        Pass(roots, mask);
    }
}

void FolderScan::Pass(const std::vector<std::u16string>& roots, const std::u16string& mask) {
    for (const std::u16string& root : roots) {
        // A missing or unreadable folder simply contributes nothing.
        if (root.empty() || WideDirectoryExists(root)) {
            WalkFolder(IncludeTrailingBackslash(root), mask);
        } else if (WideFileExists(root)) {
            if (!VisitFile(root))
                return;
        }
        if (State.StopRequested)
            return;
    }
}

void FolderScan::WalkFolder(const std::u16string& path, const std::u16string& mask) {
    for (const std::u16string& name : ListFolder(path, mask, EntryKind::Files))
        if (!VisitFile(path + name))
            return;
    if (!State.IncludeSubfolders)
        return;
    for (const std::u16string& name : ListFolder(path, u"*.*", EntryKind::Folders)) {
        WalkFolder(path + name + PathDelimiter, mask);
        ShowResult();
        if (State.StopRequested)
            return;
    }
}

bool FolderScan::VisitFile(const std::u16string& fileName) {
    const FileResult result = ProcessFile(fileName, State);
    if (!State.Counting && Hooks.FileProcessed)
        Hooks.FileProcessed(result);
    ShowResult();
    return !State.StopRequested;
}

void FolderScan::ShowResult() {
    if (Hooks.ShowResult)
        Hooks.ShowResult();
}

} // namespace kelvamor
