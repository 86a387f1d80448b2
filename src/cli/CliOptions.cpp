#include "cli/CliOptions.h"

#include "compaction/DocumentTypes.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <cctype>

namespace kelvamor {

namespace {

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "2", "doc", ".doc", "*.doc" or "all"/"*.*": one of the nine document types.
int parseDocumentType(const std::string& value) {
    if (!value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
        if (value.size() <= 2) {
            const int index = std::stoi(value);
            if (index < static_cast<int>(DocumentTypes.size()))
                return index;
        }
        throw ECliUsageError("unknown document type \"" + value + "\" (0 to 8, or an extension)");
    }
    std::string wanted = lowerAscii(value);
    if (wanted == "all" || wanted == "*" || wanted == "*.*")
        return 0;
    if (wanted.rfind("*.", 0) == 0)
        wanted = wanted.substr(2);
    else if (wanted.rfind('.', 0) == 0)
        wanted = wanted.substr(1);
    for (std::size_t index = 1; index < DocumentTypes.size(); ++index)
        if (WideToUtf8(DocumentTypes[index].Mask) == "*." + wanted)
            return static_cast<int>(index);
    throw ECliUsageError("unknown document type \"" + value + "\" (0 to 8, or an extension)");
}

int parseJobs(const std::string& value) {
    if (!value.empty() && value.size() <= 3 &&
        std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int jobs = std::stoi(value);
        if (jobs >= 1 && jobs <= MaxJobs)
            return jobs;
    }
    throw ECliUsageError("job count \"" + value + "\" is not a number from 1 to " + std::to_string(MaxJobs));
}

} // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    CliOptions options;
    bool onlyPaths = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyPaths || argument.empty() || argument[0] != '-' || argument == "-") {
            options.Paths.push_back(argument);
            continue;
        }
        std::string name = argument;
        std::string value;
        bool hasValue = false;
        if (const auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            hasValue = true;
        }
        // The value of an option that takes one: after "=" or as the next argument.
        auto takeValue = [&](const char* what) {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    throw ECliUsageError("option " + name + " needs " + what);
                value = arguments[++i];
            }
            hasValue = false;
            if (value.empty())
                throw ECliUsageError("option " + name + " needs " + what);
            return value;
        };
        if (name == "--") {
            onlyPaths = true;
        } else if (name == "-h" || name == "--help") {
            options.Help = true;
        } else if (name == "-t" || name == "--type") {
            if (!hasValue) {
                if (i + 1 >= arguments.size())
                    throw ECliUsageError("option " + name + " needs a document type");
                value = arguments[++i];
            }
            options.DocumentType = parseDocumentType(value);
            hasValue = false;
        } else if (name == "-n" || name == "--no-subfolders") {
            options.IncludeSubfolders = false;
        } else if (name == "--subfolders") {
            options.IncludeSubfolders = true;
        } else if (name == "-d" || name == "--dry-run") {
            options.DryRun = true;
        } else if (name == "-q" || name == "--quiet") {
            options.Quiet = true;
        } else if (name == "-v" || name == "--list-failures") {
            options.ListFailures = true;
        } else if (name == "--no-verify") {
            options.Verify = false;
        } else if (name == "--backup") {
            options.BackupFolder = takeValue("a folder");
        } else if (name == "--report") {
            options.ReportFile = takeValue("a file name");
        } else if (name == "--json") {
            options.JsonReport = true;
        } else if (name == "-j" || name == "--jobs") {
            options.Jobs = parseJobs(takeValue("a number"));
        } else {
            throw ECliUsageError("unknown option \"" + argument + "\"");
        }
        if (hasValue)
            throw ECliUsageError("option " + name + " takes no value");
    }
    if (options.Help)
        return options;
    if (options.Paths.empty())
        throw ECliUsageError("no folder or document given");
    if (options.JsonReport && options.ReportFile.empty())
        throw ECliUsageError("--json needs --report FILE");
    return options;
}

std::string CliUsageText() {
    std::string types;
    for (std::size_t index = 0; index < DocumentTypes.size(); ++index)
        types += "                      " + std::to_string(index) + "  " + WideToUtf8(DocumentTypes[index].Mask) + "\n";
    return "Usage: kelvamor-compact [OPTION]... PATH...\n"
           "Makes compound documents (.doc .xls .ppt .mpp .pub .vsd .msg .msi ...) smaller by rewriting each\n"
           "one into a fresh, minimal file of the same name. Class identifier and file times are kept; a\n"
           "document is replaced only once its new file is complete, so it is never lost or half-written.\n"
           "\n"
           "PATH is a folder (its documents of the chosen type are compacted) or a document (compacted\n"
           "whatever its name). Documents that are read-only, damaged, in use by another kelvamor or open in\n"
           "an office program are left as they are.\n"
           "\n"
           "Options:\n"
           "  -t, --type TYPE     document type by number or extension (default 0, all files):\n" +
           types +
           "  -n, --no-subfolders only the folders named, not their subfolders\n"
           "  -d, --dry-run       report what would be saved; no document is changed\n"
           "  -q, --quiet         no progress bar and no result lines\n"
           "  -v, --list-failures list the documents that could not be compacted, with the reason\n"
           "      --no-verify     do not read each new file back before it replaces its document\n"
           "      --backup DIR    keep each replaced original under DIR, by its path below the folder\n"
           "                      given (an existing backup is never overwritten; that document is\n"
           "                      then left as it is)\n"
           "      --report FILE   write one line per examined file to FILE (tab-separated: path,\n"
           "                      compound, size before, size after, bytes saved, status, reason),\n"
           "                      sorted by path, and a closing #summary line\n"
           "      --json          write the report as JSON lines instead\n"
           "  -j, --jobs N        compact N documents at once (default 1)\n"
           "  -h, --help          show this text\n"
           "\n"
           "Before a new file replaces its document it is read back and every stream, class identifier,\n"
           "state bits and times are compared with the original; a difference leaves the document as it\n"
           "was and counts it as failed.\n"
           "\n"
           "A progress bar goes to standard error while it is a terminal. At the end three lines give the\n"
           "files examined, the compound documents found and the bytes saved. Ctrl+C stops after the\n"
           "documents in hand; a second Ctrl+C gives them up at once (they stay as they were). No\n"
           "document is ever left half-written, and no temporary file remains.\n"
           "\n"
           "Exit status: 0 success, 1 some documents could not be compacted, 2 wrong usage.\n";
}

} // namespace kelvamor
