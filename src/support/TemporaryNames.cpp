/*
 * Builds and recognizes this program's temporary file names. FreshTemporaryName joins the prefix,
 * an optional mark with a hyphen, six random letters or digits and the suffix. IsTemporaryName
 * accepts exactly these two shapes, and MarkInTemporaryName cuts the mark back out of the longer
 * one. MarkOfName derives the mark from a document name, so a leftover temporary can be matched
 * with its document by comparing marks.
 */
#include "support/TemporaryNames.h"

#include <cstdint>
#include <random>

namespace kelvamor {

namespace {

constexpr std::string_view NamePrefix = ".kelvamor-";
constexpr std::string_view NameSuffix = ".tmp";
constexpr std::size_t RandomLength = 6;
constexpr std::size_t MarkLength = 16;

bool isHexDigit(char c) {
    // Lowercase only, matching the digits MarkOfName writes, so a mark spelled in uppercase is
    // rejected.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

std::string MarkOfName(std::string_view fileName) {
    // FNV-1a: the same for a name in every run and on every machine.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : fileName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string mark(MarkLength, '0');
    // Nibble i goes to position 15 - i, so the mark is the hash in hexadecimal with the most
    // significant digit first, padded with zeros to 16 digits.
    for (std::size_t i = 0; i < MarkLength; ++i)
        mark[MarkLength - 1 - i] = digits[(hash >> (4 * i)) & 0xF];
    return mark;
}

std::string MarkInTemporaryName(std::string_view temporaryName) {
    // A plain name of 20 characters also passes IsTemporaryName, so the length check leaves only
    // the marked form of 37 characters.
    if (!IsTemporaryName(temporaryName) ||
        temporaryName.size() != NamePrefix.size() + MarkLength + 1 + RandomLength + NameSuffix.size())
        return {};
    return std::string(temporaryName.substr(NamePrefix.size(), MarkLength));
}

std::string FreshTemporaryName(std::string_view replacing) {
    // There is one generator per thread, seeded once, so concurrent callers never share its state.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(NamePrefix);
    if (!replacing.empty())
        name += MarkOfName(replacing) + "-";
    // The upper bound drops the array's closing NUL, so any of the 62 letters and digits can be
    // chosen and nothing else.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (std::size_t i = 0; i < RandomLength; ++i)
        name += letters[pick(generator)];
    return name + std::string(NameSuffix);
}

bool IsTemporaryName(std::string_view fileName) {
    if (!fileName.starts_with(NamePrefix) || !fileName.ends_with(NameSuffix))
        return false;
    std::string_view middle =
        fileName.substr(NamePrefix.size(), fileName.size() - NamePrefix.size() - NameSuffix.size());
    // A middle of 23 characters must be a mark, a hyphen and the random part; any other length
    // must be the random part alone.
    if (middle.size() == MarkLength + 1 + RandomLength) {
        for (const char c : middle.substr(0, MarkLength))
            if (!isHexDigit(c))
                return false;
        if (middle[MarkLength] != '-')
            return false;
        middle.remove_prefix(MarkLength + 1);
    }
    if (middle.size() != RandomLength)
        return false;
    for (const char c : middle)
        if (!isNameCharacter(c))
            return false;
    return true;
}

} // namespace kelvamor
