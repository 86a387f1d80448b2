#include "app/ProgramCommands.h"

namespace kelvamor {

// Not available yet: the dialogs and windows these open are not part of the program so far.
bool BrowseCommandAvailable() {
    return false;
}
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

void ExecuteBrowseCommand(QWidget*) {}
void ExecuteContentsCommand(QWidget*) {}
void ExecuteAboutCommand(QWidget*) {}
void ExecuteWebSiteCommand(QWidget*) {}
void ExecuteSendMailCommand(QWidget*) {}

} // namespace kelvamor
