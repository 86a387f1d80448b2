#include "compaction/ReplacementDevice.h"

#include "compaction/FileAccessHooks.h"
#include "compaction/HeldFileDevice.h"
#include "compaction/StopRequest.h"
#include "compaction/SystemResult.h"
#include "compaction/cfb/CfbError.h"
#include "support/FileError.h"
#include "support/HeldFile.h"
#include "support/NativePath.h"
#include "support/ReplacementFile.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace kelvamor {

std::unique_ptr<ReplacementDevice> ReplacementDevice::create(const std::u16string& name) {
    notifyFileOpened(name);
    try {
        return std::unique_ptr<ReplacementDevice>(
            new ReplacementDevice(std::make_unique<ReplacementFile>(ToFilesystemPath(name)), nullptr, nullptr));
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Open);
    }
}

std::unique_ptr<ReplacementDevice> ReplacementDevice::create(const HeldFile& document, const StopRequest* stop) {
    try {
        auto file = std::make_unique<ReplacementFile>(document);
        file->keepTimes(document.times());
        return std::unique_ptr<ReplacementDevice>(new ReplacementDevice(std::move(file), &document, stop));
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Open);
    }
}

ReplacementDevice::ReplacementDevice(std::unique_ptr<ReplacementFile> file, const HeldFile* document,
                                     const StopRequest* stop)
    : file_(std::move(file)), document_(document), stop_(stop) {}
ReplacementDevice::~ReplacementDevice() = default;

std::uint64_t ReplacementDevice::size() const {
    try {
        return file_->size();
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Read);
    }
}

void ReplacementDevice::throwIfGivenUp() const {
    if (stop_)
        stop_->throwIfGivenUp();
}

std::size_t ReplacementDevice::readAt(std::uint64_t offset, std::span<std::uint8_t> data) {
    throwIfGivenUp();
    notifyDeviceRead({DeviceRole::Replacement, offset, data.size()});
    try {
        return file_->readAt(offset, data);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Read);
    }
}

void ReplacementDevice::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    throwIfGivenUp();
    notifyDeviceWrite({DeviceRole::Replacement, offset, data.size()});
    try {
        if (writeAlterationInstalled()) {
            std::vector<std::uint8_t> altered(data.begin(), data.end());
            alterDeviceWrite({DeviceRole::Replacement, offset, data.size()}, altered);
            file_->writeAt(offset, altered);
        } else {
            file_->writeAt(offset, data);
        }
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
    noteWritten(offset, data.size());
}

bool ReplacementDevice::documentChanged() const {
    return document_ && document_->changedSinceOpened();
}

bool ReplacementDevice::copiesFrom(const cfb::ByteDevice& source) const {
    // A test's alteration of the written bytes needs the bytes to pass through here.
    return systemCopies_ && !writeAlterationInstalled() && document_ && source.openFile() == document_;
}

void ReplacementDevice::copyFrom(cfb::ByteDevice& source, std::uint64_t sourceOffset, std::uint64_t offset,
                                 std::uint64_t length) {
    // One step at a time, each told as one write before it happens (a hook that fails it fails the
    // copy as it would a write), with the give-up request checked between.
    while (length > 0) {
        const std::uint64_t step = std::min(length, StopRequest::CheckStep);
        if (!copiesFrom(source)) {
            // A read-and-write copy checks the request at each of its reads and writes.
            ByteDevice::copyFrom(source, sourceOffset, offset, length);
            return;
        }
        throwIfGivenUp();
        notifyDeviceWrite({DeviceRole::Replacement, offset, static_cast<std::size_t>(step)});
        std::optional<std::uint64_t> copied;
        try {
            copied = file_->copyFrom(*document_, sourceOffset, offset, step);
        } catch (const EFileError& error) {
            throw EngineError(error, FileOperation::Write);
        }
        if (!copied) {
            // This file system cannot (nothing was copied): read and write, here and for the rest
            // of the file.
            systemCopies_ = false;
            continue;
        }
        if (*copied < step)
            throw cfb::CfbError(cfb::result::ReadFault, "The document " + document_->what() + " ends at byte " +
                                                            std::to_string(sourceOffset + *copied) +
                                                            " while it is copied");
        noteWritten(offset, step);
        sourceOffset += step;
        offset += step;
        length -= step;
    }
}

void ReplacementDevice::noteWritten(std::uint64_t offset, std::uint64_t length) {
    // The writer mostly goes front to back, but a document copied in the order its sectors lie
    // writes each window's runs all over the new file: what counts is how much was written since
    // the disk was last asked, and the span it lies in. A span written only here and there is left
    // until it is (nearly) full: a page that two runs share would go to disk after the first run
    // and then again after the second, and such pages, one for about every run, cost more than
    // the early start gains.
    unsentFrom_ = std::min(unsentFrom_, offset);
    unsentTo_ = std::max(unsentTo_, offset + length);
    unsentBytes_ += length;
    if (unsentBytes_ < WritebackStep || unsentBytes_ < (unsentTo_ - unsentFrom_) / 10 * 9)
        return;
    // Advice only: the flush before the swap still decides that the content is on disk.
    file_->startWriteback(unsentFrom_, unsentTo_ - unsentFrom_);
    unsentFrom_ = UINT64_MAX;
    unsentTo_ = 0;
    unsentBytes_ = 0;
}

void ReplacementDevice::flush() {
    finish();
    makeDurable();
}

void ReplacementDevice::commit() {
    finish();
    makeDurable();
    notifyBeforeSwap(targetName());
    try {
        file_->swap(true);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
}

void ReplacementDevice::finish() {
    try {
        file_->finish();
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
}

void ReplacementDevice::makeDurable() {
    try {
        file_->makeDurable();
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
}

void ReplacementDevice::markDurable() {
    file_->markDurable();
}

void ReplacementDevice::swap() {
    notifyBeforeSwap(targetName());
    try {
        file_->swap(false);
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
}

void ReplacementDevice::settle() {
    try {
        file_->settle();
    } catch (const EFileError& error) {
        throw EngineError(error, FileOperation::Write);
    }
}

std::u16string ReplacementDevice::targetName() const {
    return FromFilesystemPath(file_->target());
}

} // namespace kelvamor
