/*
 * Serves a held document as a read-only byte device. Every read checks the stop request and
 * reports itself to the read hook, then is answered from an in-memory copy loaded by the first
 * read, or straight from the file. File errors are raised again as engine errors tagged as reads.
 */
#include "compaction/HeldFileDevice.h"

#include "compaction/FileAccessHooks.h"
#include "compaction/StopRequest.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/HeldFile.h"

#include <algorithm>

namespace kelvamor {

std::uint64_t HeldFileDevice::size() const {
    try {
        return file_.size();
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Read);
    }
}

void HeldFileDevice::loadWhole() {
    if (!wholeWanted_)
        return;
    const std::uint64_t size = file_.size();
    if (size > WholeFileLimit)
        return;
    // Shrunk to what the read returned, so a short read leaves a shorter copy, and reads past it
    // answer 0 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    bytes.resize(file_.readAt(0, bytes));
    whole_ = std::move(bytes);
    servedFromMemory_ = true;
}

std::size_t HeldFileDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    if (stop_)
        stop_->throwIfGivenUp();
    // Reported before loading, so the hook sees each requested read even when memory serves it.
    notifyDeviceRead({DeviceRole::Document, offset, data.size()});
    try {
        // A failed load (thrown out of call_once) is tried again by the next read.
        std::call_once(loadOnce_, [this] { loadWhole(); });
        if (servedFromMemory_) {
            if (offset >= whole_.size())
                return 0;
            // E.g. whole_ of 1000 bytes, offset 900 and 512 wanted: 100 bytes are copied.
            const std::size_t n = std::min(data.size(), static_cast<std::size_t>(whole_.size() - offset));
            std::copy_n(whole_.begin() + static_cast<std::ptrdiff_t>(offset), n, data.begin());
            return n;
        }
        return file_.readAt(offset, data);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Read);
    }
}

void HeldFileDevice::writeAt(std::uint64_t, std::span<const std::uint8_t>) {
    throw cfb::CfbError(cfb::result::AccessDenied, "A document is replaced, never written over: " + file_.what());
}

} // namespace kelvamor
