// A fragmented document (its large streams in short runs scattered over the file) is read front to
// back in large windows: the new file is the one the stream-by-stream copy writes, in a handful of
// reads, its check still catches a wrong byte, and a document cut short or changed under the read
// is reported so and left as the other program left it.
#include "compaction/DocumentCompactor.h"
#include "compaction/FileAccessHooks.h"
#include "compaction/HeldFileDevice.h"
#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFile.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/FileOrderCopy.h"
#include "compaction/cfb/HashingCopy.h"
#include "compaction/cfb/PositionalHash.h"
#include "compaction/cfb/TreeDigest.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"

#include "FixtureDocument.h"
#include "testsupport/FileFacts.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>

namespace kelvamor {
namespace {

namespace fs = std::filesystem;
using test::FixtureDocument;
using test::folderNames;
using test::readBytes;
using test::writeBytes;

constexpr std::size_t StreamBytes = (12u << 20) + 1234;

// The windows of the file-order copy over a document.
int windowsOver(const std::vector<std::uint8_t>& document) {
    return static_cast<int>((document.size() + cfb::FileOrderCopy::WindowSize - 1) / cfb::FileOrderCopy::WindowSize);
}

// A memory device that counts its reads and can be cut short after a number of them, as a file
// truncated by another program while it is read.
class CountingDevice : public cfb::MemoryDevice {
public:
    using MemoryDevice::MemoryDevice;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
        ++reads;
        if (cutAfter && reads > *cutAfter)
            return offset >= bytes().size() / 2
                       ? 0
                       : MemoryDevice::readAt(
                             offset, data.first(std::min<std::size_t>(data.size(), bytes().size() / 2 - offset)));
        return MemoryDevice::readAt(offset, data);
    }
    int reads = 0;
    std::optional<int> cutAfter;
};

// ---- The hash of bytes that come in any order ----

TEST(PositionalHash, GivesOneValueForTheBytesWhateverTheirOrderAndPieces) {
    std::vector<std::uint8_t> bytes(100003);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
    cfb::PositionalHash whole;
    whole.update(bytes);
    EXPECT_EQ(whole.length(), bytes.size());

    for (const std::size_t piece : {1u, 63u, 511u, 512u, 513u, 4096u}) {
        SCOPED_TRACE(piece);
        cfb::PositionalHash pieces;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            pieces.update(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(pieces.value(), whole.value());
    }

    // Runs of whole blocks in shuffled order, the last one short.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < bytes.size(); at += 3 * cfb::PositionalHash::BlockSize)
        starts.push_back(at);
    std::shuffle(starts.begin(), starts.end(), std::mt19937(5));
    cfb::PositionalHash shuffled;
    for (const std::size_t at : starts)
        shuffled.addAt(at,
                       std::span(bytes).subspan(at, std::min(3 * cfb::PositionalHash::BlockSize, bytes.size() - at)));
    EXPECT_EQ(shuffled.value(), whole.value());
    EXPECT_EQ(shuffled.length(), bytes.size());

    // Two parts hashed apart and combined.
    const std::size_t split = 64 * cfb::PositionalHash::BlockSize;
    cfb::PositionalHash front, back(split);
    front.update(std::span(bytes).first(split));
    back.update(std::span(bytes).subspan(split));
    const std::uint64_t parts[] = {front.value(), back.value()};
    EXPECT_EQ(cfb::PositionalHash::combine(parts), whole.value());

    EXPECT_THROW(cfb::PositionalHash().addAt(100, std::span(bytes).first(10)), std::invalid_argument);
}

TEST(PositionalHash, ChangesWhenABlockChangesOrMoves) {
    std::vector<std::uint8_t> bytes(8 * cfb::PositionalHash::BlockSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i / cfb::PositionalHash::BlockSize); // distinct blocks
    auto valueOf = [](const std::vector<std::uint8_t>& b) {
        cfb::PositionalHash hash;
        hash.update(b);
        return hash.value();
    };
    const std::uint64_t original = valueOf(bytes);
    auto flipped = bytes;
    flipped[1000] ^= 1;
    EXPECT_NE(valueOf(flipped), original);
    auto swapped = bytes; // two blocks trade places
    std::swap_ranges(swapped.begin(), swapped.begin() + 512, swapped.begin() + 1024);
    EXPECT_NE(valueOf(swapped), original);
    auto zeroed = bytes;
    std::fill(zeroed.begin() + 2048, zeroed.begin() + 2560, 0);
    EXPECT_NE(valueOf(zeroed), original);
    EXPECT_NE(valueOf(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)), original);
}

// ---- The copy in file order ----

TEST(FileOrderCopy, WritesTheStreamByStreamFileInAFewLargeReads) {
    const std::vector<std::uint8_t> document = FixtureDocument::fragmented(StreamBytes);
    CountingDevice source(document);
    cfb::CompoundFileReader reader(source);

    // Stream by stream, as before: one read per run.
    source.reads = 0;
    cfb::MemoryDevice expected;
    cfb::CompoundFileWriter(expected).write(reader.root(), reader);
    const int runByRun = source.reads;

    // In file order, with a reader of its own (the first one holds the small streams by now).
    CountingDevice again(document);
    cfb::CompoundFileReader fresh(again);
    again.reads = 0;
    cfb::MemoryDevice written;
    cfb::CompoundFileWriter writer(written);
    const cfb::TreeDigest digest = cfb::HashingCopy(writer, false).copy(fresh);
    EXPECT_TRUE(written.bytes() == expected.bytes());
    EXPECT_EQ(digest.kind(), cfb::ContentHashKind::AnyOrder);
    // One read per window over the file of 12 MiB; the small streams come along.
    EXPECT_LE(again.reads, windowsOver(document) + 1) << "stream by stream it took " << runByRun;
    EXPECT_GT(runByRun, 1000);

    // The digest is the one the new file gives when read back, and a wrong byte shows.
    cfb::CompoundFileReader back(written, cfb::Validation::Strict);
    for (const bool twoReaders : {false, true})
        EXPECT_EQ(digest.differenceFrom(cfb::TreeDigest::read(back.root(), back, twoReaders, digest.kind())), "");
    std::vector<std::uint8_t> wrong = written.bytes();
    wrong.at(wrong.size() - StreamBytes / 3) ^= 0x20; // inside the large stream
    cfb::MemoryDevice wrongDevice(wrong);
    cfb::CompoundFileReader wrongReader(wrongDevice);
    EXPECT_NE(digest.differenceFrom(cfb::TreeDigest::read(wrongReader.root(), wrongReader, false, digest.kind()))
                  .find("bytes differ"),
              std::string::npos);
}

// A copy that is not checked afterwards (no digest) is read in file order as well.
TEST(FileOrderCopy, ReadsTheUncheckedCopyInAFewLargeReadsToo) {
    const std::vector<std::uint8_t> document = FixtureDocument::fragmented(StreamBytes);
    CountingDevice runByRunSource(document);
    cfb::CompoundFileReader runByRunReader(runByRunSource);
    runByRunSource.reads = 0;
    cfb::MemoryDevice expected;
    cfb::CompoundFileWriter(expected).write(runByRunReader.root(), runByRunReader);

    auto counted = std::make_unique<CountingDevice>(document);
    CountingDevice& source = *counted;
    auto output = std::make_unique<cfb::MemoryDevice>();
    cfb::MemoryDevice& written = *output;
    const std::unique_ptr<cfb::CompoundFile> original = cfb::CompoundFile::open(std::move(counted));
    const std::unique_ptr<cfb::CompoundFile> copy = cfb::CompoundFile::create(std::move(output));
    original->copyTo(*copy);
    EXPECT_TRUE(written.bytes() == expected.bytes());
    // The header, tables and directory, then one read per window over the file of 12 MiB.
    EXPECT_LE(source.reads, windowsOver(document) + 10) << "stream by stream it took " << runByRunSource.reads;
    EXPECT_GT(runByRunSource.reads, 1000);
}

TEST(FileOrderCopy, IsLeftToTheStreamByStreamCopyWhereItWouldNotPay) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> document;
    } cases[] = {
        {"contiguous runs", FixtureDocument::large(StreamBytes)},
        {"fewer bytes in large streams than worth it", FixtureDocument::fragmented(2u << 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cfb::MemoryDevice source(c.document);
        cfb::CompoundFileReader reader(source);
        cfb::TreeDigest::Recorder recorder(reader, cfb::ContentHashKind::AnyOrder);
        EXPECT_EQ(cfb::FileOrderCopy::plan(reader, reader.root(), &recorder), nullptr);
        cfb::MemoryDevice written;
        cfb::CompoundFileWriter writer(written);
        EXPECT_EQ(cfb::HashingCopy(writer, false).copy(reader).kind(), cfb::ContentHashKind::InOrder);
    }
}

TEST(FileOrderCopy, AFileCutShortUnderTheReadIsAReadFault) {
    const std::vector<std::uint8_t> document = FixtureDocument::fragmented(StreamBytes);
    for (const int cutAfter : {0, 1}) { // before the first window, between the first two
        SCOPED_TRACE(cutAfter);
        CountingDevice source(document);
        cfb::CompoundFileReader reader(source);
        source.reads = 0;
        source.cutAfter = cutAfter;
        cfb::MemoryDevice written;
        cfb::CompoundFileWriter writer(written);
        try {
            cfb::HashingCopy(writer, false).copy(reader);
            ADD_FAILURE() << "the copy of a file cut short went through";
        } catch (const cfb::CfbError& error) {
            EXPECT_EQ(error.code(), cfb::result::ReadFault) << error.what();
        }
    }
}

// ---- The whole replacement ----

std::u16string wide(const fs::path& path) {
    return FromFilesystemPath(path);
}

TEST(FragmentedDocument, IsCompactedToTheMinimalFile) {
    // What our writer makes of the same content laid out in one piece.
    cfb::MemoryDevice contiguous(FixtureDocument::large(StreamBytes));
    cfb::CompoundFileReader reader(contiguous);
    cfb::MemoryDevice minimal;
    cfb::CompoundFileWriter(minimal).write(reader.root(), reader);

    test::TempDir dir;
    const fs::path file = dir / "doc.doc";
    writeBytes(file, FixtureDocument::fragmented(StreamBytes));
    ScanState state;
    const FileResult result = ProcessFile(wide(file), state);
    EXPECT_EQ(result.Outcome, FileOutcome::Compacted) << result.Reason;
    EXPECT_TRUE(readBytes(file) == minimal.bytes());
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"});
}

// Another program cuts the document short or writes into it once the copy has begun (the first
// write of the new file), before the windows over its large stream are read.
TEST(FragmentedDocument, ChangedWhileItIsReadIsLeftAsTheOtherProgramLeftIt) {
    if (!test::heldDocumentsCanBeChangedByOthers())
        GTEST_SKIP() << test::heldDocumentsStayUnchanged;
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"truncated to half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"written in place", [](const fs::path& f) { test::overwriteFileBytes(f, fs::file_size(f) / 2, "edit"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path file = dir / "doc.doc";
        writeBytes(file, FixtureDocument::fragmented(StreamBytes));
        std::optional<std::vector<std::uint8_t>> made;
        ScopedFileAccessHooks hooks({.opened = {}, .written = [&](const DeviceWrite& write) {
                                         if (write.role != DeviceRole::Replacement || made)
                                             return;
                                         c.change(file);
                                         made = readBytes(file);
                                     }});
        ScanState state;
        const FileResult result = ProcessFile(wide(file), state);
        ASSERT_TRUE(made) << "nothing was written";
        EXPECT_EQ(result.Outcome, FileOutcome::ChangedDuringCompaction) << result.Reason;
        EXPECT_EQ(readBytes(file), *made);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"doc.doc"}) << "nothing left behind";
    }
}

// The held document's device is read by two threads at once (the copy and the hashing reader):
// whatever the first read loads is complete before either thread uses it.
TEST(HeldFileDevice, ServesTwoThreadsAtOnce) {
    for (const std::size_t size : {std::size_t{300000}, std::size_t{5} << 20}) { // from memory; from the file
        SCOPED_TRACE(size);
        test::TempDir dir;
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
        writeBytes(dir / "f", bytes);
        HeldFile held = HeldFile::open(dir / "f");
        HeldFileDevice device(held);
        auto readAll = [&](std::size_t piece, bool& same) {
            std::vector<std::uint8_t> buffer(piece), seen;
            for (std::uint64_t at = 0;;) {
                const std::size_t n = device.readAt(at, buffer);
                if (n == 0)
                    break;
                seen.insert(seen.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
                at += n;
            }
            same = seen == bytes;
        };
        bool first = false, second = false;
        std::thread other([&] { readAll(4096, second); });
        readAll(1000, first);
        other.join();
        EXPECT_TRUE(first);
        EXPECT_TRUE(second);
    }
}

} // namespace
} // namespace kelvamor
