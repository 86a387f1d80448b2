#pragma once

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/Header.h"
#include "compaction/cfb/StorageTree.h"
#include "compaction/cfb/Validation.h"

#include <memory>

namespace kelvamor::cfb {

// An existing compound file, read and validated as a whole when constructed: header, DIFAT, FAT,
// directory, mini FAT, every stream's chain and the storage tree. Later calls work on a checked
// structure, so a copy never meets a broken chain half-way. The device must outlive the reader.
class CompoundFileReader : public StreamSource {
public:
    // Throws CfbError (InvalidHeader, DocfileCorrupt, ReadFault...) when the file is damaged.
    explicit CompoundFileReader(ByteDevice& device, Validation validation = Validation::Permissive);
    ~CompoundFileReader() override;
    CompoundFileReader(const CompoundFileReader&) = delete;
    CompoundFileReader& operator=(const CompoundFileReader&) = delete;

    const Header& header() const;
    // The reachable tree only: the root (type Root), its storages and streams; orphaned entries
    // and unused slots are not in it. sourceEntry is the entry id; children come in tree order.
    const TreeNode& root() const;
    // A sequential reader over exactly stream.size bytes of a stream node from root().
    std::unique_ptr<StreamReader> openStream(const TreeNode& stream) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kelvamor::cfb
