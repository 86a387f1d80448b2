// Streams copied by the output device (as the system copies between two files) instead of being
// written by the writer: the file must come out byte for byte as if every byte had been written.
#include "compaction/cfb/CompoundFile.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/SequentialOutput.h"
#include "compaction/cfb/TreeDigest.h"
#include "compaction/cfb/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace kelvamor::cfb {
namespace {

// A source device of any size whose byte at an offset follows from the offset.
class GeneratedDevice : public ByteDevice {
public:
    explicit GeneratedDevice(std::uint64_t size) : size_(size) {}
    static std::uint8_t byteAt(std::uint64_t offset) { return static_cast<std::uint8_t>((offset * 131 + 7) >> 3); }
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
        const std::size_t n =
            offset >= size_ ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), size_ - offset));
        for (std::size_t i = 0; i < n; ++i)
            data[i] = byteAt(offset + i);
        ++reads;
        return n;
    }
    void writeAt(std::uint64_t, std::span<const std::uint8_t>) override { FAIL() << "a source is not written"; }
    void flush() override {}
    int reads = 0;

private:
    std::uint64_t size_;
};

// Streams whose bytes lie in the generated device in stretches of `run` bytes with `gap` bytes
// between them, stream after stream; their readers say where each piece lies and can skip.
class StretchedSource : public StreamSource {
public:
    StretchedSource(GeneratedDevice& device, std::uint64_t run, std::uint64_t gap)
        : device_(device), run_(run), gap_(gap) {}

    std::unique_ptr<StreamReader> openStream(const TreeNode& stream) override {
        const std::uint64_t base = next_;
        next_ += stream.size + (stream.size / run_ + 1) * gap_ + 4096;
        return std::make_unique<Reader>(device_, base, stream.size, run_, gap_);
    }

private:
    class Reader : public StreamReader {
    public:
        Reader(GeneratedDevice& device, std::uint64_t base, std::uint64_t size, std::uint64_t run, std::uint64_t gap)
            : device_(device), base_(base), size_(size), run_(run), gap_(gap) {}
        std::size_t read(std::span<std::uint8_t> data) override {
            const std::size_t n = step(data.size());
            if (n > 0)
                device_.readAt(origin_->offset, data.first(n));
            return n;
        }
        std::size_t skip(std::size_t count) override { return step(count); }
        std::optional<Origin> lastOrigin() const override { return origin_; }

    private:
        std::size_t step(std::size_t count) {
            origin_.reset();
            const std::uint64_t inRun = run_ - position_ % run_;
            const std::size_t n = static_cast<std::size_t>(std::min({std::uint64_t{count}, inRun, size_ - position_}));
            if (n == 0)
                return 0;
            origin_ = Origin{&device_, base_ + position_ / run_ * (run_ + gap_) + position_ % run_};
            position_ += n;
            return n;
        }

        GeneratedDevice& device_;
        std::uint64_t base_, size_, run_, gap_;
        std::uint64_t position_ = 0;
        std::optional<Origin> origin_;
    };

    GeneratedDevice& device_;
    std::uint64_t run_, gap_;
    std::uint64_t next_ = 4096;
};

struct Copy {
    std::uint64_t sourceOffset, offset, length;
};

// A device in memory that copies from any other device itself, and keeps a list of the copies.
class CopyingMemoryDevice : public MemoryDevice {
public:
    bool copiesFrom(const ByteDevice& source) const override { return &source != this; }
    void copyFrom(ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset, std::uint64_t length) override {
        copies.push_back({sourceOffset, offset, length});
        ByteDevice::copyFrom(source, sourceOffset, offset, length);
    }
    std::vector<Copy> copies;
};

// Keeps no bytes at all: only the size and the copies, for files of gigabytes.
class CopyCountingDevice : public ByteDevice {
public:
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t, std::span<std::uint8_t>) override { return 0; }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        size_ = std::max(size_, offset + data.size());
        written += data.size();
    }
    void flush() override {}
    bool copiesFrom(const ByteDevice&) const override { return true; }
    void copyFrom(ByteDevice&, std::uint64_t sourceOffset, std::uint64_t offset, std::uint64_t length) override {
        copies.push_back({sourceOffset, offset, length});
        size_ = std::max(size_, offset + length);
    }
    std::vector<Copy> copies;
    std::uint64_t written = 0;

private:
    std::uint64_t size_ = 0;
};

TEST(SystemCopy, CopiedStretchesGiveTheFileWrittenBytes) {
    struct Case {
        const char* what;
        std::uint64_t run, gap;
        bool copied; // whether any stretch is long enough to be copied
    } const cases[] = {
        {"one stretch per stream", 1ull << 40, 0, true},
        {"fragments of 16 KiB: written, not copied", 16 << 10, 4096, false},
        {"stretches of 100 KiB", 100 << 10, 512, true},
        {"stretches of 3 MiB + 3 bytes, cut by the buffer and the copy step", (3 << 20) + 3, 1, true},
    };
    const TreeNode tree = test::makeFlatTree({9u << 20, 200000, 70000, 5000, 100, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratedDevice device(std::uint64_t{1} << 40);
        StretchedSource written(device, c.run, c.gap);
        MemoryDevice expected;
        CompoundFileWriter(expected).write(tree, written);

        StretchedSource copied(device, c.run, c.gap);
        CopyingMemoryDevice output;
        CompoundFileWriter(output).write(tree, copied);
        EXPECT_TRUE(output.bytes() == expected.bytes());
        EXPECT_EQ(!output.copies.empty(), c.copied);
        for (const Copy& copy : output.copies)
            EXPECT_GE(copy.length, 64u << 10) << "short pieces are written";
    }
}

TEST(SystemCopy, CopiesStepOverTheRangeLockSector) {
    const std::uint64_t size = (2ull << 30) + (3ull << 20) + 17;
    const TreeNode tree = test::makeFlatTree({size});
    GeneratedDevice device(std::uint64_t{1} << 40);
    StretchedSource source(device, std::uint64_t{1} << 40, 0);
    CopyCountingDevice output;
    const MinimalLayout layout = CompoundFileWriter(output).write(tree, source);
    ASSERT_TRUE(layout.hasRangeLockSector());
    EXPECT_EQ(output.size(), layout.fileSize());
    EXPECT_EQ(device.reads, 1) << "only the first piece is read; the rest is copied unseen";

    const std::uint64_t lock = layout.headerBytes() + std::uint64_t{layout.rangeLockSector()} * layout.sectorSize();
    ASSERT_FALSE(output.copies.empty());
    // The stream lies at 4096 in the source; where it starts in the file follows from the first copy.
    const std::uint64_t streamStart = output.copies.front().offset - (output.copies.front().sourceOffset - 4096);
    std::uint64_t copied = 0;
    for (const Copy& copy : output.copies) {
        EXPECT_TRUE(copy.offset + copy.length <= lock || copy.offset >= lock + layout.sectorSize())
            << "a copy over the range-lock sector at " << copy.offset;
        EXPECT_LE(copy.length, SequentialOutput::CopyStep);
        // The stream's bytes stay in order, moved on by one sector behind the lock.
        const std::uint64_t behindLock = copy.offset >= lock ? layout.sectorSize() : 0;
        EXPECT_EQ(copy.offset, streamStart + (copy.sourceOffset - 4096) + behindLock);
        copied += copy.length;
    }
    EXPECT_GT(copied, size - (1u << 20)) << "all but the first piece is copied";
    EXPECT_EQ(copied + output.written, layout.fileSize());
}

TEST(SystemCopy, DigestOfACopyByTheSystemIsTheDigestOfTheBytes) {
    // Large enough for the second reader: the source is hashed by another thread while it is copied.
    const TreeNode tree = test::makeRandomTree({.seed = 5, .elements = 40, .maxStreamSize = 30000});
    const TreeNode large = [&] {
        TreeNode grown = tree;
        for (std::uint64_t size : {12u << 20, 6u << 20}) {
            TreeNode stream;
            stream.name = u"Large" + std::u16string(1, static_cast<char16_t>(u'A' + grown.children.size() % 26));
            stream.size = size;
            stream.sourceEntry = static_cast<EntryId>(1000 + grown.children.size());
            grown.children.push_back(stream);
        }
        return grown;
    }();
    for (const TreeNode* t : {&tree, &large}) {
        auto source = std::make_shared<MemoryDevice>();
        test::PatternSource pattern;
        CompoundFileWriter(*source).write(*t, pattern);

        auto viaWrites = CompoundFile::create(std::make_unique<MemoryDevice>());
        TreeDigest written;
        CompoundFile::open(std::make_unique<MemoryDevice>(source->bytes()))->copyTo(*viaWrites, &written);

        auto copyingDevice = std::make_unique<CopyingMemoryDevice>();
        CopyingMemoryDevice& copying = *copyingDevice;
        auto viaCopies = CompoundFile::create(std::move(copyingDevice));
        TreeDigest copiedDigest;
        CompoundFile::open(std::make_unique<MemoryDevice>(source->bytes()))->copyTo(*viaCopies, &copiedDigest);

        EXPECT_EQ(copiedDigest.differenceFrom(written), "");
        EXPECT_EQ(t == &large, !copying.copies.empty());
        CompoundFileReader reader(copying, Validation::Strict);
        EXPECT_EQ(copiedDigest.differenceFrom(TreeDigest::read(reader.root(), reader)), "");
        test::expectPatternBytes(*t, reader.root(), reader);
    }
}

} // namespace
} // namespace kelvamor::cfb
