#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "localization/BiStringList.h"
#include "localization/Language.h"
#include "localization/MultipleNotify.h"

namespace kelvamor {

class TCharsetTarget;

// The separators a language writes between a label and its value, and after a command that opens
// a window.
struct TLanguagePunctuation {
    std::u16string EllipsisText = u"\u2026";
    std::u16string ColonText = u":";
    std::u16string ColonSpaceText = u": ";

    // Armenian (primary language 0x2B) writes its own full stop, U+055D, where others write a colon.
    static TLanguagePunctuation ForLocale(std::int32_t locale);
};

// Every language file of the languages folder, the current language's strings and the English
// strings behind them, and the windows to tell when the language changes.
class TLanguageManager {
public:
    explicit TLanguageManager(TCharsetTarget* charsetTarget = nullptr);
    TLanguageManager(const TLanguageManager&) = delete;
    TLanguageManager& operator=(const TLanguageManager&) = delete;

    // Reads the header of every file that matches folder + mask (the folder ends in a separator),
    // sorts the languages with English first and loads the English strings as the fallback.
    void LoadFolder(const std::u16string& folder, const std::u16string& mask);

    int LanguageCount() const { return static_cast<int>(Languages.size()); }
    // The index must be in range.
    const TLanguage& LanguageAt(int index) const;

    // Makes a language current; -1 picks the one that matches the system. Other indexes are pulled
    // into range. Selecting the current language does nothing; otherwise the charset goes to the
    // charset target, the strings are loaded and every listener is called. Does nothing while
    // there is no language at all.
    void SelectLanguage(int index);

    int CurrentIndex() const { return CurrentLanguageIndex; }
    int EnglishIndex() const { return EnglishLanguageIndex; }
    // Valid once a language is selected.
    const TLanguage& CurrentLanguage() const;
    std::uint16_t CurrentCodePage() const { return CurrentLanguage().CodePage; }
    bool CurrentIsUtf8() const { return CurrentLanguage().Utf8; }
    std::int32_t CurrentLocale() const { return CurrentLanguage().Locale; }
    const TLanguagePunctuation& Punctuation() const { return CurrentPunctuation; }

    // The text for a key: the current language's value, else the English one, decoded by the
    // current language's rule; the key itself when neither has it.
    std::u16string Text(const std::u16string& key) const;

    void AddListener(TNotifyMethod method) { Listeners.Add(method); }
    void RemoveListener(TNotifyMethod method) { Listeners.Remove(method); }
    // Calls every listener with this manager as the sender.
    void NotifyListeners() { Listeners.Notify(this); }

    void SetCharsetTarget(TCharsetTarget* target) { CharsetTarget = target; }

    // The first language whose primary language (low 8 bits of LOCALE) is the system's, else the
    // first English one, else 0.
    int DefaultLanguageIndex() const;
    int DefaultLanguageIndex(std::uint32_t systemLanguage) const;
    // The user's interface language as a Windows language identifier.
    static std::uint32_t SystemUiLanguage();

private:
    static bool LanguageOrder(const std::unique_ptr<TLanguage>& a, const std::unique_ptr<TLanguage>& b);

    std::vector<std::unique_ptr<TLanguage>> Languages;
    int EnglishLanguageIndex = -1;
    int CurrentLanguageIndex = -1;
    TBiStringList EnglishStrings;
    TBiStringList CurrentStrings;
    TMultipleNotify Listeners;
    TLanguagePunctuation CurrentPunctuation;
    TCharsetTarget* CharsetTarget = nullptr;
};

} // namespace kelvamor
