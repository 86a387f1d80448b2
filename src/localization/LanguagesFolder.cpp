#include "localization/LanguagesFolder.h"

#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

std::u16string LanguagesFolder() {
    return WideExtractFilePath(ApplicationFileName()) + u"Languages/";
}

} // namespace kelvamor
