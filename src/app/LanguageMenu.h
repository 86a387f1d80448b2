#pragma once

#include <string>

class QObject;

namespace kelvamor {

class TImageList;
class TSubMenuItem;

// The Language sub-menu: one item per language file (its name beside its flag), the current
// language shown as the default (bold) item; clicking another switches the program's language.
class TLanguageMenu {
public:
    TLanguageMenu() = delete;

    // Called every time the sub-menu is about to open. Fills it on the first call (and again as
    // long as no flag could be loaded), then marks the current language. folder is the languages
    // folder with a trailing separator; the flags go into images.
    static void BuildLanguageMenu(const std::u16string& folder, TSubMenuItem* subMenu, TImageList* images);
    // The click of every language item: selects the language its tag names (minus the index).
    static void LanguageItemClick(QObject* sender);
};

} // namespace kelvamor
