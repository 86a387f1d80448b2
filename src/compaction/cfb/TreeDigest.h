#pragma once

#include "compaction/cfb/Constants.h"
#include "compaction/cfb/ContentHash.h"
#include "compaction/cfb/StorageTree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvamor::cfb {

// What a whole-storage copy must carry over, element by element: path, type, class identifier,
// state bits, times, size and a hash of every stream's bytes. Two files with equal digests hold
// the same content whatever their layout, so comparing the digest taken while a document was read
// with the digest of the file written from it proves the new file before it replaces anything.
class TreeDigest {
public:
    struct Entry {
        std::vector<std::u16string> path; // names below the root; empty for the root itself
        ObjectType type = ObjectType::Stream;
        Clsid clsid{};
        std::uint32_t stateBits = 0;
        std::uint64_t creationTime = 0;
        std::uint64_t modifiedTime = 0;
        std::uint64_t size = 0;
        std::uint64_t contentHash = 0; // streams only
        bool contentWhole = true;      // false when the stream's bytes were not all seen

        auto operator<=>(const Entry&) const = default;
    };

    // A stream source that hashes every stream's bytes as they pass through it to a writer, so the
    // digest of a copy's source costs no second read.
    class Recorder : public StreamSource {
    public:
        explicit Recorder(StreamSource& inner, ContentHashKind kind = ContentHashKind::InOrder)
            : inner_(inner), kind_(kind) {}
        std::unique_ptr<StreamReader> openStream(const TreeNode& stream) override;
        // A fresh hash for stream's bytes that reach the writer by another way than this source
        // (see FileOrderCopy); it stays in place while other streams are recorded.
        ContentHash& restart(const TreeNode& stream);

    private:
        friend class TreeDigest;
        StreamSource& inner_;
        ContentHashKind kind_;
        std::unordered_map<const TreeNode*, ContentHash> hashes_;
    };

    TreeDigest() = default;
    // The digest of a tree whose streams passed through recorder while it was copied. A stream
    // the copy did not read whole is marked so and never matches.
    static TreeDigest fromCopy(const TreeNode& root, const Recorder& recorder);
    // The digest of a tree, reading every stream from source. With twoReaders, the large streams
    // are read by this thread and one more at once (a large file is verified in about half the
    // time where a second core is free); source and its streams must then allow reads from two
    // threads at the same time.
    // kind: the kind of the digest this one is to be compared with.
    static TreeDigest read(const TreeNode& root, StreamSource& source, bool twoReaders = false,
                           ContentHashKind kind = ContentHashKind::InOrder);

    // How the streams' bytes were hashed.
    ContentHashKind kind() const { return kind_; }

    // The root's class identifier as it is to be, when it was changed after the tree was read.
    void setRootClassId(const Clsid& clsid);

    // Empty when copy holds the same content as this; otherwise the first difference found, in
    // words ("stream /ObjectPool/Data: bytes differ").
    std::string differenceFrom(const TreeDigest& copy) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    template <typename HashOf> static TreeDigest collect(const TreeNode& root, ContentHashKind kind, HashOf&& hashOf);

    ContentHashKind kind_ = ContentHashKind::InOrder;
    std::vector<Entry> entries_; // sorted, so that the order of siblings in a file does not matter
};

} // namespace kelvamor::cfb
