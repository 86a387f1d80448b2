#pragma once

#include "support/WideFiles.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kelvamor {

enum class TWholeFileRead { Done, ReadFailed, TooLarge };

// Reads an open file from its current position to the end into bytes. Stops with TooLarge as soon
// as more than limit bytes arrive, so a huge or growing file never decides how much memory is
// taken.
TWholeFileRead ReadWholeFile(TFileHandle& file, std::string& bytes, std::size_t limit);

// Replaces the file at path by bytes so that at every moment the file holds either its old content
// or all of the new one: the bytes go to a new file in the same folder, reach the disk, and only
// then take the name. A crash or a full disk half-way thus never leaves an empty or cut settings
// file. The new file keeps the permission bits of the one it replaces; a file without any write
// permission is not replaced; a symbolic link is followed and its target replaced. False (with
// nothing changed and no temporary left) on any failure.
bool WriteWholeFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes);

} // namespace kelvamor
