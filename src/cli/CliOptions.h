#pragma once

#include "runtime/Exception.h"

#include <string>
#include <vector>

namespace kelvamor {

// A command line that cannot be run; the message says what is wrong, in the user's language.
class ECliUsageError : public Exception {
public:
    using Exception::Exception;
};

inline constexpr int MaxJobs = 64;

// What kelvamor-compact was asked to do.
struct CliOptions {
    std::vector<std::string> Paths; // folders and documents, as given
    int DocumentType = 0;           // index into DocumentTypes
    bool IncludeSubfolders = true;
    bool DryRun = false;
    bool Quiet = false;
    bool ListFailures = false;
    bool Help = false;
    bool Version = false;
    bool Verify = true;       // read every new file back before it replaces a document
    std::string BackupFolder; // keep each replaced original there; empty for none
    std::string ReportFile;   // write a row per examined file there; empty for none
    bool JsonReport = false;  // the report as JSON lines instead of tab-separated values
    int Jobs = 1;             // documents compacted at once
    // Lists of further paths, one per line or (NullSeparated) ended by NUL; "-" is standard input.
    std::vector<std::string> FileLists;
    bool NullSeparated = false;
};

// Reads the arguments after the program name the GNU way (getopt_long): short options may be
// bundled (-qn, -j4), long ones abbreviated while the abbreviation is unambiguous, values follow
// as "--name=value" or as the next argument, and "--" ends the options. Raises ECliUsageError for
// an unknown or ambiguous option, a value given to an option that takes none, a missing or unknown
// document type, a missing value, a job count outside 1 to MaxJobs, --json without --report,
// --null without --files-from, or no path and no list at all (unless help or the version was asked
// for).
CliOptions ParseCliOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string CliUsageText();
// The text of --version.
std::string CliVersionText();

} // namespace kelvamor
