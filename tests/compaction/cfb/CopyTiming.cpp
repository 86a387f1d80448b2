// Manual measurement, not a test: copies a compound file between files through the engine, as the
// compactor does, and prints the time; or writes a synthetic file with one huge stream of zeros
// as a sparse file (for the version-4 and range-lock layout, checked with the shared tools).
//
//   cfb_copy_timing copy SOURCE DESTINATION
//   cfb_copy_timing synthetic STREAM_BYTES DESTINATION
//
// Compare with `cp SOURCE X` and `/usr/bin/time -v` for the peak resident memory.

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/CompoundFile.h"
#include "compaction/cfb/CompoundFileWriter.h"
#include "compaction/cfb/WriterTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using namespace kelvamor::cfb;

// A plain file under a ByteDevice, with pread/pwrite. With skipZeros, buffers of zeros are not
// written, which leaves holes: a sparse file.
class PosixFileDevice : public ByteDevice {
public:
    // The mode 0644 takes effect only when O_CREAT creates the file, and any failure of open,
    // whatever its cause, is reported as FileNotFound with the path.
    PosixFileDevice(const char* path, int flags, bool skipZeros = false)
        : fd_(::open(path, flags, 0644)), skipZeros_(skipZeros) {
        if (fd_ < 0)
            throw CfbError(result::FileNotFound, std::string("cannot open ") + path);
    }
    ~PosixFileDevice() override { ::close(fd_); }
    // The size is the larger of the file's real end and end_. Zero buffers skipped in sparse mode
    // leave the file shorter than what was logically written until flush sets its length. Example:
    // 4096 zero bytes written at offset 0 with skipZeros give an lseek end of 0 but an end_ of
    // 4096, so size reports 4096.
    std::uint64_t size() const override {
        return static_cast<std::uint64_t>(std::max<off_t>(::lseek(fd_, 0, SEEK_END), end_));
    }
    // pread may return fewer bytes than asked, so the loop continues from where it stopped. At end
    // of file (n == 0) it stops and returns the short count, which the caller sees as less than
    // data.size().
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) override {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (n < 0)
                throw CfbError(result::ReadFault, "read failed");
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        // end_ grows before the zero check, so a skipped buffer still counts toward the logical
        // length that size and flush use.
        end_ = std::max<off_t>(end_, static_cast<off_t>(offset + data.size()));
        if (skipZeros_ && std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 0; }))
            return;
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (n < 0)
                throw CfbError(result::DiskFull, "write failed");
            done += static_cast<std::size_t>(n);
        }
    }
    // The file's length is set to end_. This creates the trailing hole when the last buffers were
    // zeros, and it cuts off any older bytes past the highest one written.
    void flush() override {
        if (::ftruncate(fd_, end_) != 0)
            throw CfbError(result::WriteFault, "truncate failed");
    }

private:
    int fd_;
    bool skipZeros_;
    // One past the highest byte offset written so far, or 0 before the first write.
    off_t end_ = 0;
};

// Supplies every stream's content as node.size zero bytes, so a file with a huge stream can be
// built without real data.
class ZeroSource : public StreamSource {
public:
    std::unique_ptr<StreamReader> openStream(const TreeNode& node) override {
        struct Zeros : StreamReader {
            // The number of bytes still to hand out. Once it reaches 0, read returns 0, which ends
            // the stream.
            std::uint64_t left;
            explicit Zeros(std::uint64_t n) : left(n) {}
            std::size_t read(std::span<std::uint8_t> data) override {
                // Example: with 10 bytes left and a 4096-byte buffer, n is 10; ten zeros are
                // written, 10 is returned, and the next call returns 0.
                const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, data.size()));
                std::fill_n(data.begin(), n, std::uint8_t{0});
                left -= n;
                return n;
            }
        };
        return std::make_unique<Zeros>(node.size);
    }
};

} // namespace

// Exits with 2 on a wrong argument count or an unknown mode, with 1 when the engine throws
// CfbError, and with 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: cfb_copy_timing copy SOURCE DESTINATION | synthetic STREAM_BYTES DESTINATION\n";
        return 2;
    }
    const std::string mode = argv[1];
    try {
        // The clock starts before the source is opened, so the elapsed time covers opening,
        // validation, copying and closing.
        const auto start = std::chrono::steady_clock::now();
        if (mode == "copy") {
            auto source = CompoundFile::open(std::make_unique<PosixFileDevice>(argv[2], O_RDONLY));
            // The time up to here, spent opening and validating the source, is printed separately
            // from the total.
            const auto opened = std::chrono::steady_clock::now();
            auto destination =
                CompoundFile::create(std::make_unique<PosixFileDevice>(argv[3], O_RDWR | O_CREAT | O_TRUNC));
            source->copyTo(*destination);
            // The destination is closed before the clock is read again, so whatever close does is
            // part of the elapsed time.
            destination->close();
            const std::chrono::duration<double> openSeconds = opened - start;
            std::cout << "open and validate " << openSeconds.count() << " s\n";
        } else if (mode == "synthetic") {
            // The third argument, true, turns on skipZeros: the zero stream data becomes holes in
            // a sparse file.
            PosixFileDevice out(argv[3], O_RDWR | O_CREAT | O_TRUNC, true);
            ZeroSource zeros;
            const MinimalLayout layout =
                CompoundFileWriter(out).write(kelvamor::test::makeFlatTree({std::stoull(argv[2]), 100, 0}), zeros);
            // flush must come after write: when the file's tail was skipped zeros, only ftruncate
            // brings the file to its full length.
            out.flush();
            std::cout << "version " << layout.majorVersion() << ", " << layout.fileSize() << " bytes, range lock "
                      << layout.hasRangeLockSector() << "\n";
        } else {
            std::cerr << "unknown mode " << mode << "\n";
            return 2;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::cout << "elapsed " << seconds.count() << " s\n";
    } catch (const CfbError& e) {
        // The result code is printed in hex, followed by the engine's message.
        std::cerr << "error 0x" << std::hex << static_cast<std::uint32_t>(e.code()) << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
