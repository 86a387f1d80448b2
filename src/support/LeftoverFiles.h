#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvamor {

// A temporary file of ours that a run which was killed or lost its power left in a folder (see
// TemporaryFile and ReplacementFile): the new content of a document that never took its place, or
// the old content of one that did and was not removed yet.
struct LeftoverFile {
    std::filesystem::path path;
    // The document whose name it carries the mark of; empty when there is none in the folder.
    std::filesystem::path document;
    bool removed = false;
    std::string reason; // why it is not needed (removed) or why it was left
};

// Whether a document is whole: its content complete and sound, so that a leftover beside it that
// belongs to it is not needed.
using DocumentWholeCheck = std::function<bool(const std::filesystem::path& document)>;

// Looks for leftovers of ours in folder and removes each one that is proven ours and not needed:
// a regular file of this user (any, for the superuser) under one of our temporary names carrying
// the mark of a document in the same folder, that no running instance of the program holds (its
// lock is free), with that document whole. One that cannot be proven so is left and answered
// with the reason. Files of a run still at work are passed over and not answered. documentName:
// when not empty, only the leftovers of that document (a name in folder) are looked at.
// Never raises: a folder that cannot be read answers nothing.
std::vector<LeftoverFile> SweepLeftovers(const std::filesystem::path& folder, const DocumentWholeCheck& documentWhole,
                                         const std::string& documentName = {});

} // namespace kelvamor
