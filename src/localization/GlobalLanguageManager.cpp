/*
 * Holds the program's single language manager in a function-local static unique_ptr and routes
 * every free function here through it. Each one gives a neutral answer while no manager exists:
 * empty text, the system's code page or default punctuation. CreateLanguageManager fills the new
 * manager completely before it replaces the old one, so the old manager stays reachable while the
 * folder is read.
 */
#include "localization/GlobalLanguageManager.h"

#include <memory>

#include "localization/LanguageManager.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

std::unique_ptr<TLanguageManager>& Instance() {
    static std::unique_ptr<TLanguageManager> instance;
    return instance;
}

const TLanguagePunctuation& Punctuation() {
    // Used while there is no manager, so the punctuation functions still return a colon, a colon
    // with a space and an ellipsis.
    static const TLanguagePunctuation defaults;
    const TLanguageManager* manager = LanguageManager();
    return manager != nullptr ? manager->Punctuation() : defaults;
}

} // namespace

void CreateLanguageManager(const std::u16string& folder, const std::u16string& mask, TCharsetTarget* charsetTarget) {
    auto manager = std::make_unique<TLanguageManager>(charsetTarget);
    manager->LoadFolder(folder, mask);
    Instance() = std::move(manager);
}

void FreeLanguageManager() {
    Instance().reset();
}

TLanguageManager* LanguageManager() {
    return Instance().get();
}

std::u16string GetLangText(const std::u16string& key) {
    const TLanguageManager* manager = LanguageManager();
    return manager != nullptr ? manager->Text(key) : std::u16string();
}

std::string LangWideToAnsi(const std::u16string& text) {
    const TLanguageManager* manager = LanguageManager();
    // CurrentCodePage goes through LanguageAt, which throws while CurrentIndex is -1, so the index
    // is checked before that call.
    const bool selected = manager != nullptr && manager->CurrentIndex() >= 0;
    return WideToCodePage(text, selected ? manager->CurrentCodePage() : CP_ACP);
}

std::u16string EllipsisText() {
    return Punctuation().EllipsisText;
}

std::u16string ColonText() {
    return Punctuation().ColonText;
}

std::u16string ColonSpaceText() {
    return Punctuation().ColonSpaceText;
}

} // namespace kelvamor
