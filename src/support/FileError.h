#pragma once

#include "runtime/Exception.h"

#include <string>

namespace kelvamor {

// A failed file-system call of the replacement and temporary files: the operation and path in the
// message, the system's error number beside it so that callers can tell "disk full" from "access
// denied" without parsing text.
class EFileError : public Exception {
public:
    EFileError(const std::string& operation, int errorNumber);
    int ErrorNumber;
};

// A file that another program changed, replaced or removed while this program was rewriting it:
// it is left as the other program left it. ErrorNumber is EBUSY.
class EFileChanged : public EFileError {
public:
    explicit EFileChanged(const std::string& what);
};

// A file whose owner or group the program may not give to the file that is to replace it (only
// the superuser gives files away, and a user keeps only groups of their own): replacing it would
// hand it to someone else, so it is left as it is. ErrorNumber is EPERM.
class EOwnerNotKept : public EFileError {
public:
    explicit EOwnerNotKept(const std::string& what);
};

} // namespace kelvamor
