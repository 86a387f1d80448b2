/*
 * Copies a document's bytes to a new backup file and owns that file until keep(). create makes the
 * missing folders, creates the file exclusively, copies the source in 1 MiB pieces while checking
 * stop, flushes and closes it, then gives it the document's times; any failure throws
 * cfb::CfbError. The destructor removes the file unless keep() was called.
 */
#include "compaction/DocumentBackup.h"

#include "compaction/StopRequest.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/CfbError.h"
#include "support/NativePath.h"
#include "support/PreciseFileTimes.h"
#include "support/WideFiles.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace kelvamor {

namespace {

// Both system codes for an existing file become FileAlreadyExists, so the caller can tell an
// earlier backup from a write failure; the name is added to the text in native form.
[[noreturn]] void fail(std::uint32_t systemError, FileOperation operation, const std::string& what,
                       const std::u16string& name) {
    const cfb::HResult code = systemError == ERROR_FILE_EXISTS || systemError == ERROR_ALREADY_EXISTS
                                  ? cfb::result::FileAlreadyExists
                                  : StorageResultFromSystemError(systemError, operation);
    throw cfb::CfbError(code, what + " " + ToNativePath(name));
}

void removeQuietly(const std::u16string& name) {
    std::error_code ignored;
    std::filesystem::remove(ToFilesystemPath(name), ignored);
}

} // namespace

std::unique_ptr<DocumentBackup> DocumentBackup::create(cfb::ByteDevice& source, const std::u16string& documentName,
                                                       const std::u16string& backupName, const StopRequest* stop) {
    const std::filesystem::path path = ToFilesystemPath(backupName);
    std::error_code folderError;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), folderError);
    if (folderError)
        throw cfb::CfbError(StorageResultFromErrno(folderError.value(), FileOperation::Write),
                            "Cannot make the backup folder " + path.parent_path().string());

    // CREATE_NEW: made here and now, or not at all; an existing backup is never touched.
    TFileHandle file = WideCreateFile(backupName, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (!file.valid())
        fail(file.error(), FileOperation::Open, "Cannot create the backup", backupName);
    // Owned from the moment the file exists, so a failure or a given-up run from here on removes
    // the partial backup through the destructor.
    std::unique_ptr<DocumentBackup> backup(new DocumentBackup(backupName));

    // 1 MiB pieces: a 2.5 MiB document is copied in three reads, with stop checked before each.
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    const std::uint64_t size = source.size();
    for (std::uint64_t offset = 0; offset < size;) {
        if (stop)
            stop->throwIfGivenUp();
        const std::size_t got = source.readAt(offset, buffer);
        // A read that returns nothing ends the copy, so the loop cannot spin at the same offset.
        if (got == 0)
            break;
        if (!file.write(buffer.data(), got))
            fail(file.error(), FileOperation::Write, "Cannot write the backup", backupName);
        offset += got;
    }
    // The backup must be on the disk before the document it keeps is replaced.
    if (!file.flush() || !file.close())
        fail(file.error(), FileOperation::Write, "Cannot write the backup", backupName);

    // The document's times to the file system's own precision (the creation time cannot be set).
    if (const std::optional<FileTimes> times = ReadPreciseFileTimes(documentName))
        SetPreciseFileTimes(backupName, *times);
    return backup;
}

DocumentBackup::~DocumentBackup() {
    if (!kept_)
        removeQuietly(name_);
}

} // namespace kelvamor
