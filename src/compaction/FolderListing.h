#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvamor {

enum class EntryKind { Files, Folders };

// The names of one folder's entries of a kind, in the order the system lists them. The list is
// taken whole before any of them is handled: compacting a document renames a new file into the
// folder, and a listing still open might then return that name a second time. `failure` is the
// system's error when the folder could not be listed (whole), else ERROR_SUCCESS; a folder with
// no matching entry, or one gone since it was seen, is no failure. Files never include our own
// temporaries; folders never include links to folders.
std::vector<std::u16string> ListFolder(const std::u16string& path, const std::u16string& mask, EntryKind kind,
                                       std::uint32_t& failure);

// Why a folder could not be listed, for the report.
std::string ListingFailureText(std::uint32_t error);

} // namespace kelvamor
