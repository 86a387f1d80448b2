#include "support/FileSystemFlush.h"

#include "support/posix/HeldFilePlatform.h"

namespace kelvamor {

// Both calls go through the witness file's descriptor, whose file system syncfs covers.
bool FileSystemFlush::reliable() const {
    return witness_.platform().file.fileSystemSyncReliable();
}

bool FileSystemFlush::flush() {
    return witness_.platform().file.syncFileSystem();
}

} // namespace kelvamor
