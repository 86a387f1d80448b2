#include "app/LanguageTextFile.h"

#include "support/WideFiles.h"
#include "support/WideStringList.h"

namespace kelvamor {

bool LoadLanguageTextFile(const std::u16string& programFolder, const std::u16string& relativeName,
                          TWideStringList& lines) {
    if (relativeName.empty()) {
        return false;
    }
    const std::u16string path = programFolder + relativeName;
    if (!WideFileExists(path)) {
        return false;
    }
    lines.LoadFromFile(path);
    return true;
}

} // namespace kelvamor
