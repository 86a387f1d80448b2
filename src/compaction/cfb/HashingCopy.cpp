/*
 * Copies a storage tree through the writer while computing the source's TreeDigest, taking one of
 * three paths. For a whole reader, a FileOrderCopy, when planned, carries the large streams and
 * feeds an AnyOrder recorder. Otherwise, when a second reader is allowed and the large streams
 * hold enough bytes, a separate thread hashes the source while the writer copies it. Both sides
 * read through stoppable wrappers that share one stop flag, so a failure on one side ends the
 * other. In the remaining cases, a recorder hashes the bytes as the writer pulls them.
 */
#include "compaction/cfb/HashingCopy.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/FileOrderCopy.h"

#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace kelvamor::cfb {

namespace {

// Stream readers that give up once the other side of the copy has failed.
class StoppableReader : public StreamReader {
public:
    // Holds the stop flag by reference; the flag lives in copy's frame, and every wrapper is made
    // and used within that frame.
    StoppableReader(std::unique_ptr<StreamReader> inner, const std::atomic<bool>& stop)
        : inner_(std::move(inner)), stop_(stop) {}
    std::size_t read(std::span<std::uint8_t> data) override {
        // Checked before each call, so a side already inside a read finishes it and stops at its
        // next call.
        check();
        return inner_->read(data);
    }
    std::size_t skip(std::size_t count) override {
        check();
        return inner_->skip(count);
    }
    std::optional<Origin> lastOrigin() const override { return inner_->lastOrigin(); }

private:
    void check() const {
        // Relaxed ordering is enough: the flag only signals a stop, and the failure itself travels
        // through hashFailure, which is read after join.
        if (stop_.load(std::memory_order_relaxed))
            throw CfbError(result::Fail, "Copy stopped");
    }

    std::unique_ptr<StreamReader> inner_;
    const std::atomic<bool>& stop_;
};

class StoppableSource : public StreamSource {
public:
    StoppableSource(StreamSource& inner, const std::atomic<bool>& stop) : inner_(inner), stop_(stop) {}
    std::unique_ptr<StreamReader> openStream(const TreeNode& stream) override {
        return std::make_unique<StoppableReader>(inner_.openStream(stream), stop_);
    }

private:
    StreamSource& inner_;
    const std::atomic<bool>& stop_;
};

// Adds up the sizes of the streams at or above MiniStreamCutoff, leaving out the root node; only
// these decide whether a second reader is used.
std::uint64_t largeStreamBytes(const TreeNode& root) {
    std::uint64_t total = 0;
    std::vector<const TreeNode*> pending{&root};
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        if (node != &root && node->type == ObjectType::Stream && node->size >= MiniStreamCutoff)
            total += node->size;
        for (const TreeNode& child : node->children)
            pending.push_back(&child);
    }
    return total;
}

} // namespace

TreeDigest HashingCopy::copy(CompoundFileReader& reader) {
    const TreeNode& root = reader.root();
    TreeDigest::Recorder recorder(reader, ContentHashKind::AnyOrder);
    // plan returns null where a file-order copy would not pay, and the copy then falls back to the
    // general path with the reader as source.
    if (const std::unique_ptr<FileOrderCopy> inFileOrder = FileOrderCopy::plan(reader, root, &recorder)) {
        writer_.write(root, recorder, inFileOrder.get());
        return TreeDigest::fromCopy(root, recorder);
    }
    return copy(root, reader);
}

TreeDigest HashingCopy::copy(const TreeNode& root, StreamSource& source) {
    if (secondReader_ && largeStreamBytes(root) >= SecondReaderSize) {
        std::atomic<bool> stop{false};
        StoppableSource stoppable(source, stop); // for both sides: it keeps nothing per reader
        TreeDigest digest;
        std::exception_ptr hashFailure;
        std::optional<std::thread> hasher;
        try {
            // The thread catches every failure, keeps it, and raises stop so the writer's next
            // read throws.
            hasher.emplace([&] {
                try {
                    digest = TreeDigest::read(root, stoppable);
                } catch (...) {
                    hashFailure = std::current_exception();
                    stop = true;
                }
            });
        } catch (const std::system_error&) {
            // No second thread to be had: the bytes are hashed on their way, below.
        }
        if (hasher) {
            try {
                writer_.write(root, stoppable);
            } catch (...) {
                // Raising stop first makes the hasher's next read throw, so join does not wait for
                // a full read of the source.
                stop = true;
                hasher->join();
                if (hashFailure)
                    std::rethrow_exception(hashFailure); // the cause; the copy only stopped for it
                throw;
            }
            // A successful write can finish before the hashing does; join waits for it, and a
            // hashing failure still fails the copy.
            hasher->join();
            if (hashFailure)
                std::rethrow_exception(hashFailure);
            return digest;
        }
    }
    TreeDigest::Recorder recorder(source);
    writer_.write(root, recorder);
    return TreeDigest::fromCopy(root, recorder);
}

} // namespace kelvamor::cfb
