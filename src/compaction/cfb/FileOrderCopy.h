#pragma once

#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/TreeDigest.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kelvamor::cfb {

// Copies the streams of a fragmented compound file that are kept in whole sectors by visiting the
// file front to back rather than stream by stream. A stream of a document edited many times lies
// in runs of a few sectors scattered over the file; read stream after stream, each run is a read
// of its own. Here a window of up to WindowSize bytes is read once, every run of every stream
// inside it is written to its place in the new file, and the window moves on: a few large reads
// in file order, however the runs lie. Runs that are consecutive in both files make one write.
//
// The mini stream (where the small streams live, itself scattered like any stream) is gathered in
// the same pass and handed to the reader, which serves the small streams from it afterwards.
//
// The runs reach the hashes out of each stream's order, so the digest is of the AnyOrder kind (see
// ContentHash). A copy that is not to be checked afterwards records no hashes. Memory: the window, the mini stream (see
// CompoundFileReader::miniStreamExtents()), and one entry per run (at most MaxRuns, or the copy is not planned at all).
class FileOrderCopy : public PlacedStreamCopy {
public:
    // A window small enough to stay in the processor's cache while its runs are hashed and
    // written after the read: on the machines measured, windows of 8 MiB made the copy of the
    // benchmark's fragmented document slower by about half (bench/replacement-timeline.sh, from
    // the new file to the write-back).
    static constexpr std::size_t WindowSize = std::size_t{1} << 20;
    // A window is not stretched over a gap this long between two runs: the next one starts behind it.
    static constexpr std::uint64_t MaxGap = std::uint64_t{1} << 20;
    // Runs this long on average are read well enough stream by stream (and, between two files,
    // copied by the system without passing through the program).
    static constexpr std::uint64_t LongRun = std::uint64_t{256} << 10;
    static constexpr std::size_t MaxRuns = std::size_t{1} << 18;
    // Fewer bytes than this in whole sectors are copied stream by stream.
    static constexpr std::uint64_t MinimumBytes = std::uint64_t{8} << 20;

    // The copy of the streams in whole sectors below root, a tree of reader; null where it would
    // not pay: less than MinimumBytes of them, runs long on average, or more than MaxRuns runs.
    // recorder (may be null) receives each stream's hash (of the AnyOrder kind). The copy is to run
    // before the writer reads any small stream.
    static std::unique_ptr<FileOrderCopy> plan(const CompoundFileReader& reader, const TreeNode& root,
                                               TreeDigest::Recorder* recorder);

    void copy(ByteDevice& output, std::span<const Placement> placements) override;

private:
    FileOrderCopy(const CompoundFileReader& reader, TreeDigest::Recorder* recorder)
        : reader_(reader), recorder_(recorder) {}

    const CompoundFileReader& reader_;
    TreeDigest::Recorder* recorder_; // null: no hashes
    std::unordered_map<const TreeNode*, std::vector<CompoundFileReader::Extent>> extents_;
    std::vector<CompoundFileReader::Extent> miniStream_;
};

} // namespace kelvamor::cfb
