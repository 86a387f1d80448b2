#include "app/ProgramCommands.h"

#include "app/AuthorLinks.h"
#include "app/FormAbout.h"
#include "app/FormHelp.h"
#include "dialogs/FormSelectFolder.h"
#include "localization/GlobalLanguageManager.h"

namespace kelvamor {

bool ExecuteBrowseCommand(const TImageList* images, QString& folder) {
    return ExecuteSelectFolder(images, QString::fromStdU16String(GetLangText(u"SSelectFolder")), folder);
}

void ExecuteContentsCommand(QWidget* mainWindow) {
    ShowHelpWindow(mainWindow);
}

void ExecuteAboutCommand(QWidget* mainWindow) {
    ShowAboutWindow(mainWindow);
}

// The links go to the desktop's opener; when none is installed nothing happens, as with a
// browser that does not start.
void ExecuteWebSiteCommand(QWidget*) {
    OpenWebSite();
}

void ExecuteSendMailCommand(QWidget*) {
    SendMail();
}

} // namespace kelvamor
