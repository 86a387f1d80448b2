/*
 * Maps result codes to their message text by a linear search of one fixed table; a code not in the
 * table gives an empty view.
 */
#include "compaction/cfb/ResultCode.h"

#include <array>
#include <utility>

namespace kelvamor::cfb {

std::string_view resultText(HResult code) {
    // The array's size, 19, has to match the number of entries listed; a function-local static
    // constexpr table is fixed at compile time and costs nothing per call.
    static constexpr std::array<std::pair<HResult, std::string_view>, 19> table{{
        {result::Ok, "The operation completed successfully"},
        {result::False, "The file exists but is not a compound file"},
        {result::Fail, "Unspecified failure"},
        {result::OutOfMemory, "Not enough memory to complete the operation"},
        {result::InvalidFunction, "The operation is not supported on this storage"},
        {result::FileNotFound, "The file could not be found"},
        {result::PathNotFound, "The path could not be found"},
        {result::AccessDenied, "Access denied"},
        {result::WriteFault, "A disk error occurred while writing"},
        {result::ReadFault, "A disk error occurred while reading"},
        {result::ShareViolation, "The file is in use: a sharing violation occurred"},
        {result::LockViolation, "The file is locked by another process"},
        {result::FileAlreadyExists, "The file already exists"},
        {result::DiskFull, "There is not enough space on the disk"},
        {result::InvalidHeader, "The file's header is not a valid compound file header"},
        {result::InvalidName, "The name is not a valid storage or stream name"},
        {result::NotCurrent, "The file was changed by another program since it was opened"},
        {result::DocfileCorrupt, "The compound file is corrupt"},
        {result::InvalidOwner, "The file's owner or group cannot be given to another file by this user"},
    }};
    // Each value appears once, so the first match is the only one.
    for (const auto& [value, text] : table)
        if (value == code)
            return text;
    // A default-constructed string_view has size 0, which callers can test for.
    return {};
}

} // namespace kelvamor::cfb
