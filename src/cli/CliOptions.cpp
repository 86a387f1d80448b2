/*
 * Turns kelvamor-compact's arguments into CliOptions with getopt_long and builds its help and
 * version texts. ParseCliOptions copies the arguments into an ArgumentVector and feeds
 * getopt_long's results through a switch that fills the options. Anything refused goes to refusal
 * for a message in the user's language, and the option combinations are checked at the end.
 * findOption, optionName and longOptionsStartingWith read the LongOptions table to name an option
 * as the user wrote it. optind, opterr, optarg and optopt are getopt's shared globals, so each
 * parse resets them first.
 */
#include "cli/CliOptions.h"

#include "cli/CliTexts.h"
#include "compaction/DocumentTypes.h"
#include "runtime/Version.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include <getopt.h>

namespace kelvamor {

namespace {

// Serves as argv[0] for getopt_long and opens the --version line.
constexpr const char* CommandName = "kelvamor-compact";

// Options without a short form are told apart by codes above every character.
enum LongOnlyOption : int {
    // Starting at 256 keeps these codes apart from any char a short option can return, and
    // optionName treats every code from OptionSubfolders up as long-only.
    OptionSubfolders = 256,
    OptionNoVerify,
    OptionBackup,
    OptionReport,
    OptionJson,
    OptionFilesFrom,
    OptionVersion,
};

// An option with a short form uses its letter as val, so getopt_long returns the same code for -t
// and --type; the all-null entry ends the table both for getopt_long and for the loops here.
const option LongOptions[] = {
    {"type", required_argument, nullptr, 't'},
    {"no-subfolders", no_argument, nullptr, 'n'},
    {"subfolders", no_argument, nullptr, OptionSubfolders},
    {"dry-run", no_argument, nullptr, 'd'},
    {"quiet", no_argument, nullptr, 'q'},
    {"list-failures", no_argument, nullptr, 'v'},
    {"no-verify", no_argument, nullptr, OptionNoVerify},
    {"backup", required_argument, nullptr, OptionBackup},
    {"report", required_argument, nullptr, OptionReport},
    {"json", no_argument, nullptr, OptionJson},
    {"jobs", required_argument, nullptr, 'j'},
    {"files-from", required_argument, nullptr, OptionFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OptionVersion},
    {nullptr, 0, nullptr, 0},
};

// "-": paths come back in their place among the options (code 1), whatever POSIXLY_CORRECT says;
// ":": a missing value comes back as ':' rather than '?', and getopt prints nothing itself.
constexpr const char* ShortOptions = "-:t:ndqvj:0h";

// Linear search by code; a letter with no long option, or an unknown letter, gives nullptr.
const option* findOption(int code) {
    for (const option* entry = LongOptions; entry->name != nullptr; ++entry)
        if (entry->val == code)
            return entry;
    return nullptr;
}

// The option as the user wrote it: its long name when the argument was a long option (perhaps
// abbreviated), else its letter.
std::string optionName(int code, const char* argument) {
    // For example, code 't' with argument "--ty=doc" gives "--type", but with "-qt" it gives "-t";
    // long-only codes always give their long name.
    const option* entry = findOption(code);
    if (entry != nullptr &&
        (code >= OptionSubfolders || (argument != nullptr && std::string_view(argument).rfind("--", 0) == 0)))
        return std::string("--") + entry->name;
    return std::string("-") + static_cast<char>(code);
}

// The long options whose names begin with what the argument gives before any "=".
std::vector<std::string> longOptionsStartingWith(std::string_view argument) {
    // Drops the two leading dashes and any "=value": "--no" gives --no-subfolders and --no-verify,
    // and "--s=x" gives --subfolders. Sorting keeps the order of the listed names stable in the
    // message.
    std::string_view prefix = argument.substr(2);
    prefix = prefix.substr(0, prefix.find('='));
    std::vector<std::string> names;
    for (const option* entry = LongOptions; entry->name != nullptr; ++entry)
        if (std::string_view(entry->name).rfind(prefix, 0) == 0)
            names.push_back(std::string("--") + entry->name);
    std::sort(names.begin(), names.end());
    return names;
}

// Picks the message by the kind of value the option takes; every other code, --report and
// --files-from among them, needs a file name.
const char* missingValueKey(int code) {
    switch (code) {
    case 't':
        return "SCliOptionNeedsType";
    case OptionBackup:
        return "SCliOptionNeedsFolder";
    case 'j':
        return "SCliOptionNeedsNumber";
    default:
        return "SCliOptionNeedsFileName";
    }
}

std::string lowerAscii(std::string text) {
    // The lambda takes unsigned char so that bytes above 127 reach std::tolower as non-negative
    // values, as it requires.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool allDigits(const std::string& value) {
    // An empty value counts as no number, so neither parseDocumentType nor parseJobs reads it as
    // one.
    return !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "2", "doc", ".doc", "*.doc" or "all"/"*.*": one of the nine document types.
int parseDocumentType(const std::string& value) {
    const auto unknown = [&] { return ECliUsageError(CliFormat("SCliUnknownDocumentType", {value})); };
    if (allDigits(value)) {
        // Allowing at most two digits keeps std::stoi from overflowing: "5" gives 5 when there are
        // more than five types, while "123" or "007" is refused as unknown.
        if (value.size() <= 2) {
            const int index = std::stoi(value);
            if (index < static_cast<int>(DocumentTypes.size()))
                return index;
        }
        throw unknown();
    }
    std::string wanted = lowerAscii(value);
    // These spellings choose index 0 without looking at its mask, which is why the loop below
    // starts at 1.
    if (wanted == "all" || wanted == "*" || wanted == "*.*")
        return 0;
    // "*.DOC", ".doc" and "doc" all reduce to "doc", and each mask is then compared with "*.doc".
    if (wanted.rfind("*.", 0) == 0)
        wanted = wanted.substr(2);
    else if (wanted.rfind('.', 0) == 0)
        wanted = wanted.substr(1);
    for (std::size_t index = 1; index < DocumentTypes.size(); ++index)
        if (WideToUtf8(DocumentTypes[index].Mask) == "*." + wanted)
            return static_cast<int>(index);
    throw unknown();
}

int parseJobs(const std::string& value) {
    // At most three digits reach std::stoi. "064" gives 64, while "0", "65" and "1000" are
    // refused, and the message names the allowed range.
    if (allDigits(value) && value.size() <= 3) {
        const int jobs = std::stoi(value);
        if (jobs >= 1 && jobs <= MaxJobs)
            return jobs;
    }
    throw ECliUsageError(CliFormat("SCliBadJobCount", {value, std::to_string(MaxJobs)}));
}

// What getopt_long refused, in our words. `argument` is the argument getopt_long stepped over
// last: for a long option it is the option itself.
ECliUsageError refusal(int result, int code, const char* argument) {
    // A missing value comes back as ':' with optopt naming the option; has_arg tells it apart from
    // a value given to an option that takes none.
    if (result == ':') {
        // The BSD getopt_long of other systems (Windows' mingw-w64 among them) says so also of a
        // value given to an option that takes none.
        const option* entry = findOption(code);
        if (entry != nullptr && entry->has_arg == no_argument)
            return ECliUsageError(CliFormat("SCliOptionTakesNoValue", {optionName(code, argument)}));
        return ECliUsageError(CliFormat(missingValueKey(code), {optionName(code, argument)}));
    }
    // Example: "--no" matches two names, so the ambiguity message shows "--no" and
    // "--no-subfolders, --no-verify"; "--bogus=1" matches none and is reported whole, "=1"
    // included.
    if (code == 0) {
        // An unknown or ambiguous long option: getopt_long tells both apart only in its own message.
        const std::string given = argument != nullptr ? argument : "";
        const std::vector<std::string> candidates = longOptionsStartingWith(given);
        if (candidates.size() > 1) {
            std::string list;
            for (const std::string& name : candidates)
                list += (list.empty() ? "" : ", ") + name;
            return ECliUsageError(CliFormat("SCliAmbiguousOption", {given.substr(0, given.find('=')), list}));
        }
        return ECliUsageError(CliFormat("SCliUnknownOption", {given}));
    }
    if (findOption(code) != nullptr) // a known long option given "=value" it does not take
        return ECliUsageError(CliFormat("SCliOptionTakesNoValue", {optionName(code, argument)}));
    // An unknown short letter is named on its own even when it came bundled: -qx gives "-x".
    const char letter[] = {'-', static_cast<char>(code), '\0'};
    return ECliUsageError(CliFormat("SCliUnknownOption", {letter}));
}

// Copies of the arguments that getopt_long may reorder and keeps pointers into; argv[0] is ours.
class ArgumentVector {
public:
    // Every string is in storage_ before any pointer is taken, so no later growth can move the
    // characters; the trailing nullptr ends the vector the way argv is ended.
    explicit ArgumentVector(const std::vector<std::string>& arguments) {
        storage_.emplace_back(CommandName);
        storage_.insert(storage_.end(), arguments.begin(), arguments.end());
        for (std::string& argument : storage_)
            pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
    }
    // The count includes the added argv[0].
    int count() const { return static_cast<int>(storage_.size()); }
    char** data() { return pointers_.data(); }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

} // namespace

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
    CliOptions options;
    // Has to live through the whole loop, since optarg and the argument pointers point into its
    // strings.
    ArgumentVector argv(arguments);
    // getopt_long keeps its place in globals; 0 starts it afresh on a new argument vector.
    optind = 0;
    // With opterr at 0 getopt_long prints nothing, so every message comes from refusal or from
    // this function.
    opterr = 0;
    for (;;) {
        const int result = getopt_long(argv.count(), argv.data(), ShortOptions, LongOptions, nullptr);
        if (result == -1)
            break;
        // optarg is null for options without a value, whose value is then the empty string.
        const std::string value = optarg != nullptr ? optarg : "";
        const auto required = [&](int code) {
            // An empty value such as "--backup=" or "-j ''" passes getopt_long but is refused
            // here; argv[optind - 1] is then "--backup=" or the empty argument, so the option is
            // named as --backup or -j.
            if (value.empty())
                throw ECliUsageError(CliFormat(missingValueKey(code), {optionName(code, argv.data()[optind - 1])}));
            return value;
        };
        switch (result) {
        // Code 1 is a non-option argument, kept in its place among the options.
        case 1:
            options.Paths.push_back(value);
            break;
        case 'h':
            options.Help = true;
            break;
        case OptionVersion:
            options.Version = true;
            break;
        case 't':
            // A later -t replaces an earlier one, as with the other single-valued options; -n and
            // --subfolders override each other in the order given.
            options.DocumentType = parseDocumentType(value);
            break;
        case 'n':
            options.IncludeSubfolders = false;
            break;
        case OptionSubfolders:
            options.IncludeSubfolders = true;
            break;
        case 'd':
            options.DryRun = true;
            break;
        case 'q':
            options.Quiet = true;
            break;
        case 'v':
            options.ListFailures = true;
            break;
        case OptionNoVerify:
            options.Verify = false;
            break;
        case OptionBackup:
            options.BackupFolder = required(OptionBackup);
            break;
        case OptionReport:
            options.ReportFile = required(OptionReport);
            break;
        case OptionJson:
            options.JsonReport = true;
            break;
        case 'j':
            options.Jobs = parseJobs(required('j'));
            break;
        case OptionFilesFrom:
            // Lists add up, one entry for each --files-from.
            options.FileLists.push_back(required(OptionFilesFrom));
            break;
        case '0':
            options.NullSeparated = true;
            break;
        default:
            // Lands here for everything getopt_long refused ('?' or ':'), with optopt naming the
            // option.
            throw refusal(result, optopt, optind > 0 ? argv.data()[optind - 1] : nullptr);
        }
    }
    // After "--" every argument is a path.
    for (int i = optind; i < argv.count(); ++i)
        options.Paths.emplace_back(argv.data()[i]);

    // Help and version skip the checks below, so "--help" on its own is accepted.
    if (options.Help || options.Version)
        return options;
    // The checks run in this order, so when no path is given the no-path message comes before the
    // others.
    if (options.Paths.empty() && options.FileLists.empty())
        throw ECliUsageError(CliText("SCliNoPath"));
    if (options.JsonReport && options.ReportFile.empty())
        throw ECliUsageError(CliText("SCliJsonNeedsReport"));
    if (options.NullSeparated && options.FileLists.empty())
        throw ECliUsageError(CliText("SCliNullNeedsFilesFrom"));
    return options;
}

std::string CliVersionText() {
    // For example: "kelvamor-compact (", then ProgramName, ") ", VersionText and a line break.
    return std::string(CommandName) + " (" + ProgramName + ") " + VersionText + "\n";
}

std::string CliUsageText() {
    std::string types;
    // One line per document type, indented 26 spaces to sit under the option descriptions: its
    // number, two spaces, then its mask.
    for (std::size_t index = 0; index < DocumentTypes.size(); ++index)
        types += std::string(26, ' ') + std::to_string(index) + "  " + WideToUtf8(DocumentTypes[index].Mask) + "\n";
    return "Usage: kelvamor-compact [OPTION]... PATH...\n"
           "  or:  kelvamor-compact [OPTION]... --files-from FILE [PATH]...\n"
           "Makes compound documents (.doc .xls .ppt .mpp .pub .vsd .msg .msi ...) smaller by rewriting each\n"
           "one into a fresh, minimal file of the same name. Class identifier and file times are kept; a\n"
           "document is replaced only once its new file is complete, so it is never lost or half-written.\n"
           "\n"
           "PATH is a folder (its documents of the chosen type are compacted) or a document (compacted\n"
           "whatever its name). Documents that are read-only, damaged, in use by another kelvamor or open in\n"
           "an office program are left as they are.\n"
           "\n"
           "Options (short ones may be bundled, as in -qn; long ones may be shortened while unambiguous;\n"
           "a value follows as --name=VALUE or --name VALUE; -- ends the options):\n"
           "  -t, --type TYPE         document type by number or extension (default 0, all files):\n" +
           types +
           "  -n, --no-subfolders     only the folders named, not their subfolders\n"
           "  -d, --dry-run           report what would be saved; no document is changed\n"
           "  -q, --quiet             no progress bar and no result lines\n"
           "  -v, --list-failures     list the files and folders left as they were, with the reason\n"
           "      --no-verify         do not read each new file back before it replaces its document\n"
           "      --backup DIR        keep each replaced original under DIR, by its path below the folder\n"
           "                          given (an existing backup is never overwritten; that document is\n"
           "                          then left as it is)\n"
           "      --files-from FILE   also compact the folders and documents listed in FILE, one per line\n"
           "                          (- reads the list from standard input; empty entries are skipped)\n"
           "  -0, --null              entries of the --files-from lists end with a NUL byte instead of a\n"
           "                          line break, as find -print0 writes them\n"
           "      --report FILE       write one line per examined file to FILE (tab-separated: path,\n"
           "                          compound, size before, size after, bytes saved, status, reason),\n"
           "                          sorted by path, and a closing #summary line\n"
           "      --json              write the report as JSON lines instead; a path that is not valid\n"
           "                          UTF-8 is written with U+FFFD for each undecodable byte, and its\n"
           "                          exact bytes follow in the field \"path_bytes_hex\" (two hexadecimal\n"
           "                          digits per byte)\n"
           "  -j, --jobs N            compact N documents at once (default 1)\n"
           "  -h, --help              show this text\n"
           "      --version           show the program's name and version\n"
           "\n"
           "Before a new file replaces its document it is read back and every stream, class identifier,\n"
           "state bits and times are compared with the original; a difference leaves the document as it\n"
           "was and counts it as failed.\n"
           "\n"
           "A progress bar goes to standard error while it is a terminal. At the end three lines give the\n"
           "files examined, the compound documents found and the bytes saved. Ctrl+C stops after the\n"
           "documents in hand; a second Ctrl+C, SIGTERM or SIGHUP (the terminal closed) gives them up at\n"
           "once (they stay as they were). Either way the report is written, no document is left\n"
           "half-written and no temporary file remains. The report must not be a compound document or a\n"
           "file the run examines, and the backup folder must lie outside the folders compacted: such a\n"
           "run is refused before anything is done.\n"
           "\n"
           "Messages and result lines follow the language of LANGUAGE, LC_ALL, LC_MESSAGES or LANG\n"
           "(English when no language file matches); the report's columns and statuses do not change with\n"
           "the language.\n"
           "\n"
           "Example: find ~/Documents -name '*.doc' -mtime +30 -print0 | kelvamor-compact --files-from - -0\n"
           "\n"
           "Statuses in the report (the same words in every language):\n"
           "  compacted             rewritten into a smaller file\n"
           "  already minimal       its new file would be no smaller; left as it was when identical\n"
           "  not compound          no compound-file signature; not touched\n"
           "  skipped-locked        in use by another kelvamor or open in an office program\n"
           "  skipped-read-only     no write permission\n"
           "  skipped-hard-linked   has several hard links; a new file would split them\n"
           "  skipped-owner         its owner or group cannot be given to the new file by this user\n"
           "  damaged               has the signature but its structure is broken\n"
           "  changed during compaction\n"
           "                        another program changed it meanwhile; left as that program left it\n"
           "  failed                could not be compacted (disk full, I/O error, an existing backup,\n"
           "                        verification found a difference...); the reason says why\n"
           "  unreadable            cannot be opened or read (no permission, I/O error)\n"
           "  locked-unread         another kelvamor holds it alone; its signature was not read\n"
           "  path too long         longer than the system allows (for a folder: nothing in it was seen)\n"
           "  unreadable folder     a folder that cannot be listed or entered; its files were not seen\n"
           "Every status from skipped-locked on leaves the file as it was, is listed by -v with its\n"
           "reason, and makes the exit status 1. A file that could not be read counts as examined but\n"
           "not as a compound document found; a folder counts as neither.\n"
           "\n"
           "Exit status:\n"
           "  0    the run finished and every compound document was compacted (or already minimal)\n"
           "  1    the run finished, but some file or folder was left as it was or could not be looked at\n"
           "       (listed by -v and in the report), or the report could not be written\n"
           "  2    wrong usage: nothing was done\n"
           "  130  the run did not finish: Ctrl+C, SIGTERM or SIGHUP stopped it\n";
}

} // namespace kelvamor
