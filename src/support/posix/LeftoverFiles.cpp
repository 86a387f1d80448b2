/*
 * Sweeps a folder for temporary files the program left behind, removing one only when no running
 * instance holds it and its document beside it is whole. It returns one entry with a reason for
 * each temporary it removed or had to leave. listEntries reads the folder once, sorting names into
 * temporaries and a map from each other name's mark to that name; SweepLeftovers pairs each
 * temporary with its document through the mark in the temporary's name. Every file is opened
 * relative to one folder descriptor, then checked, locked and matched again by device and inode
 * before unlinkat. The folder is synced once if anything was removed.
 */
#include "support/LeftoverFiles.h"

#include "support/FileError.h"
#include "support/posix/FileDescriptor.h"
#include "support/posix/FileIdentity.h"
#include "support/posix/TemporaryFile.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvamor {

namespace {

// The folder's names sorted by IsTemporaryName; when several names carry the same mark, emplace
// keeps the first one listed.
struct FolderEntries {
    std::vector<std::string> temporaries;
    std::map<std::string, std::string> documentByMark; // mark -> a name in the folder carrying it
};

// The folder's temporaries and, when there are any, the marks of its other names.
std::optional<FolderEntries> listEntries(const FileDescriptor& folder) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // handed over and the caller's folder stays open for the later openat and unlinkat.
    const int listed = ::dup(folder.get());
    if (listed < 0)
        return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(listed), ::closedir);
    // When fdopendir fails, the duplicate still belongs to this function and is closed here.
    if (!directory) {
        ::close(listed);
        return std::nullopt;
    }
    FolderEntries entries;
    std::vector<std::string> others;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (IsTemporaryName(name))
            entries.temporaries.push_back(name);
        else
            others.push_back(name);
    }
    // Marks are computed only when some temporary needs an owner; with none, the map stays empty.
    if (!entries.temporaries.empty())
        for (const std::string& name : others)
            entries.documentByMark.emplace(MarkOfName(name), name);
    return entries;
}

std::string systemText(int error) {
    return std::strerror(error);
}

} // namespace

std::vector<LeftoverFile> SweepLeftovers(const std::filesystem::path& folder, const DocumentWholeCheck& documentWhole,
                                         const std::string& documentName) {
    std::vector<LeftoverFile> found;
    // A folder that cannot be opened or listed gives the same empty result as a folder without
    // leftovers.
    FileDescriptor folderFile(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), "folder " + folder.string());
    if (!folderFile.isOpen())
        return found;
    const std::optional<FolderEntries> entries = listEntries(folderFile);
    if (!entries)
        return found;
    bool anyRemoved = false;
    for (const std::string& name : entries->temporaries) {
        const std::string mark = MarkInTemporaryName(name);
        // An empty mark never looks up the map, so it never matches a document, even one whose
        // mark is empty.
        const auto owner = mark.empty() ? entries->documentByMark.end() : entries->documentByMark.find(mark);
        const bool hasDocument = owner != entries->documentByMark.end();
        // With a documentName given, only temporaries whose owner is exactly that name go on; the
        // rest, ownerless ones included, are skipped without a report.
        if (!documentName.empty() && (!hasDocument || owner->second != documentName))
            continue;
        LeftoverFile leftover;
        leftover.path = folder / name;
        if (hasDocument)
            leftover.document = folder / owner->second;
        // O_NONBLOCK: a FIFO planted under such a name must not hang the run.
        const FileDescriptor file(
            ::openat(folderFile.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY),
            "file " + leftover.path.string());
        if (!file.isOpen()) {
            if (errno == ENOENT)
                continue; // its run removed it meanwhile
            leftover.reason = "named as a temporary file of the program, but it cannot be opened (" +
                              systemText(errno) + "); left as it is";
            found.push_back(leftover);
            continue;
        }
        struct stat info {};
        // Only a regular file with a single link that belongs to the effective user passes (any
        // owner when running as root); for example, st_nlink 2, or uid 1000 while running as 1001,
        // is reported and kept.
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
            (::geteuid() != 0 && info.st_uid != ::geteuid())) {
            leftover.reason = "named as a temporary file of the program, but not a file of its own (another owner, "
                              "several links or not a regular file); left as it is";
            found.push_back(leftover);
            continue;
        }
        // A run still at work holds its files locked: they are no leftovers.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // The lock was won here, so each case from here on is reported only for a temporary that
        // no running instance holds.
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
        // documentWhole is asked only for a temporary whose document was found; a false answer
        // keeps the temporary.
        if (!documentWhole(leftover.document)) {
            leftover.reason = "a temporary file of the program beside " + leftover.document.string() +
                              ", which is not whole; it may be the document's only good copy: left as it is";
            found.push_back(leftover);
            continue;
        }
        // Still the file that was looked at, and still of that name.
        const std::optional<FileIdentity> named = FileIdentity::ofEntry(folderFile, name);
        // A name that now leads to another file, or to none, is skipped without a report rather
        // than removed.
        if (!named || named->device != static_cast<std::uint64_t>(info.st_dev) ||
            named->inode != static_cast<std::uint64_t>(info.st_ino))
            continue;
        if (::unlinkat(folderFile.get(), name.c_str(), 0) != 0) {
            leftover.reason = "a temporary file of the program, not needed, but it cannot be removed (" +
                              systemText(errno) + "); left as it is";
            found.push_back(leftover);
            continue;
        }
        leftover.removed = true;
        leftover.reason = "left behind by a run that was interrupted; " + leftover.document.string() +
                          " beside it is whole, so it was removed";
        found.push_back(leftover);
        anyRemoved = true;
    }
    // One folder sync covers every removal made in this sweep.
    if (anyRemoved) {
        try {
            folderFile.sync();
        } catch (const EFileError&) {
            // Not durable yet: should the removal be lost, the next run removes the file again.
        }
    }
    return found;
}

} // namespace kelvamor
