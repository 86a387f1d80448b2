#pragma once

#include "compaction/ScanState.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvamor {

// The command line's messages in the user's language. Texts come from the language files (the
// language the environment asks for, then English); without language files the built-in English
// texts below stand in. Every text returned is in the terminal's character set.

// Loads the language files and selects the language of LANGUAGE, LC_ALL, LC_MESSAGES or LANG.
void LoadCliLanguage();

// The text for a language key such as "SCliDryRun".
std::string CliText(std::string_view key);
// The same in UTF-16.
std::u16string CliWideText(std::string_view key);
// The text with %1 ... %9 replaced by the arguments; the arguments go in as they are, so file
// names keep their bytes.
std::string CliFormat(std::string_view key, std::initializer_list<std::string_view> arguments);
// A count in digit groups of three, with the language's group separator, as the window writes it.
std::string CliNumber(std::int64_t value);
// "Files examined: 1,234" and the lines for compound documents found and bytes saved.
std::array<std::string, 3> CliResultLines(const ScanState& state);

struct CliBuiltInText {
    std::string_view Key;
    std::string_view English; // UTF-8
};
// Every key the command line looks up, with its English text.
extern const std::array<CliBuiltInText, 41> CliBuiltInTexts;

} // namespace kelvamor
