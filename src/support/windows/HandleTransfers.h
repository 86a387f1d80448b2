#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <windows.h>

namespace kelvamor {

// Whole reads and writes by position on a file handle (a read is short only at the end), or
// EFileError naming what. Positional transfers on one handle may come from several threads.
std::uint64_t HandleSize(HANDLE file, const std::string& what);
std::size_t HandleReadAt(HANDLE file, const std::string& what, std::uint64_t offset, std::span<std::uint8_t> data);
void HandleWriteAt(HANDLE file, const std::string& what, std::uint64_t offset, std::span<const std::uint8_t> data);
// Flushes the file's data and metadata to disk.
void HandleFlush(HANDLE file, const std::string& what);
// Copies the whole content of source over destination and cuts destination to its length.
void HandleCopyContent(HANDLE source, const std::string& sourceWhat, HANDLE destination,
                       const std::string& destinationWhat);

} // namespace kelvamor
