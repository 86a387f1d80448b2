/*
 * Builds a sorted, element-by-element digest of a storage tree and compares two such digests.
 * collect walks the tree and records each element's metadata. It asks a caller-supplied function
 * for each stream's content hash: fromCopy takes it from what a Recorder saw pass through it,
 * while read reads each stream itself. read can optionally split streams of 4 MiB or more into
 * chunks that two threads hash, then combine the chunk hashes per stream. differenceFrom steps
 * through two sorted entry lists together and reports the first mismatch in words. fromCopy should
 * follow the copy: a stream never opened through the Recorder counts as whole only when it is
 * empty.
 */
#include "compaction/cfb/TreeDigest.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace kelvamor::cfb {

namespace {

// Passes each read through to the inner reader and feeds the bytes it returned into a hash held in
// the Recorder's map, so that map entry must outlive the reader.
class RecordingReader : public StreamReader {
public:
    RecordingReader(std::unique_ptr<StreamReader> inner, ContentHash& hash) : inner_(std::move(inner)), hash_(hash) {}
    std::size_t read(std::span<std::uint8_t> data) override {
        const std::size_t got = inner_->read(data);
        // The min keeps a reader that reports more bytes than the span holds from hashing past the
        // span.
        hash_.update(data.first(std::min(got, data.size())));
        return got;
    }
    std::optional<Origin> lastOrigin() const override { return inner_->lastOrigin(); }

private:
    std::unique_ptr<StreamReader> inner_;
    ContentHash& hash_;
};

// A stream's hash and whether exactly stream.size bytes went into it; whole false makes the entry
// unequal to any fully read one.
struct HashResult {
    std::uint64_t value;
    bool whole;
};

// Example: {u"ObjectPool", u"Data"} becomes "/ObjectPool/Data"; any UTF-16 unit outside printable
// ASCII is shown as '?'.
std::string describePath(const std::vector<std::u16string>& path) {
    if (path.empty())
        return "/ (root)";
    std::string text;
    for (const std::u16string& name : path) {
        text += '/';
        for (char16_t unit : name)
            text.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
    }
    return text;
}

const char* kindOf(ObjectType type) {
    switch (type) {
    case ObjectType::Stream:
        return "stream";
    case ObjectType::Storage:
        return "storage";
    case ObjectType::Root:
        return "root storage";
    default:
        return "element";
    }
}

// Checks fields in a fixed order and names only the first that differs. A type difference drops
// the kind word, which would describe only a. The caller passes only unequal entries with equal
// paths, so once every other field matches, a time must differ.
std::string describeDifference(const TreeDigest::Entry& a, const TreeDigest::Entry& b) {
    const std::string where = std::string(kindOf(a.type)) + " " + describePath(a.path) + ": ";
    if (a.type != b.type)
        return describePath(a.path) + ": type differs";
    if (a.size != b.size)
        return where + "size " + std::to_string(a.size) + " became " + std::to_string(b.size);
    if (a.contentWhole != b.contentWhole)
        return where + "bytes were not all read";
    if (a.contentHash != b.contentHash)
        return where + "bytes differ";
    if (a.clsid != b.clsid)
        return where + "class identifier differs";
    if (a.stateBits != b.stateBits)
        return where + "state bits differ";
    return where + "times differ";
}

} // namespace

// Wrapping the inner reader means every byte the writer reads updates the hash that restart hands
// out.
std::unique_ptr<StreamReader> TreeDigest::Recorder::openStream(const TreeNode& stream) {
    // A stream opened a second time is hashed afresh.
    return std::make_unique<RecordingReader>(inner_.openStream(stream), restart(stream));
}

// try_emplace creates the entry only on the first call for a stream; the assignment below empties
// an existing one, so every call returns a hash of no bytes.
ContentHash& TreeDigest::Recorder::restart(const TreeNode& stream) {
    // References into the map stay valid while it grows.
    ContentHash& hash = hashes_.try_emplace(&stream, kind_).first->second;
    // Without this reset, bytes from an earlier opening of the same stream would stay in the hash.
    hash = ContentHash(kind_);
    return hash;
}

// Depth-first walk that calls hashOf once for each stream below the root. The root is typed Root
// whatever its node type and gets no size or hash. The final sort compares entries member by
// member, path first, so the root (empty path) comes first.
template <typename HashOf> TreeDigest TreeDigest::collect(const TreeNode& root, ContentHashKind kind, HashOf&& hashOf) {
    TreeDigest digest;
    digest.kind_ = kind;
    // Depth first with an explicit stack: nesting depth costs no call stack.
    std::vector<std::pair<const TreeNode*, std::vector<std::u16string>>> pending;
    pending.emplace_back(&root, std::vector<std::u16string>{});
    while (!pending.empty()) {
        // Moved out before pop_back; the path is later moved into the entry, and each child copies
        // it first.
        auto [node, path] = std::move(pending.back());
        pending.pop_back();
        Entry entry;
        entry.type = node == &root ? ObjectType::Root : node->type;
        entry.clsid = node->clsid;
        entry.stateBits = node->stateBits;
        entry.creationTime = node->creationTime;
        entry.modifiedTime = node->modifiedTime;
        // Storages keep size 0, hash 0 and whole true, so they compare on metadata alone.
        if (node->type == ObjectType::Stream && node != &root) {
            entry.size = node->size;
            const HashResult content = hashOf(*node);
            entry.contentHash = content.value;
            entry.contentWhole = content.whole;
        }
        for (const TreeNode& child : node->children) {
            // Each child gets its own copy of the parent's path plus its name.
            std::vector<std::u16string> childPath = path;
            childPath.push_back(child.name);
            pending.emplace_back(&child, std::move(childPath));
        }
        entry.path = std::move(path);
        digest.entries_.push_back(std::move(entry));
    }
    std::sort(digest.entries_.begin(), digest.entries_.end());
    return digest;
}

// A stream is whole only when the recorded length equals its size. Example: size 100 with 60 bytes
// seen gives whole false. A stream never opened gets the hash of no bytes and is whole only at
// size 0.
TreeDigest TreeDigest::fromCopy(const TreeNode& root, const Recorder& recorder) {
    return collect(root, recorder.kind_, [&](const TreeNode& stream) {
        const auto found = recorder.hashes_.find(&stream);
        if (found == recorder.hashes_.end())
            return HashResult{ContentHash(recorder.kind_).value(), stream.size == 0};
        return HashResult{found->second.value(), found->second.length() == stream.size};
    });
}

namespace {

// Reads in steps of at most 1 MiB (1u << 20), the buffer shrinking to the stream when smaller. It
// never asks past stream.size. A zero read, or a reader claiming more than asked, stops early and
// leaves whole false. An empty stream is not opened at all.
HashResult hashStream(const TreeNode& stream, StreamSource& source, ContentHashKind kind,
                      std::vector<std::uint8_t>& buffer) {
    ContentHash hash(kind);
    if (stream.size > 0) {
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(stream.size, 1u << 20)));
        const std::unique_ptr<StreamReader> reader = source.openStream(stream);
        while (hash.length() < stream.size) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), stream.size - hash.length()));
            const std::size_t got = reader->read(std::span(buffer).first(want));
            if (got == 0 || got > want)
                break;
            hash.update(std::span(buffer).first(got));
        }
    }
    return HashResult{hash.value(), hash.length() == stream.size};
}

// Streams this large are worth a thread's start.
constexpr std::uint64_t SharedStreamSize = std::uint64_t{4} << 20;

// One chunk of a large stream (see StreamHash): the unit of work of the two readers.
struct ChunkTask {
    // A stream holding at least SharedStreamSize bytes.
    const TreeNode* stream;
    // Chunk number within the stream; its bytes start at index × StreamHash::ChunkSize.
    std::uint64_t index;
};

// One reader's way through the chunks it is given, in order: a chunk further on in the same stream
// is reached by moving past the chunks between (without reading them where the reader can), so a
// long stream is opened once per reader.
class ChunkHasher {
public:
    ChunkHasher(StreamSource& source, ContentHashKind kind) : source_(source), kind_(kind) {}

    // Reopens the stream only when it changes or the chunk lies behind the reader; otherwise it
    // moves forward. It first tries skip in steps of up to 1 GiB, and reads and discards when skip
    // returns 0. A failure while positioning returns value 0 with whole false.
    HashResult hash(const ChunkTask& task) {
        const std::uint64_t start = task.index * StreamHash::ChunkSize;
        // The last chunk may be short: for a size of 2.5 × ChunkSize, index 2 starts at 2 ×
        // ChunkSize with length 0.5 × ChunkSize.
        const std::uint64_t length = std::min(StreamHash::ChunkSize, task.stream->size - start);
        // A reader only moves forward, so a start behind position_ needs a fresh opening.
        if (task.stream != stream_ || position_ > start) {
            reader_ = source_.openStream(*task.stream);
            stream_ = task.stream;
            position_ = 0;
        }
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(task.stream->size, 1u << 20)));
        while (position_ < start) {
            std::size_t got =
                reader_->skip(static_cast<std::size_t>(std::min<std::uint64_t>(start - position_, 1u << 30)));
            if (got == 0) {
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), start - position_));
                got = reader_->read(std::span(buffer_).first(want));
                if (got == 0 || got > want)
                    return HashResult{0, false};
            }
            position_ += got;
        }
        // Each chunk's hash is built with its own start offset passed to ContentHash.
        ContentHash hash(kind_, start);
        while (hash.length() < length) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), length - hash.length()));
            const std::size_t got = reader_->read(std::span(buffer_).first(want));
            if (got == 0 || got > want)
                break;
            hash.update(std::span(buffer_).first(got));
        }
        // Advances by the bytes actually hashed, so position_ keeps matching the reader even after
        // a short read.
        position_ += hash.length();
        return HashResult{hash.value(), hash.length() == length};
    }

private:
    StreamSource& source_;
    ContentHashKind kind_;
    const TreeNode* stream_ = nullptr;
    std::unique_ptr<StreamReader> reader_;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// Hashes the large streams below root with two threads, chunk by chunk, so that even a single
// long stream is shared; empty when there is less than two chunks' work.
std::unordered_map<const TreeNode*, HashResult> hashLargeStreams(const TreeNode& root, StreamSource& source,
                                                                 ContentHashKind kind) {
    // Lists every chunk of every stream below the root of at least 4 MiB. A stream's chunks are
    // pushed one after another in index order, which the combining loop below relies on.
    std::vector<ChunkTask> tasks;
    std::vector<const TreeNode*> pending{&root};
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        if (node != &root && node->type == ObjectType::Stream && node->size >= SharedStreamSize)
            for (std::uint64_t i = 0; i * StreamHash::ChunkSize < node->size; ++i)
                tasks.push_back({node, i});
        for (const TreeNode& child : node->children)
            pending.push_back(&child);
    }
    std::unordered_map<const TreeNode*, HashResult> hashed;
    // A single chunk cannot be shared; the empty map makes read hash every stream itself.
    if (tasks.size() < 2)
        return hashed;
    std::vector<HashResult> results(tasks.size());
    // Each fetch_add hands a task index to one thread only, so each results slot has one writer
    // and needs no lock. Each thread takes rising indices, so its own chunks of a stream arrive in
    // order.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // One hasher per thread, so each thread opens its own readers.
        ChunkHasher hasher(source, kind);
        for (std::size_t i; (i = next.fetch_add(1)) < tasks.size();)
            results[i] = hasher.hash(tasks[i]);
    };
    std::exception_ptr helperFailure;
    std::optional<std::thread> helper;
    try {
        // The helper's exception is kept and rethrown after join; one escaping a thread function
        // would end the program.
        helper.emplace([&] {
            try {
                work();
            } catch (...) {
                helperFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No second thread to be had: this one reads them all.
    }
    try {
        work();
    } catch (...) {
        next = tasks.size(); // the helper stops after the chunk in hand
        // The helper uses this frame's locals, and destroying a joinable thread terminates, so it
        // is joined before rethrowing.
        if (helper)
            helper->join();
        throw;
    }
    if (helper)
        helper->join();
    if (helperFailure)
        std::rethrow_exception(helperFailure);
    // The chunks of a stream lie together in the list, in order.
    for (std::size_t first = 0; first < tasks.size();) {
        std::size_t end = first;
        std::vector<std::uint64_t> chunks;
        bool whole = true;
        for (; end < tasks.size() && tasks[end].stream == tasks[first].stream; ++end) {
            chunks.push_back(results[end].value);
            whole = whole && results[end].whole;
        }
        // Chunk hashes are combined in index order; the stream is whole only if every chunk was.
        hashed.emplace(tasks[first].stream, HashResult{ContentHash::combine(kind, chunks), whole});
        first = end;
    }
    return hashed;
}

} // namespace

// Streams found in hashed use their combined chunk hashes. All others are read one by one on this
// thread during collect, sharing one buffer. Without twoReaders the map is empty.
TreeDigest TreeDigest::read(const TreeNode& root, StreamSource& source, bool twoReaders, ContentHashKind kind) {
    const std::unordered_map<const TreeNode*, HashResult> hashed =
        twoReaders ? hashLargeStreams(root, source, kind) : std::unordered_map<const TreeNode*, HashResult>{};
    std::vector<std::uint8_t> buffer;
    return collect(root, kind, [&](const TreeNode& stream) {
        const auto found = hashed.find(&stream);
        return found != hashed.end() ? found->second : hashStream(stream, source, kind, buffer);
    });
}

// Does nothing on an empty digest. The root stays first after the change, because its empty path
// is compared before the class identifier.
void TreeDigest::setRootClassId(const Clsid& clsid) {
    // Sorted by path first, so the root (empty path) leads.
    if (!entries_.empty() && entries_.front().path.empty())
        entries_.front().clsid = clsid;
}

// Unequal kinds are rejected first because their hashes cannot be compared. Both lists are sorted
// and equal up to the first mismatch, so a smaller path there cannot appear later on the other
// side. Example: this /A,/B against copy /A,/C gives "/B: missing from the copy". Leftover entries
// past the shorter list are reported the same way. Returns empty when equal.
std::string TreeDigest::differenceFrom(const TreeDigest& other) const {
    if (kind_ != other.kind_)
        return "stream bytes were hashed in two different ways, which cannot be compared";
    const std::size_t common = std::min(entries_.size(), other.entries_.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (a == b)
            continue;
        if (a.path == b.path)
            return describeDifference(a, b);
        return a.path < b.path ? describePath(a.path) + ": missing from the copy"
                               : describePath(b.path) + ": only in the copy";
    }
    if (entries_.size() > common)
        return describePath(entries_[common].path) + ": missing from the copy";
    if (other.entries_.size() > common)
        return describePath(other.entries_[common].path) + ": only in the copy";
    return {};
}

} // namespace kelvamor::cfb
