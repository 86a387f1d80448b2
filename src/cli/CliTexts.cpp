/*
 * Supplies the command-line texts. Each key is looked up first in the language files and, when
 * they lack it, in the built-in English table, then converted to the console's code page.
 * CliFormat fills the %1 to %9 placeholders, CliNumber groups digits the language's way, and
 * CliResultLines builds the three closing counts from a ScanState. LoadCliLanguage creates the
 * language manager over the languages folder's *.txt files and calls SelectLanguage with -1.
 */
#include "cli/CliTexts.h"

#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "localization/LanguagesFolder.h"
#include "localization/NumberGrouping.h"
#include "support/Console.h"
#include "support/WideStrings.h"

#include <algorithm>

namespace kelvamor {

// Holds the English fallback for each key that CliWideText is asked for; a key missing both here
// and from the language files comes out as the key itself.
const std::array<CliBuiltInText, 41> CliBuiltInTexts{{
    {"SFilesExamined", "Files examined"},
    {"SCompoundFound", "Compound documents found"},
    {"SBytesSaved", "Bytes saved"},
    {"SCliDryRun", "Dry run: no document was changed."},
    {"SCliStopped", "Stopped before the end."},
    {"SCliNotCompacted", "not compacted (%1): %2: %3"},
    {"SCliOutcomeInUse", "in use"},
    {"SCliOutcomeReadOnly", "read-only"},
    {"SCliOutcomeDamaged", "damaged"},
    {"SCliOutcomeFailed", "failed"},
    {"SCliOutcomeChanged", "changed during compaction"},
    {"SCliOutcomeHardLinked", "hard-linked"},
    {"SCliNotExamined", "not examined (%1): %2: %3"},
    {"SCliOutcomeOwner", "owner not kept"},
    {"SCliOutcomeUnreadable", "unreadable"},
    {"SCliOutcomeLockedUnread", "locked, not read"},
    {"SCliOutcomePathTooLong", "path too long"},
    {"SCliOutcomeUnreadableFolder", "unreadable folder"},
    {"SCliLeftoverRemoved", "leftover removed: %1: %2"},
    {"SCliLeftoverKept", "leftover kept: %1: %2"},
    {"SCliCountingFiles", "Counting files"},
    {"SCliTryHelp", "Try '%1 --help' for more information."},
    {"SCliUnknownOption", "unknown option \"%1\""},
    {"SCliAmbiguousOption", "option \"%1\" is ambiguous; possibilities: %2"},
    {"SCliOptionTakesNoValue", "option %1 takes no value"},
    {"SCliOptionNeedsType", "option %1 needs a document type"},
    {"SCliOptionNeedsFolder", "option %1 needs a folder"},
    {"SCliOptionNeedsFileName", "option %1 needs a file name"},
    {"SCliOptionNeedsNumber", "option %1 needs a number"},
    {"SCliUnknownDocumentType", "unknown document type \"%1\" (0 to 8, or an extension)"},
    {"SCliBadJobCount", "job count \"%1\" is not a number from 1 to %2"},
    {"SCliNoPath", "no folder or document given"},
    {"SCliJsonNeedsReport", "--json needs --report FILE"},
    {"SCliNullNeedsFilesFrom", "--null needs --files-from FILE"},
    {"SCliNoSuchPath", "%1: no such folder or file"},
    {"SCliBackupInsideFolder", "the backup folder %1 lies inside %2, which is compacted"},
    {"SCliCannotWriteReport", "%1: cannot write the report"},
    {"SCliCannotReadList", "%1: cannot read the list of files"},
    {"SCliReportIsDocument", "%1 is a compound document; the report would overwrite it"},
    {"SCliReportExamined",
     "the report %1 would be examined by this run; write it outside the folders and documents being compacted"},
    {"SCliBackupNotFolder", "the backup folder %1 exists and is not a folder"},
}};

void LoadCliLanguage() {
    CreateLanguageManager(LanguagesFolder(), u"*.txt");
    LanguageManager()->SelectLanguage(-1);
}

std::u16string CliWideText(std::string_view key) {
    // The key is widened byte by byte, so only ASCII keys match the language files.
    const std::u16string wideKey(key.begin(), key.end());
    // The manager answers with the key itself when no language file has it, and with nothing
    // when there are no language files at all.
    std::u16string text = GetLangText(wideKey);
    // Both of those cases fall through to the built-in table.
    if (!text.empty() && text != wideKey)
        return text;
    const auto builtIn = std::find_if(CliBuiltInTexts.begin(), CliBuiltInTexts.end(),
                                      [&](const CliBuiltInText& entry) { return entry.Key == key; });
    // For example, with no language files "SCliNoPath" yields "no folder or document given".
    return builtIn != CliBuiltInTexts.end() ? Utf8ToWide(builtIn->English) : wideKey;
}

std::string CliText(std::string_view key) {
    // Converted to the console's code page so that its bytes print as meant there.
    return WideToCodePage(CliWideText(key), ConsoleCodePage());
}

std::string CliFormat(std::string_view key, std::initializer_list<std::string_view> arguments) {
    const std::string pattern = CliText(key);
    std::string text;
    // Example: "option %1 needs a number" with {"-j"} gives "option -j needs a number". Only one
    // digit is read, so "%10" becomes the first argument followed by 0; "%0", a lone "%" and a %N
    // beyond the arguments are copied unchanged.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < arguments.size()) {
                // Arguments go in as given, with no code-page conversion, and are not scanned
                // again for placeholders.
                text += *(arguments.begin() + index);
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

std::string CliNumber(std::int64_t value) {
    // Groups the digits as GroupedNumber does for the language in use, then converts them like the
    // texts.
    return WideToCodePage(GroupedNumber(value), ConsoleCodePage());
}

std::array<std::string, 3> CliResultLines(const ScanState& state) {
    // Each line is a label, the language's colon-and-space separator and a grouped count, in the
    // order files examined, compound documents found, bytes saved.
    const std::string separator = WideToCodePage(ColonSpaceText(), ConsoleCodePage());
    return {CliText("SFilesExamined") + separator + CliNumber(state.FilesExamined),
            CliText("SCompoundFound") + separator + CliNumber(state.CompoundFound),
            CliText("SBytesSaved") + separator + CliNumber(state.BytesSaved)};
}

} // namespace kelvamor
