#pragma once

#include <string>

namespace kelvamor {

class TCharsetTarget;
class TLanguageManager;

// The program's one language manager and the functions every window reaches it through.

// Creates the manager and loads every language file of folder + mask (start-up passes the
// program's folder + "Languages/" and "*.txt"). Replaces a manager that exists already.
void CreateLanguageManager(const std::u16string& folder, const std::u16string& mask,
                           TCharsetTarget* charsetTarget = nullptr);
// Frees the manager with its languages, tables and listeners.
void FreeLanguageManager();
// The manager; nullptr before CreateLanguageManager and after FreeLanguageManager.
TLanguageManager* LanguageManager();

// The current language's text for an ASCII key such as "SFormMain"; the key itself when no
// language has it; empty text while there is no manager.
std::u16string GetLangText(const std::u16string& key);
// Text in the current language's code page, for places that must hand 8-bit text to the system;
// the system's code page while no language is selected.
std::string LangWideToAnsi(const std::u16string& text);

// The current language's punctuation: "…" after commands that open a window, ":" after field
// labels, ": " between a label and its value.
std::u16string EllipsisText();
std::u16string ColonText();
std::u16string ColonSpaceText();

} // namespace kelvamor
