#pragma once

#include "runtime/Exception.h"

#include <string>
#include <vector>

namespace kelvamor {

// A command line that cannot be run; the message says what is wrong.
class ECliUsageError : public Exception {
public:
    using Exception::Exception;
};

// What kelvamor-compact was asked to do.
struct CliOptions {
    std::vector<std::string> Paths; // folders and documents, as given
    int DocumentType = 0;           // index into DocumentTypes
    bool IncludeSubfolders = true;
    bool DryRun = false;
    bool Quiet = false;
    bool ListFailures = false;
    bool Help = false;
};

// Reads the arguments after the program name. Raises ECliUsageError for an unknown option, a
// missing or unknown document type, or no path at all (unless help was asked for).
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string CliUsageText();

} // namespace kelvamor
