#include "compaction/cfb/CompoundFile.h"

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFileReader.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/FileOrderCopy.h"
#include "compaction/cfb/HashingCopy.h"
#include "compaction/cfb/TreeDigest.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace kelvamor::cfb {

namespace {

// The source of a tree without streams: a created file that nothing was copied into.
class NoStreams : public StreamSource {
public:
    std::unique_ptr<StreamReader> openStream(const TreeNode&) override {
        throw CfbError(result::InvalidFunction, "An empty compound file has no streams");
    }
};

// Copies the first size bytes of one device to the start of another, in large pieces.
void copyBytes(ByteDevice& from, ByteDevice& to, std::uint64_t size) {
    std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(size, std::uint64_t{1} << 20));
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset));
        const std::span<std::uint8_t> chunk(buffer.data(), piece);
        if (from.readAt(offset, chunk) != piece)
            throw CfbError(result::ReadFault,
                           "Compound file ended at byte " + std::to_string(offset) + " while it was copied");
        to.writeAt(offset, chunk);
        offset += piece;
    }
}

// A device that takes writes only to compare them with another device's bytes at the same
// offsets; the first difference ends the writing.
class ComparingDevice : public ByteDevice {
public:
    struct Differs {};

    explicit ComparingDevice(ByteDevice& original) : original_(original), buffer_(SequentialOutputPiece) {}

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t, std::span<std::uint8_t>) override {
        throw CfbError(result::InvalidFunction, "A comparison cannot be read");
    }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        while (!data.empty()) {
            const std::size_t piece = std::min(data.size(), buffer_.size());
            const std::span<std::uint8_t> have(buffer_.data(), piece);
            if (original_.readAt(offset, have) != piece || !std::equal(have.begin(), have.end(), data.begin()))
                throw Differs{};
            offset += piece;
            size_ = std::max(size_, offset);
            data = data.subspan(piece);
        }
    }
    void flush() override {}

private:
    static constexpr std::size_t SequentialOutputPiece = std::size_t{1} << 20;
    ByteDevice& original_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t size_ = 0;
};

// A device that only counts how far writes reach.
class MeasuringDevice : public ByteDevice {
public:
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t, std::span<std::uint8_t>) override {
        throw CfbError(result::InvalidFunction, "A measurement cannot be read");
    }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        size_ = std::max(size_, offset + data.size());
    }
    void flush() override {}

private:
    std::uint64_t size_ = 0;
};

TreeNode emptyRoot(const Clsid& clsid) {
    TreeNode root;
    root.name = u"Root Entry";
    root.type = ObjectType::Root;
    root.clsid = clsid;
    return root;
}

} // namespace

struct CompoundFile::State {
    enum class Phase {
        Unwritten, // created, nothing on the device yet
        Readable,  // opened, or written by a copy: the reader stands on the device's content
        Broken,    // a copy into it failed part-way; the device holds a partial file
    };

    std::unique_ptr<ByteDevice> device;
    std::unique_ptr<CompoundFileReader> reader;
    Phase phase = Phase::Unwritten;
    Clsid rootClsid{}; // the root entry's, kept current through setClassId()
    // Set when the device holds exactly what our writer wrote (a patched class id included): such a
    // file is already minimal, so a copy of it is a copy of its bytes.
    std::uint64_t minimalSize = 0;

    void attachReader() {
        reader = std::make_unique<CompoundFileReader>(*device, Validation::Permissive);
        rootClsid = reader->root().clsid;
        phase = Phase::Readable;
    }

    // A file written by a copy that is to be verified gets its reader only when it is needed (the
    // verification reads the file back on its own, more strictly).
    CompoundFileReader& ensureReader() {
        if (!reader) {
            try {
                attachReader();
            } catch (...) {
                phase = Phase::Broken;
                throw;
            }
        }
        return *reader;
    }

    // The class id is a field of the root entry, which is the first entry of the directory's
    // first sector; in both versions sector n starts at (n + 1) * sector size.
    void patchRootClsid(const Clsid& clsid) {
        const Header& h = ensureReader().header();
        const std::uint64_t rootEntry = (std::uint64_t{h.firstDirectorySector} + 1) * h.sectorSize();
        device->writeAt(rootEntry + entry_offset::Clsid, clsid);
        rootClsid = clsid;
    }
};

CompoundFile::CompoundFile() : state_(std::make_unique<State>()) {}
CompoundFile::~CompoundFile() = default;

HResult CompoundFile::test(ByteDevice& device) {
    std::array<std::uint8_t, Signature.size()> head{};
    const std::size_t got = device.readAt(0, head);
    return got == head.size() && head == Signature ? result::Ok : result::False;
}

std::unique_ptr<CompoundFile> CompoundFile::open(std::unique_ptr<ByteDevice> device) {
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    file->state_->device = std::move(device);
    file->state_->attachReader();
    return file;
}

std::unique_ptr<CompoundFile> CompoundFile::create(std::unique_ptr<ByteDevice> device) {
    std::unique_ptr<CompoundFile> file(new CompoundFile());
    file->state_->device = std::move(device);
    return file;
}

Clsid CompoundFile::classId() const {
    return state_->rootClsid;
}

void CompoundFile::setClassId(const Clsid& clsid) {
    State& s = *state_;
    if (s.phase == State::Phase::Broken)
        throw CfbError(result::InvalidFunction, "Cannot set the class identifier of a partly written file");
    if (s.phase == State::Phase::Unwritten)
        s.rootClsid = clsid; // written with the empty file on close()
    else
        s.patchRootClsid(clsid);
}

void CompoundFile::copyTo(CompoundFile& destination, TreeDigest* sourceDigest) {
    State& src = *state_;
    State& dst = *destination.state_;
    if (&destination == this)
        throw CfbError(result::InvalidFunction, "Cannot copy a compound file into itself");
    if (src.phase == State::Phase::Broken)
        throw CfbError(result::InvalidFunction, "Cannot copy from a partly written compound file");
    if (dst.phase == State::Phase::Readable)
        throw CfbError(result::AccessDenied, "Copy destination already holds a compound file; only a new, "
                                             "empty file can receive a copy");
    if (dst.phase == State::Phase::Broken)
        throw CfbError(result::InvalidFunction, "Copy destination was partly written by a failed copy");

    // A copy carries the root's class id like every other attribute, replacing one set on the
    // destination before.
    CompoundFileWriter writer(*dst.device);
    try {
        if (src.minimalSize != 0 && !sourceDigest) {
            // Our own output (the temporary copy of a document): writing it anew would give the
            // very same bytes, so they are copied as they stand.
            copyBytes(*src.device, *dst.device, src.minimalSize);
        } else if (src.phase == State::Phase::Unwritten) {
            NoStreams none;
            const TreeNode root = emptyRoot(src.rootClsid);
            writer.write(root, none);
            if (sourceDigest)
                *sourceDigest = TreeDigest::read(root, none);
        } else if (sourceDigest) {
            CompoundFileReader& reader = src.ensureReader();
            // Reads of the file by position from two threads are safe where the system copies
            // between the two devices: both are files then.
            *sourceDigest = HashingCopy(writer, dst.device->copiesFrom(*src.device)).copy(reader);
            sourceDigest->setRootClassId(src.rootClsid);
        } else {
            // Not to be checked afterwards: no digest, but a fragmented file is still read front to
            // back in large windows rather than run by run.
            CompoundFileReader& reader = src.ensureReader();
            const std::unique_ptr<FileOrderCopy> inFileOrder = FileOrderCopy::plan(reader, reader.root(), nullptr);
            writer.write(reader.root(), reader, inFileOrder.get());
        }
    } catch (...) {
        dst.phase = State::Phase::Broken;
        throw;
    }
    if (sourceDigest) {
        // To be verified: the file is read back then, strictly; parsing it here as well would only
        // double the reads.
        dst.phase = State::Phase::Readable;
        dst.rootClsid = src.phase == State::Phase::Readable ? src.reader->root().clsid : src.rootClsid;
    } else {
        dst.phase = State::Phase::Broken; // until the reader accepts what was written
        dst.attachReader();
    }
    dst.minimalSize = dst.device->size();
    if (src.phase == State::Phase::Readable && src.rootClsid != dst.rootClsid)
        dst.patchRootClsid(src.rootClsid); // this file's class id was changed after it was opened
}

bool CompoundFile::matchesOwnCopy() {
    State& s = *state_;
    if (s.phase != State::Phase::Readable)
        return false;
    const std::uint64_t size = s.device->size();
    // Only a file of exactly the minimal size can be its own copy; the layout says so without
    // reading a stream.
    CompoundFileReader& reader = s.ensureReader();
    if (minimumFileSize(reader.root()) != size)
        return false;
    ComparingDevice comparison(*s.device);
    try {
        CompoundFileWriter(comparison).write(reader.root(), reader);
    } catch (const ComparingDevice::Differs&) {
        return false;
    }
    return comparison.size() == size;
}

std::uint64_t CompoundFile::measureCopy() {
    State& s = *state_;
    if (s.phase != State::Phase::Readable)
        throw CfbError(result::InvalidFunction, "Only an opened compound file can be measured");
    MeasuringDevice measure;
    CompoundFileReader& reader = s.ensureReader();
    return CompoundFileWriter(measure).write(reader.root(), reader).fileSize();
}

void CompoundFile::close() {
    complete();
    state_->device->flush();
}

void CompoundFile::complete() {
    State& s = *state_;
    if (s.phase == State::Phase::Broken)
        throw CfbError(result::WriteFault, "Compound file was not completely written");
    if (s.phase == State::Phase::Unwritten) {
        NoStreams none;
        try {
            CompoundFileWriter(*s.device).write(emptyRoot(s.rootClsid), none);
        } catch (...) {
            s.phase = State::Phase::Broken;
            throw;
        }
        s.attachReader();
    }
}

ByteDevice& CompoundFile::device() {
    return *state_->device;
}

} // namespace kelvamor::cfb
