#include "compaction/cfb/FileOrderCopy.h"

#include "compaction/cfb/CfbError.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace kelvamor::cfb {

namespace {

// One run of one stream: where it lies in the source, in the new file and in the stream.
struct CopyRun {
    std::uint64_t sourceOffset;
    std::uint64_t outputOffset; // for the mini stream: the offset in it
    std::uint64_t streamOffset;
    std::uint32_t length;
    std::uint32_t stream; // index into the placements, or MiniStream
};

constexpr std::uint32_t MiniStream = UINT32_MAX;

// Adds the runs of one stream's extents, cut so that none is longer than a window; returns the
// stream's length.
std::uint64_t addRuns(std::vector<CopyRun>& runs, const std::vector<CompoundFileReader::Extent>& extents,
                      std::uint64_t outputOffset, std::uint32_t stream) {
    std::uint64_t streamOffset = 0;
    for (const CompoundFileReader::Extent& extent : extents) {
        for (std::uint64_t done = 0; done < extent.length;) {
            const std::uint64_t length = std::min<std::uint64_t>(extent.length - done, FileOrderCopy::WindowSize);
            runs.push_back({extent.offset + done, outputOffset + streamOffset, streamOffset,
                            static_cast<std::uint32_t>(length), stream});
            done += length;
            streamOffset += length;
        }
    }
    return streamOffset;
}

// A write of bytes of the window that is still growing.
struct PendingWrite {
    std::uint64_t outputOffset = 0;
    std::size_t windowOffset = 0;
    std::size_t length = 0;
};

} // namespace

std::unique_ptr<FileOrderCopy> FileOrderCopy::plan(const CompoundFileReader& reader, const TreeNode& root,
                                                   TreeDigest::Recorder* recorder) {
    std::unique_ptr<FileOrderCopy> copy(new FileOrderCopy(reader, recorder));
    copy->miniStream_ = reader.miniStreamExtents();
    std::uint64_t bytes = 0;
    std::size_t runs = copy->miniStream_.size();
    std::vector<const TreeNode*> pending{&root};
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        for (const TreeNode& child : node->children)
            pending.push_back(&child);
        if (node == &root || node->type != ObjectType::Stream || node->size < MiniStreamCutoff)
            continue;
        std::vector<CompoundFileReader::Extent> extents = reader.extentsOf(*node, MaxRuns - runs);
        bytes += node->size;
        runs += extents.size();
        if (runs > MaxRuns)
            return nullptr;
        copy->extents_.emplace(node, std::move(extents));
    }
    if (bytes < MinimumBytes || runs == 0 || bytes / runs >= LongRun)
        return nullptr;
    return copy;
}

void FileOrderCopy::copy(ByteDevice& output, std::span<const Placement> placements) {
    // Every run, cut so that none is longer than a window, in file order.
    std::vector<CopyRun> runs;
    std::vector<ContentHash*> hashes;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& placed = placements[i];
        const auto found = extents_.find(placed.stream);
        if (found == extents_.end())
            throw CfbError(result::InvalidFunction, "A stream to be copied in file order was not planned");
        hashes.push_back(recorder_ ? &recorder_->restart(*placed.stream) : nullptr);
        const std::uint64_t length = addRuns(runs, found->second, placed.offset, static_cast<std::uint32_t>(i));
        if (length != placed.stream->size)
            throw CfbError(result::ReadFault, "A stream's runs hold " + std::to_string(length) + " of its " +
                                                  std::to_string(placed.stream->size) + " bytes");
        found->second = {}; // the runs say it all now
    }
    std::vector<std::uint8_t> miniStream(static_cast<std::size_t>(addRuns(runs, miniStream_, 0, MiniStream)));
    miniStream_ = {};
    std::sort(runs.begin(), runs.end(),
              [](const CopyRun& a, const CopyRun& b) { return a.sourceOffset < b.sourceOffset; });

    // One buffer for every window, taken once and never cleared: each window is read over before
    // any of its bytes is used, and a buffer grown, zeroed or given back per window costs as much
    // as the reads.
    const std::unique_ptr<std::uint8_t[]> buffer = std::make_unique_for_overwrite<std::uint8_t[]>(WindowSize);
    for (std::size_t first = 0; first < runs.size();) {
        // The window: from the first run not yet copied over every run that ends inside it.
        const std::uint64_t start = runs[first].sourceOffset;
        std::uint64_t end = start + runs[first].length;
        std::size_t last = first + 1;
        for (; last < runs.size(); ++last) {
            const CopyRun& run = runs[last];
            if (run.sourceOffset + run.length > start + WindowSize || run.sourceOffset > end + MaxGap)
                break;
            end = std::max(end, run.sourceOffset + run.length);
        }
        const std::span<std::uint8_t> window(buffer.get(), static_cast<std::size_t>(end - start));
        for (std::size_t got = 0; got < window.size();) {
            const std::size_t n = reader_.device().readAt(start + got, window.subspan(got));
            if (n == 0)
                throw CfbError(result::ReadFault, "Read fault (" + std::to_string(window.size() - got) +
                                                      " bytes missing at file offset " + std::to_string(start + got) +
                                                      ")");
            got += n;
        }

        PendingWrite write;
        auto flush = [&] {
            if (write.length > 0)
                output.writeAt(write.outputOffset, window.subspan(write.windowOffset, write.length));
            write = {};
        };
        for (std::size_t i = first; i < last; ++i) {
            const CopyRun& run = runs[i];
            const std::size_t at = static_cast<std::size_t>(run.sourceOffset - start);
            const std::span<const std::uint8_t> bytes = window.subspan(at, run.length);
            if (run.stream == MiniStream) {
                std::copy(bytes.begin(), bytes.end(),
                          miniStream.begin() + static_cast<std::ptrdiff_t>(run.outputOffset));
                continue;
            }
            if (ContentHash* hash = hashes[run.stream])
                hash->addAt(run.streamOffset, bytes);
            if (write.length > 0 && write.outputOffset + write.length == run.outputOffset &&
                write.windowOffset + write.length == at) {
                write.length += run.length;
                continue;
            }
            flush();
            write = {run.outputOffset, at, run.length};
        }
        flush();
        first = last;
    }
    reader_.holdMiniStream(std::move(miniStream));
}

} // namespace kelvamor::cfb
