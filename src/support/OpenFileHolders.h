#pragma once

#include "support/FileKey.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelvamor {

// Which of some files other processes hold open, as one look at the system's processes sees them
// (on Linux, their open descriptors under /proc). Only processes this user may look into are seen:
// every process for the superuser, else this user's own. A file another user's process holds, a
// file only mapped into memory and not kept open, and a process that opens the file after the look
// are not seen. The program's own process is never counted.
class OpenFileHolders {
public:
    struct Holder {
        std::int64_t process = 0; // the system's number for it
        std::string program;      // its short name, as the system keeps it; may be empty
    };

    // Looks once at every visible process for the files given. Never raises: a process that goes
    // away meanwhile, or cannot be looked into, simply holds nothing.
    static OpenFileHolders find(const std::vector<FileKey>& files);

    // A process holding file open, or nullptr when none was seen.
    const Holder* holderOf(const FileKey& file) const;

private:
    std::map<FileKey, Holder> held_;
};

} // namespace kelvamor
