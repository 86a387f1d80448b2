#pragma once

#include "compaction/DocumentBackup.h"
#include "compaction/FileResult.h"
#include "compaction/Storage.h"
#include "compaction/cfb/TreeDigest.h"
#include "support/HeldFile.h"

#include <cstdint>
#include <memory>

namespace kelvamor {

// A document whose new file is written and verified but has not taken the document's place yet.
// The document stays open and locked the whole time; the new file has no name. Dropping the object
// drops the new file (and the backup made for it) and leaves the document as it was.
struct PendingReplacement {
    std::unique_ptr<HeldFile> Document; // at a fixed address: the storages below refer to it
    std::unique_ptr<TRootStorage> Destination;
    std::unique_ptr<DocumentBackup> Backup;
    // The digest of the document, taken on its way into the new file, until the new file has been
    // read back and compared with it (see VerifyReplacement); null without verification.
    std::unique_ptr<cfb::TreeDigest> Original;
    // Checked, and its new file on its way to disk (see StartFlushingReplacement).
    bool Started = false;
    // When the document was opened, relative to the others: a larger number was opened later.
    std::uint64_t HeldOrder = 0;
    // What becomes of the document if the swap succeeds.
    FileResult Result;

    ~PendingReplacement() {
        // The new file refers to the document's descriptor: it goes first.
        Destination.reset();
        Backup.reset();
    }
};

} // namespace kelvamor
