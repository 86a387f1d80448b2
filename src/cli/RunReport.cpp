/*
 * Keeps every file result handed to add() and, in write(), sorts them by the bytes of their native
 * path, counts them per outcome and writes one row per file, then a summary row. The TSV form
 * escapes control characters. The JSON Lines form builds its strings from UTF-16, turning lone
 * surrogates into U+FFFD and adding the path's exact bytes in hex. Both summaries list the
 * outcomes of ReportedOutcomes in the same order under keys made by keyOf.
 */
#include "cli/RunReport.h"

#include "cli/EscapedText.h"

#include "support/NativePath.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace kelvamor {

namespace {

std::string hexEscape(unsigned value, int digits, const char* prefix) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%0*X", prefix, digits, value);
    return text;
}

// The byte count depends on the range of the code point. Example: U+00E9 is below 0x800, so it
// takes two bytes, 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A high surrogate is lone when no low one follows it, and a low one is lone when no high one
// precedes it; units outside 0xD800–0xDFFF are never lone.
bool isLoneSurrogateAt(std::u16string_view text, std::size_t i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF)
        return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
    return false;
}

// Whether the name on disk is valid UTF-8: bytes that are not travel through UTF-16 as lone
// surrogates.
bool holdsUndecodableBytes(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isLoneSurrogateAt(text, i))
            return true;
    return false;
}

// Two lower-case digits per byte, high nibble first: byte 0xE9 gives "e9".
std::string hexBytes(const std::string& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0F];
    }
    return hex;
}

// A JSON string from UTF-16. A lone surrogate (a byte of a name that is not UTF-8) becomes the
// replacement character U+FFFD, so that every reader takes the line as valid JSON and UTF-8; the
// exact bytes of such a path go into a field of their own.
std::string jsonString(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'"') {
            out += "\\\"";
        } else if (unit == u'\\') {
            out += "\\\\";
        } else if (unit == u'\n') {
            out += "\\n";
        } else if (unit == u'\t') {
            out += "\\t";
        } else if (unit == u'\r') {
            out += "\\r";
        } else if (unit < 0x20 || unit == 0x7F) {
            out += hexEscape(unit, 4, "\\u");
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one is one code point, and i skips the low unit.
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
            // as four bytes.
            appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only lone surrogates get here, since paired ones were taken by the branch above.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out + "\"";
}

// The order in which the counts appear in both summaries. Counted is not listed, so rows with it
// are tallied in the map but never shown.
constexpr std::array<FileOutcome, 16> ReportedOutcomes = {
    FileOutcome::Compacted,         FileOutcome::AlreadyMinimal,
    FileOutcome::SkippedLocked,     FileOutcome::SkippedReadOnly,
    FileOutcome::Damaged,           FileOutcome::Failed,
    FileOutcome::NotCompound,       FileOutcome::ChangedDuringCompaction,
    FileOutcome::SkippedHardLinked, FileOutcome::SkippedOwner,
    FileOutcome::Unreadable,        FileOutcome::LockedUnread,
    FileOutcome::PathTooLong,       FileOutcome::UnreadableFolder,
    FileOutcome::LeftoverRemoved,   FileOutcome::LeftoverKept,
};

// Blanks and hyphens become underscores: "skipped-read-only" gives "skipped_read_only" and
// "already minimal" gives "already_minimal".
std::string keyOf(FileOutcome outcome) {
    std::string key = RunReport::statusText(outcome);
    std::replace(key.begin(), key.end(), ' ', '_');
    std::replace(key.begin(), key.end(), '-', '_');
    return key;
}

} // namespace

// Counted and Failed fall through to "failed", as does any value not named in the switch.
const char* RunReport::statusText(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Compacted:
        return "compacted";
    case FileOutcome::AlreadyMinimal:
        return "already minimal";
    case FileOutcome::SkippedLocked:
        return "skipped-locked";
    case FileOutcome::SkippedReadOnly:
        return "skipped-read-only";
    case FileOutcome::Damaged:
        return "damaged";
    case FileOutcome::NotCompound:
        return "not compound";
    case FileOutcome::ChangedDuringCompaction:
        return "changed during compaction";
    case FileOutcome::SkippedHardLinked:
        return "skipped-hard-linked";
    case FileOutcome::SkippedOwner:
        return "skipped-owner";
    case FileOutcome::Unreadable:
        return "unreadable";
    case FileOutcome::LockedUnread:
        return "locked-unread";
    case FileOutcome::PathTooLong:
        return "path too long";
    case FileOutcome::UnreadableFolder:
        return "unreadable folder";
    case FileOutcome::LeftoverRemoved:
        return "leftover removed";
    case FileOutcome::LeftoverKept:
        return "leftover kept";
    case FileOutcome::Counted:
    case FileOutcome::Failed:
        break;
    }
    return "failed";
}

void RunReport::write(std::ostream& out, ReportFormat format, const ScanState& state, bool stopped) const {
    // The rows point into results_, so sorting them leaves the stored results in arrival order.
    std::vector<const FileResult*> rows;
    for (const FileResult& result : results_)
        rows.push_back(&result);
    // Sorted by the name's bytes on disk, the order a plain `sort` gives.
    std::stable_sort(rows.begin(), rows.end(), [](const FileResult* a, const FileResult* b) {
        // Compared as native bytes rather than UTF-16 units. The stable sort keeps results with
        // equal names in arrival order.
        return ToNativePath(a->Name) < ToNativePath(b->Name);
    });
    // counts[outcome] in the summaries inserts zero for outcomes with no row, so every key is
    // written.
    std::map<FileOutcome, int> counts;
    for (const FileResult* row : rows)
        ++counts[row->Outcome];

    if (format == ReportFormat::Tsv) {
        // The heading and the summary start with '#', which sets them apart from path rows: a path
        // beginning with '#' would need its own handling by readers.
        out << "#path\tcompound\tsize_before\tsize_after\tbytes_saved\tstatus\treason\n";
        for (const FileResult* row : rows)
            out << EscapeControlCharacters(ToNativePath(row->Name)) << '\t' << (row->Compound ? "yes" : "no") << '\t'
                << row->SizeBefore << '\t' << row->SizeAfter << '\t' << row->BytesSaved() << '\t'
                << statusText(row->Outcome) << '\t' << EscapeControlCharacters(row->Reason) << '\n';
        out << "#summary\tfiles_examined=" << state.FilesExamined << "\tcompound_found=" << state.CompoundFound
            << "\tbytes_saved=" << state.BytesSaved;
        for (const FileOutcome outcome : ReportedOutcomes)
            out << '\t' << keyOf(outcome) << '=' << counts[outcome];
        out << "\tdry_run=" << (state.DryRun ? "yes" : "no") << "\tstopped=" << (stopped ? "yes" : "no") << '\n';
        // Everything after this is the JSON Lines form.
        return;
    }
    for (const FileResult* row : rows) {
        out << "{\"path\":" << jsonString(row->Name);
        // Only names holding lone surrogates, which stand for bytes that are not UTF-8, get the
        // extra field with their exact bytes.
        if (holdsUndecodableBytes(row->Name))
            out << ",\"path_bytes_hex\":\"" << hexBytes(ToNativePath(row->Name)) << '"';
        out << ",\"compound\":" << (row->Compound ? "true" : "false") << ",\"size_before\":" << row->SizeBefore
            << ",\"size_after\":" << row->SizeAfter << ",\"bytes_saved\":" << row->BytesSaved() << ",\"status\":\""
            << statusText(row->Outcome) << "\",\"reason\":" << jsonString(FromNativePath(row->Reason)) << "}\n";
    }
    out << "{\"summary\":{\"files_examined\":" << state.FilesExamined << ",\"compound_found\":" << state.CompoundFound
        << ",\"bytes_saved\":" << state.BytesSaved;
    for (const FileOutcome outcome : ReportedOutcomes)
        out << ",\"" << keyOf(outcome) << "\":" << counts[outcome];
    out << ",\"dry_run\":" << (state.DryRun ? "true" : "false") << ",\"stopped\":" << (stopped ? "true" : "false")
        << "}}\n";
}

} // namespace kelvamor
