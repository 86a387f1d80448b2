#include "compaction/ReplacementBatch.h"

#include "compaction/DocumentReplacement.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/StopRequest.h"
#include "compaction/Storage.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/FileSystemFlush.h"
#include "support/HeldFile.h"
#include "support/OpenFileHolders.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvamor {

namespace {

// A flush to disk of new files that failed with code.
ECDStorageError flushFailure(cfb::HResult code, const std::string& detail) {
    return ECDStorageError("root storage release failed: " + SysErrorText(code), code, detail);
}

// Flushes the whole file system of a group of replacements whose documents are on it; false when
// it cannot be flushed that way (nothing done then). The flush also writes what other programs
// left pending on that file system; measured with 800 MB of that waiting, one flush per batch
// still cost less than one flush per new file (which then competes with that writeback).
bool flushFileSystemOf(const std::vector<DocumentReplacement*>& group) {
    DocumentReplacement& first = **std::min_element(
        group.begin(), group.end(), [](const auto* a, const auto* b) { return a->heldOrder() < b->heldOrder(); });
    FileSystemFlush flush(first.document());
    if (!flush.reliable())
        return false;
    std::optional<ECDStorageError> failure;
    try {
        if (flushHookInstalled()) {
            std::vector<std::u16string> names;
            for (const DocumentReplacement* replacement : group)
                names.push_back(replacement->result().Name);
            notifyBeforeFlush(names);
        }
        if (!flush.flush())
            return false;
    } catch (const EFileError& error) {
        const cfb::CfbError engineError = EngineError(error, FileOperation::Write);
        failure = flushFailure(engineError.code(), engineError.what());
    } catch (const cfb::CfbError& error) {
        failure = flushFailure(error.code(), error.what());
    }
    for (DocumentReplacement* replacement : group) {
        if (failure)
            replacement->drop(*failure); // which of the new files it lost is unknown: none goes in
        else
            replacement->markDurable();
    }
    return true;
}

// The replacements that have a key, grouped by it: groups in the order their first members come,
// members in their own order.
template <typename KeyOf>
std::vector<std::vector<DocumentReplacement*>> groupedBy(const std::vector<DocumentReplacement*>& replacements,
                                                         KeyOf keyOf) {
    using Key = typename decltype(keyOf(nullptr))::value_type;
    std::vector<std::pair<Key, std::vector<DocumentReplacement*>>> groups;
    for (DocumentReplacement* replacement : replacements) {
        const auto key = keyOf(replacement);
        if (!key)
            continue;
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& known) { return known.first == *key; });
        if (group == groups.end())
            groups.push_back({*key, {replacement}});
        else
            group->second.push_back(replacement);
    }
    std::vector<std::vector<DocumentReplacement*>> members;
    for (auto& group : groups)
        members.push_back(std::move(group.second));
    return members;
}

} // namespace

void MakeDurable(const std::vector<DocumentReplacement*>& replacements) {
    const auto byFileSystem = groupedBy(replacements, [](DocumentReplacement* replacement) {
        return replacement->dropped() ? std::optional<std::uint64_t>()
                                      : std::optional<std::uint64_t>(replacement->document().key().volume());
    });
    for (const std::vector<DocumentReplacement*>& group : byFileSystem)
        if (group.size() == 1 || !flushFileSystemOf(group))
            for (DocumentReplacement* replacement : group)
                replacement->makeDurable();
}

void LeaveDocumentsOpenElsewhere(const std::vector<DocumentReplacement*>& replacements) {
    std::vector<FileKey> documents;
    for (DocumentReplacement* replacement : replacements)
        if (!replacement->dropped())
            documents.push_back(replacement->document().key());
    const OpenFileHolders holders = OpenFileHolders::find(documents);
    for (DocumentReplacement* replacement : replacements) {
        if (replacement->dropped())
            continue;
        if (const OpenFileHolders::Holder* holder = holders.holderOf(replacement->document().key()))
            replacement->leaveInUse(
                "open in another program (" +
                (holder->program.empty() ? std::string("process ") : holder->program + ", process ") +
                std::to_string(holder->process) + ")");
    }
}

void PlaceReplacements(const std::vector<DocumentReplacement*>& replacements, const StopRequest& stop) {
    if (stop.givenUp()) {
        for (DocumentReplacement* replacement : replacements)
            replacement->giveUp();
        return;
    }
    MakeDurable(replacements);
    LeaveDocumentsOpenElsewhere(replacements);
    // Folder by folder: its documents swapped, then each settled (the folder flushed once for all of
    // them, which makes their swaps durable, then each old content checked and removed). A kill
    // leaves at most one folder's share of the batch behind, which the next run removes; a flush
    // per document would cost small documents a third of their speed.
    const auto byFolder = groupedBy(replacements, [](DocumentReplacement* replacement) {
        // Only those ready to be swapped: the others are dropped or left as they were.
        return replacement->state() == DocumentReplacement::State::Durable
                   ? std::optional<std::filesystem::path>(replacement->document().path().parent_path())
                   : std::optional<std::filesystem::path>();
    });
    for (const std::vector<DocumentReplacement*>& group : byFolder) {
        std::vector<DocumentReplacement*> swapped;
        for (DocumentReplacement* replacement : group)
            if (replacement->swap())
                swapped.push_back(replacement);
        for (DocumentReplacement* replacement : swapped)
            replacement->settle();
    }
}

} // namespace kelvamor
