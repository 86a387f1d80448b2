#pragma once

#include "compaction/FileResult.h"

#include <string>
#include <vector>

namespace kelvamor {

// Removes the temporary files that an interrupted run left in folder, each one only when it is
// proven ours and not needed: the document it belongs to is beside it and whole (a compound file
// whose whole structure reads). Answers one result for each leftover found: LeftoverRemoved, or
// LeftoverKept with the reason it stays. documentName (a name in folder): only that document's
// leftovers; empty for all of them. Never raises.
std::vector<FileResult> RemoveLeftovers(const std::u16string& folder, const std::u16string& documentName = {});

// Whether the file is a compound document whose whole structure reads, so that nothing else is
// needed to have its content. Never raises; a document another instance of the program holds
// alone is not looked at (false).
bool IsWholeDocument(const std::u16string& fileName);

} // namespace kelvamor
