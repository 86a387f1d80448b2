#pragma once

#include "compaction/cfb/ByteDevice.h"
#include "compaction/cfb/Constants.h"
#include "compaction/cfb/ResultCode.h"

#include <memory>

namespace kelvamor::cfb {

class CompoundFileReader;
class TreeDigest;

// One open compound file: the service the storage wrapper stands on, and no wider. A file is
// either opened (an existing document, read and validated) or created (empty until a whole-storage
// copy fills it). Failures throw CfbError.
class CompoundFile {
public:
    // S_OK when the device holds a compound file (signature), S_FALSE for other content.
    static HResult test(ByteDevice& device);

    // Reads and validates the file on the device; throws CfbError when it is damaged.
    static std::unique_ptr<CompoundFile> open(std::unique_ptr<ByteDevice> device);
    // A new, empty compound file on the device. Nothing is written until copyTo() or close().
    static std::unique_ptr<CompoundFile> create(std::unique_ptr<ByteDevice> device);

    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // The root storage's class identifier.
    Clsid classId() const;
    void setClassId(const Clsid& clsid);

    // Copies every element reachable from this file's root into destination, which must be a
    // created file not yet written: storages, streams and their bytes, class identifiers, state
    // bits and times. The destination is written at once, in minimal form. With sourceDigest, the
    // digest of what was copied is taken from the bytes as they pass (see TreeDigest), and the
    // destination is not parsed again here: the caller reads it back to verify it.
    void copyTo(CompoundFile& destination, TreeDigest* sourceDigest = nullptr);

    // True when copying this (opened) file would write exactly the bytes it already holds: it is
    // minimal, laid out as our writer lays it out. Reads the file once more and writes nothing.
    bool matchesOwnCopy();
    // The size a copy of this (opened) file would have; reads every stream, writes nothing.
    std::uint64_t measureCopy();

    // Writes what is pending (an empty file when nothing was copied in), without flushing.
    void complete();
    // complete() and the device's flush.
    void close();

    ByteDevice& device();

private:
    CompoundFile();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kelvamor::cfb
