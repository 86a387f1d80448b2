#pragma once

#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/StorageTree.h"
#include "compaction/cfb/TreeDigest.h"

namespace kelvamor::cfb {

// A copy of a tree that also yields the digest of its source (see TreeDigest), for the read-back
// check of the copy.
//
// Where the output copies the large streams' bytes without their passing through the program (a
// copy the system makes between two files), nothing passes by to be hashed. A second thread then
// reads and hashes the source while the copy runs, which costs a core instead of time. Elsewhere
// the bytes are hashed as they pass through to the writer, with no second read.
//
// A fragmented file is read front to back in large windows instead (see FileOrderCopy), its bytes
// hashed on their way: a second reader would read it run by run once more.
class HashingCopy {
public:
    // Source bytes in large streams from which a second reader is worth its thread.
    static constexpr std::uint64_t SecondReaderSize = std::uint64_t{16} << 20;

    // secondReader: use a second thread if the tree holds enough bytes in large streams; source
    // must then allow reads from two threads at once.
    HashingCopy(CompoundFileWriter& writer, bool secondReader) : writer_(writer), secondReader_(secondReader) {}

    // Writes root and everything below it from source; returns the source's digest. A failure of
    // either the copy or the reading for the digest ends both and is thrown.
    TreeDigest copy(const TreeNode& root, StreamSource& source);
    // The same for the whole tree of reader, in file order where the file is fragmented.
    TreeDigest copy(CompoundFileReader& reader);

private:
    CompoundFileWriter& writer_;
    bool secondReader_;
};

} // namespace kelvamor::cfb
