/*
 * Keeps the list of languages, the current language's string table and the English table used as
 * fallback. LoadFolder must run first: it reads every header, sorts the list and loads the English
 * strings. SelectLanguage then passes the charset to the target, replaces the current table and
 * punctuation and notifies the listeners. Text looks a key up in the current table and then in the
 * English one.
 */
#include "localization/LanguageManager.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "localization/AsciiText.h"
#include "localization/CharsetTarget.h"
#include "localization/SystemUiLanguage.h"
#include "support/FindRecord.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

constexpr std::int32_t PrimaryLanguageMask = 0xFF;
constexpr std::int32_t ArmenianPrimaryLanguage = 0x2B;
constexpr std::int32_t EnglishPrimaryLanguage = 0x09;

// The sort and fallback rules compare names as 8-bit text in the system's code page.
std::string SystemCodePageText(const std::u16string& text) {
    return WideToCodePage(text, CP_ACP);
}

} // namespace

TLanguagePunctuation TLanguagePunctuation::ForLocale(std::int32_t locale) {
    TLanguagePunctuation punctuation;
    // Only the low 8 bits count: a locale of 0x042B gives 0x2B, so the colon texts change and the
    // ellipsis keeps its default.
    if ((locale & PrimaryLanguageMask) == ArmenianPrimaryLanguage) {
        punctuation.ColonText = u"\u055D";
        punctuation.ColonSpaceText = u"\u055D ";
    }
    return punctuation;
}

TLanguageManager::TLanguageManager(TCharsetTarget* charsetTarget) : CharsetTarget(charsetTarget) {}

bool TLanguageManager::LanguageOrder(const std::unique_ptr<TLanguage>& a, const std::unique_ptr<TLanguage>& b) {
    // An exact name of "English" sorts before every other name; all other pairs compare as system
    // code page bytes.
    const bool aIsEnglish = a->Name == u"English";
    const bool bIsEnglish = b->Name == u"English";
    if (aIsEnglish != bIsEnglish)
        return aIsEnglish;
    // std::string compares its bytes as unsigned char.
    return SystemCodePageText(a->Name) < SystemCodePageText(b->Name);
}

void TLanguageManager::LoadFolder(const std::u16string& folder, const std::u16string& mask) {
    TFindRecord record;
    for (bool found = WideFindFirst(folder + mask, record); found; found = WideFindNext(record)) {
        if (record.IsDirectory)
            continue;
        auto language = std::make_unique<TLanguage>();
        language->ReadHeader(folder + record.Name);
        Languages.push_back(std::move(language));
    }
    WideFindClose(record);

    // Stable, so that languages of equal names keep the order the folder listed them in.
    std::stable_sort(Languages.begin(), Languages.end(), &TLanguageManager::LanguageOrder);

    // Stays 0 when no name matches; EnglishStrings is then never loaded and stays empty.
    EnglishLanguageIndex = 0;
    for (std::size_t i = 0; i < Languages.size(); ++i) {
        // Unlike the sort, this match ignores ASCII case, so "english" also counts as the English
        // language.
        if (AsciiUpperCase(SystemCodePageText(Languages[i]->Name)) == "ENGLISH") {
            EnglishLanguageIndex = static_cast<int>(i);
            Languages[i]->LoadStrings(EnglishStrings);
            break;
        }
    }
}

const TLanguage& TLanguageManager::LanguageAt(int index) const {
    if (index < 0 || index >= LanguageCount())
        throw std::out_of_range("TLanguageManager::LanguageAt: no language at this index");
    return *Languages[static_cast<std::size_t>(index)];
}

const TLanguage& TLanguageManager::CurrentLanguage() const {
    return LanguageAt(CurrentLanguageIndex);
}

void TLanguageManager::SelectLanguage(int index) {
    if (Languages.empty())
        return;
    // Example with three languages: -1 becomes the system's match, 7 is pulled to 2 and -5 to 0.
    if (index == -1)
        index = DefaultLanguageIndex();
    index = std::clamp(index, 0, LanguageCount() - 1);
    if (index == CurrentLanguageIndex)
        return;

    // Set before CurrentLanguage is called, because CurrentLanguage reads this index.
    CurrentLanguageIndex = index;
    const TLanguage& language = CurrentLanguage();
    if (CharsetTarget != nullptr)
        CharsetTarget->SetCharset(language.Charset);
    language.LoadStrings(CurrentStrings);
    // The table and punctuation are replaced before the listeners run, so every listener sees the
    // new language.
    CurrentPunctuation = TLanguagePunctuation::ForLocale(language.Locale);
    NotifyListeners();
}

std::u16string TLanguageManager::Text(const std::u16string& key) const {
    const std::string narrowKey = SystemCodePageText(key);
    std::string value;
    bool found = CurrentStrings.Lookup(narrowKey, value);
    // When the current language is the English one, the second lookup would search the same
    // strings again, so it is skipped.
    if (!found && EnglishLanguageIndex != CurrentLanguageIndex)
        found = EnglishStrings.Lookup(narrowKey, value);
    if (!found)
        return key;
    // Before the first selection there is no current language to decode with; the English
    // table is then the only source, and its own rule applies.
    if (CurrentLanguageIndex < 0)
        return LanguageAt(EnglishLanguageIndex).DecodeValue(value);
    return CurrentLanguage().DecodeValue(value);
}

int TLanguageManager::DefaultLanguageIndex() const {
    return DefaultLanguageIndex(SystemUiLanguage());
}

int TLanguageManager::DefaultLanguageIndex(std::uint32_t systemLanguage) const {
    // Only the low 16 bits are the language identifier; 0 means none is known, and the system's
    // default locale is used instead.
    std::uint32_t id = systemLanguage & 0xFFFFu;
    if (id == 0)
        id = SystemDefaultLocaleId();
    // Example: 0x0C2B gives 0x2B, which matches a file whose LOCALE is 42B.
    const auto primary = static_cast<std::int32_t>(id & PrimaryLanguageMask);
    for (std::size_t i = 0; i < Languages.size(); ++i) {
        if ((Languages[i]->Locale & PrimaryLanguageMask) == primary)
            return static_cast<int>(i);
    }
    // When nothing matches, English (0x09) is tried, and 0 is the last resort.
    for (std::size_t i = 0; i < Languages.size(); ++i) {
        if ((Languages[i]->Locale & PrimaryLanguageMask) == EnglishPrimaryLanguage)
            return static_cast<int>(i);
    }
    return 0;
}

std::uint32_t TLanguageManager::SystemUiLanguage() {
    // Qualified so that the call reaches the free function; an unqualified name here would find
    // this static member and call it again.
    return kelvamor::SystemUiLanguage();
}

} // namespace kelvamor
