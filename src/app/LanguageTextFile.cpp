/*
 * Reads text files that lie under the parent of the current language's folder; each function
 * returns empty or false when no language is selected, the name is empty or the file is missing.
 */
#include "app/LanguageTextFile.h"

#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"
#include "support/WideStringList.h"

namespace kelvamor {

bool LoadLanguageTextFile(const std::u16string& baseFolder, const std::u16string& relativeName,
                          TWideStringList& lines) {
    if (relativeName.empty()) {
        return false;
    }
    // The base is joined as it stands, so it must end with a separator.
    const std::u16string path = baseFolder + relativeName;
    if (!WideFileExists(path)) {
        return false;
    }
    lines.LoadFromFile(path);
    return true;
}

std::u16string LanguageBaseFolder() {
    const TLanguageManager* manager = LanguageManager();
    if (manager == nullptr || manager->CurrentIndex() < 0) {
        return {};
    }
    // The trailing separator is dropped first, so the path taken is the folder above FileFolder,
    // not FileFolder itself.
    return WideExtractFilePath(ExcludeTrailingBackslash(manager->CurrentLanguage().FileFolder));
}

bool LoadCurrentLanguageTextFile(const std::u16string& relativeName, TWideStringList& lines) {
    const std::u16string base = LanguageBaseFolder();
    return !base.empty() && LoadLanguageTextFile(base, relativeName, lines);
}

} // namespace kelvamor
