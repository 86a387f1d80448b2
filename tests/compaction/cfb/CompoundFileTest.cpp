#include "compaction/cfb/CompoundFile.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/StreamHash.h"
#include "compaction/cfb/TreeDigest.h"
#include "compaction/cfb/WriterTestSupport.h"
#include "testsupport/FailingDevice.h"

#include <gtest/gtest.h>

namespace kelvamor::cfb {
namespace {

// A device the test keeps looking at after the compound file that owns it is gone.
class SharedDevice : public ByteDevice {
public:
    explicit SharedDevice(std::shared_ptr<ByteDevice> inner) : inner_(std::move(inner)) {}
    std::uint64_t size() const override { return inner_->size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
        return inner_->readAt(offset, data);
    }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override { inner_->writeAt(offset, data); }
    void flush() override { inner_->flush(); }

private:
    std::shared_ptr<ByteDevice> inner_;
};

const Clsid documentClass = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

std::shared_ptr<MemoryDevice> writtenDocument(const TreeNode& tree) {
    auto device = std::make_shared<MemoryDevice>();
    test::PatternSource source;
    CompoundFileWriter(*device).write(tree, source);
    return device;
}

template <typename F> HResult errorCodeOf(F&& f) {
    try {
        f();
    } catch (const CfbError& e) {
        return e.code();
    }
    return result::Ok;
}

TEST(CompoundFile, TestAnswersBySignature) {
    const std::vector<std::uint8_t> signature(Signature.begin(), Signature.end());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        HResult expected;
    } const cases[] = {
        {"empty", {}, result::False},
        {"first 7 signature bytes", {signature.begin(), signature.end() - 1}, result::False},
        {"signature only", signature, result::Ok},
        {"text", test::toBytes("plain text, not a compound file"), result::False},
        {"a whole file", writtenDocument(test::makeFlatTree({}))->bytes(), result::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDevice device(c.bytes);
        EXPECT_EQ(CompoundFile::test(device), c.expected);
    }
}

TEST(CompoundFile, CreatedFileClosedEmptyHoldsOnlyTheRootWithItsClassId) {
    auto memory = std::make_shared<MemoryDevice>();
    auto file = CompoundFile::create(std::make_unique<SharedDevice>(memory));
    EXPECT_EQ(memory->size(), 0u) << "nothing is written before close";
    file->setClassId(documentClass);
    EXPECT_EQ(file->classId(), documentClass);
    file->close();

    EXPECT_EQ(memory->size(), minimumFileSize(test::makeFlatTree({})));
    CompoundFileReader reader(*memory, Validation::Strict);
    EXPECT_TRUE(reader.root().children.empty());
    EXPECT_EQ(reader.root().clsid, documentClass);
}

TEST(CompoundFile, CopyCarriesTheWholeTreeAndOutlivesItsSource) {
    TreeNode tree = test::makeRandomTree({.seed = 31, .elements = 120});
    tree.clsid = documentClass;
    auto destinationMemory = std::make_shared<MemoryDevice>();
    auto destination = CompoundFile::create(std::make_unique<SharedDevice>(destinationMemory));
    {
        auto source = CompoundFile::open(std::make_unique<SharedDevice>(writtenDocument(tree)));
        EXPECT_EQ(source->classId(), documentClass);
        source->copyTo(*destination);
    } // the source is gone before the destination is closed
    EXPECT_EQ(destination->classId(), documentClass);
    destination->close();

    CompoundFileReader reader(*destinationMemory, Validation::Strict);
    test::expectSameTree(tree, reader.root());
    test::expectPatternBytes(tree, reader.root(), reader);
    EXPECT_EQ(destinationMemory->size(), minimumFileSize(tree));
}

// A document's temporary copy is copied once more into the new document: the second copy must be
// byte for byte the first (it is already minimal), carry a class id set in between, and read back.
TEST(CompoundFile, CopyOfACopyIsTheSameFile) {
    TreeNode tree = test::makeRandomTree({.seed = 7, .elements = 60});
    tree.clsid = documentClass;
    auto firstMemory = std::make_shared<MemoryDevice>();
    auto first = CompoundFile::create(std::make_unique<SharedDevice>(firstMemory));
    CompoundFile::open(std::make_unique<SharedDevice>(writtenDocument(tree)))->copyTo(*first);
    const Clsid other = {0x42};
    first->setClassId(other);

    auto secondMemory = std::make_shared<MemoryDevice>();
    auto second = CompoundFile::create(std::make_unique<SharedDevice>(secondMemory));
    first->copyTo(*second);
    second->close();
    EXPECT_TRUE(secondMemory->bytes() == firstMemory->bytes());
    EXPECT_EQ(second->classId(), other);
    CompoundFileReader reader(*secondMemory, Validation::Strict);
    test::expectPatternBytes(tree, reader.root(), reader);

    // A failing device still surfaces the failure on this path.
    test::FailingDevice::Limits limits;
    limits.bytes = 1000;
    auto failing = CompoundFile::create(std::make_unique<test::FailingDevice>(limits));
    EXPECT_EQ(errorCodeOf([&] { first->copyTo(*failing); }), result::DiskFull);
}

// The copy brings the source root's class id along, as every other attribute; a class id set on
// the destination before the copy gives way to it, and one set after it is patched in place.
TEST(CompoundFile, ClassIdBeforeAndAfterTheCopy) {
    const Clsid other = {0xAA, 0xBB};
    auto memory = std::make_shared<MemoryDevice>();
    auto destination = CompoundFile::create(std::make_unique<SharedDevice>(memory));
    destination->setClassId(other);
    TreeNode tree = test::makeFlatTree({10, 5000});
    tree.clsid = documentClass;
    CompoundFile::open(std::make_unique<SharedDevice>(writtenDocument(tree)))->copyTo(*destination);
    EXPECT_EQ(destination->classId(), documentClass);

    const std::vector<std::uint8_t> before = memory->bytes();
    destination->setClassId(other);
    destination->close();
    EXPECT_EQ(destination->classId(), other);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != memory->bytes()[i];
    EXPECT_LE(changed, 16u);
    EXPECT_EQ(CompoundFileReader(*memory, Validation::Strict).root().clsid, other);

    // A class id changed on an opened source travels with its copy.
    auto source = CompoundFile::open(std::make_unique<SharedDevice>(writtenDocument(tree)));
    source->setClassId(other);
    auto copy = CompoundFile::create(std::make_unique<MemoryDevice>());
    source->copyTo(*copy);
    EXPECT_EQ(copy->classId(), other);
}

TEST(CompoundFile, CopyOnlyIntoANewUnwrittenFile) {
    const auto document = writtenDocument(test::makeFlatTree({100}));
    auto source = CompoundFile::open(std::make_unique<SharedDevice>(document));
    auto opened = CompoundFile::open(std::make_unique<SharedDevice>(writtenDocument(test::makeFlatTree({}))));
    EXPECT_EQ(errorCodeOf([&] { source->copyTo(*opened); }), result::AccessDenied);
    EXPECT_EQ(errorCodeOf([&] { source->copyTo(*source); }), result::InvalidFunction);

    auto created = CompoundFile::create(std::make_unique<MemoryDevice>());
    source->copyTo(*created);
    EXPECT_EQ(errorCodeOf([&] { source->copyTo(*created); }), result::AccessDenied) << "already written";
}

TEST(CompoundFile, DamagedDocumentDoesNotOpen) {
    std::vector<std::uint8_t> bytes = writtenDocument(test::makeFlatTree({100}))->bytes();
    bytes[0x1E] = 10; // sector shift of neither version
    EXPECT_EQ(errorCodeOf([&] { CompoundFile::open(std::make_unique<MemoryDevice>(bytes)); }), result::InvalidHeader);
}

// A full disk while the copy writes surfaces as DiskFull, and the half-written file refuses to be
// closed as if it were complete; a failing flush surfaces too.
TEST(CompoundFile, WriteFailuresSurface) {
    const auto document = writtenDocument(test::makeRandomTree({.seed = 8, .elements = 50, .maxStreamSize = 90000}));
    auto source = CompoundFile::open(std::make_unique<SharedDevice>(document));

    test::FailingDevice::Limits full;
    full.bytes = document->size() / 2;
    auto destination = CompoundFile::create(std::make_unique<test::FailingDevice>(full));
    EXPECT_EQ(errorCodeOf([&] { source->copyTo(*destination); }), result::DiskFull);
    EXPECT_EQ(errorCodeOf([&] { destination->close(); }), result::WriteFault);

    test::FailingDevice::Limits flushFails;
    flushFails.failFlush = true;
    auto unflushable = CompoundFile::create(std::make_unique<test::FailingDevice>(flushFails));
    source->copyTo(*unflushable);
    EXPECT_EQ(errorCodeOf([&] { unflushable->close(); }), result::WriteFault);

    test::FailingDevice::Limits firstWrite;
    firstWrite.failingWrite = 1;
    auto empty = CompoundFile::create(std::make_unique<test::FailingDevice>(firstWrite));
    EXPECT_EQ(errorCodeOf([&] { empty->close(); }), result::DiskFull);
}

} // namespace
} // namespace kelvamor::cfb

namespace kelvamor::cfb {
namespace {

// The digest read with two threads (large streams, and the chunks of a long one, shared between
// them) is the digest read with one, and a byte changed in any large stream still shows.
TEST(TreeDigest, TwoReadersGiveTheSameDigestAndCatchAChangedByte) {
    const std::uint64_t large = std::uint64_t{4} << 20;
    const TreeNode tree = test::makeFlatTree({large, large + 1, 100, large * 2 + 7, 5000});
    const TreeNode longStream = test::makeFlatTree({StreamHash::ChunkSize * 2 + 3, 100});
    for (const TreeNode* t : {&tree, &longStream}) {
        MemoryDevice device;
        test::PatternSource pattern;
        CompoundFileWriter(device).write(*t, pattern);
        std::vector<std::uint8_t> bytes = device.bytes();

        MemoryDevice written(bytes);
        CompoundFileReader reader(written, Validation::Strict);
        const TreeDigest one = TreeDigest::read(reader.root(), reader);
        EXPECT_EQ(TreeDigest::read(reader.root(), reader, true).differenceFrom(one), "");

        for (const std::size_t at : {bytes.size() - 4096, bytes.size() / 2}) { // in the last and a middle stream
            SCOPED_TRACE(at);
            std::vector<std::uint8_t> changed = bytes;
            changed[at] ^= 0x01;
            MemoryDevice other(changed);
            CompoundFileReader otherReader(other, Validation::Strict);
            EXPECT_NE(one.differenceFrom(TreeDigest::read(otherReader.root(), otherReader, true)).find("bytes differ"),
                      std::string::npos);
        }
    }
}

} // namespace
} // namespace kelvamor::cfb
