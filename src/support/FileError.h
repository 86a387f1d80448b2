#pragma once

#include "runtime/Exception.h"

#include <string>

namespace kelvamor {

// What kind of refusal a failed file operation is, beside the system's error number.
enum class FileFailure {
    System,       // the system refused; ErrorNumber says why
    Changed,      // another program changed, replaced or removed the file while this program was
                  // rewriting it: it is left as the other program left it (ErrorNumber EBUSY)
    OwnerNotKept, // the file's owner or group cannot be given to the file that is to replace it
                  // (only the superuser gives files away, and a user keeps only groups of their
                  // own): replacing it would hand it to someone else, so it is left (EPERM)
};

// The platform layer's one error: a failed operation on a file, the operation and path in the
// message, the kind of failure and the system's error number (in errno's terms) beside it so that
// callers can tell "disk full" from "access denied" or "changed meanwhile" without parsing text.
class EFileError : public Exception {
public:
    EFileError(const std::string& operation, int errorNumber);
    // A file changed by another program meanwhile (FileFailure::Changed); what is the whole message.
    static EFileError Changed(const std::string& what);
    // A file whose owner could not be kept (FileFailure::OwnerNotKept); what is the whole message.
    static EFileError OwnerNotKept(const std::string& what);

    int ErrorNumber;
    FileFailure Failure = FileFailure::System;
};

} // namespace kelvamor
