#include "app/ProgramCommands.h"

#include "dialogs/FormSelectFolder.h"
#include "localization/GlobalLanguageManager.h"

namespace kelvamor {

bool BrowseCommandAvailable() {
    return true;
}

bool ExecuteBrowseCommand(const TImageList* images, QString& folder) {
    return ExecuteSelectFolder(images, QString::fromStdU16String(GetLangText(u"SSelectFolder")), folder);
}

// Not available yet: the help and about windows are not part of the program so far.
bool ContentsCommandAvailable() {
    return false;
}
bool AboutCommandAvailable() {
    return false;
}
bool WebSiteCommandAvailable() {
    return false;
}
bool SendMailCommandAvailable() {
    return false;
}

void ExecuteContentsCommand(QWidget*) {}
void ExecuteAboutCommand(QWidget*) {}
void ExecuteWebSiteCommand(QWidget*) {}
void ExecuteSendMailCommand(QWidget*) {}

} // namespace kelvamor
