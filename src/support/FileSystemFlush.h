#pragma once

namespace kelvamor {

class HeldFile;

// One flush to disk of a whole file system, standing for the flushes of every new file written on
// it since the held document it goes through was opened: for a batch of replacements whose
// documents lie on one file system, one call instead of one per new file.
class FileSystemFlush {
public:
    // Through witness, a document on that file system held open since before the new files were
    // written.
    explicit FileSystemFlush(const HeldFile& witness) : witness_(witness) {}

    // Whether flush() can be trusted to flush every file and to report every write error the file
    // system met since the witness was opened (only some local file systems, on recent systems).
    bool reliable() const;
    // Flushes the file system; false, with nothing done, where the system has no such call. Throws
    // EFileError on a write error.
    bool flush();

private:
    const HeldFile& witness_;
};

} // namespace kelvamor
