#pragma once

#include "support/FileTimes.h"

#include <cstdint>
#include <filesystem>

namespace kelvamor::test {

// What the suites look at of a file, the same way on every system, from the system's own calls
// (not from the layer under test): which file a name leads to, how many names it has, and its
// times as the file system keeps them (nanoseconds on POSIX systems, 100 ns steps on Windows).
// A symbolic link is followed.
struct FileFacts {
    std::uint64_t volume = 0;
    std::uint64_t fileHigh = 0; // the file's number on its volume (inode, or file ID)
    std::uint64_t fileLow = 0;
    std::uint64_t links = 0;
    FileTime accessed;
    FileTime modified;
    // Moves on any change of the file: content, attributes, permissions, names (ctime, or the
    // change time that Windows keeps beside the others).
    FileTime changed;

    bool sameFileAs(const FileFacts& other) const {
        return volume == other.volume && fileHigh == other.fileHigh && fileLow == other.fileLow;
    }
};

// Throws std::runtime_error when the file cannot be looked at.
FileFacts factsOf(const std::filesystem::path& file);

// Sets the last access and modification times of the file. Throws std::runtime_error.
void setFileTimes(const std::filesystem::path& file, const FileTime& accessed, const FileTime& modified);

// Whether this process still has the file open: on POSIX systems a descriptor of it among the
// process's own; on Windows any handle of it that keeps others from opening it alone (a test's
// own files are open in no other program). Throws std::runtime_error when the file cannot be
// looked at.
bool openInThisProcess(const std::filesystem::path& file);

// Whether another program can write, rename or remove a document while a run holds it: on POSIX
// systems a run's lock is advisory and binds only other runs; on Windows the run's handle shares
// reading only, so the system refuses the other program (WindowsCompactionTest shows it).
bool heldDocumentsCanBeChangedByOthers();
inline constexpr const char* heldDocumentsStayUnchanged =
    "on Windows no other program can write, rename or remove a document while it is held (its handle shares "
    "reading only); WindowsCompaction.* shows the refusal and the changes made in the instant of the swap";

// Whether reading a file the program holds stamps its last-access time, so that the program puts
// the time back and the change time moves with it: Wine, whose reads go to a Linux file system
// that records them. Not on Linux (the program reads its user's files without stamping them) nor
// on Windows (the held handle asks the system not to stamp).
bool readsStampAccessTime();

// Whether files have POSIX permission bits for group and others; Windows has only the read-only
// attribute (which std::filesystem::permissions sets when every write bit goes).
bool filesHavePermissionBits();

// Whether a test can make symbolic links here: not on Windows, where the C++ library makes none
// and the system allows them only with a privilege tests do not have.
bool symbolicLinksCanBeMade();
inline constexpr const char* noSymbolicLinks =
    "symbolic links cannot be made here (Windows: not by the C++ library, and only with a privilege)";

} // namespace kelvamor::test
