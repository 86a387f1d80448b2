#pragma once

#include <cstdint>
#include <string>

#include "support/FindRecord.h"

namespace kelvamor {

// The find data of the entry `path` (relative to the open folder `folderFd`, or AT_FDCWD), named
// `name` in the result. A symbolic link is the reparse point with its target's kind, size and
// times; a dangling one keeps its own. On failure returns false and the Windows error code.
bool ReadEntryInfo(int folderFd, const char* path, std::u16string name, TFindData& data, std::uint32_t& error);

// Attribute bits for the mode and name of an entry (without the reparse bit).
std::uint32_t AttributesFromMode(unsigned mode, const std::u16string& name);

} // namespace kelvamor
