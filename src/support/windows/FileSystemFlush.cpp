#include "support/FileSystemFlush.h"

namespace kelvamor {

// Windows flushes a whole volume only for administrators (FlushFileBuffers on the volume's handle),
// and nothing reports the write errors of other files through it: each new file is flushed on its
// own (ReplacementFile::makeDurable).
bool FileSystemFlush::reliable() const {
    return false;
}

bool FileSystemFlush::flush() {
    return false;
}

} // namespace kelvamor
