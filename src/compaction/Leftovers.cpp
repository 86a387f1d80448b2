/*
 * Clears an interrupted run's leftovers through SweepLeftovers, which asks IsWholeDocument about
 * each document. Each leftover the sweep answers becomes a removed-or-kept result with its reason.
 * Both functions catch exceptions: IsWholeDocument answers false, RemoveLeftovers answers what it
 * gathered.
 */
#include "compaction/Leftovers.h"

#include "compaction/Storage.h"
#include "compaction/cfb/Constants.h"
#include "support/HeldFile.h"
#include "support/LeftoverFiles.h"
#include "support/NativePath.h"

#include <array>
#include <exception>

namespace kelvamor {

bool IsWholeDocument(const std::u16string& fileName) {
    try {
        HeldFile document = HeldFile::open(ToFilesystemPath(fileName));
        if (document.lock() == HeldFile::Lock::None)
            return false;
        std::array<std::uint8_t, cfb::Signature.size()> head{};
        // Whole needs both a full read of the signature's length and an exact match, so a file
        // shorter than the signature is not whole.
        bool whole = document.readAt(0, head) == head.size() && head == cfb::Signature;
        if (whole) {
            // Every storage and stream reached, every chain followed: what a copy would read.
            TRootStorage storage(document, ReadWriteAccess, ShareExclusive, false, false);
            // Any throw from opening or measuring reaches the catch below and answers false.
            storage.MeasureCopy();
        }
        document.restoreAccessTime();
        return whole;
    } catch (const std::exception&) {
        return false; // unreadable or damaged: not proven whole
    }
}

std::vector<FileResult> RemoveLeftovers(const std::u16string& folder, const std::u16string& documentName) {
    std::vector<FileResult> results;
    try {
        const std::vector<LeftoverFile> leftovers = SweepLeftovers(
            ToFilesystemPath(folder),
            [](const std::filesystem::path& document) { return IsWholeDocument(FromFilesystemPath(document)); },
            ToNativePath(documentName));
        for (const LeftoverFile& leftover : leftovers) {
            FileResult result;
            result.Name = FromFilesystemPath(leftover.path);
            result.Outcome = leftover.removed ? FileOutcome::LeftoverRemoved : FileOutcome::LeftoverKept;
            result.Reason = leftover.reason;
            results.push_back(std::move(result));
        }
    } catch (const std::exception&) {
        // Only a lack of memory gets here: the leftovers stay for the next run.
    }
    return results;
}

} // namespace kelvamor
