#pragma once

#include <QString>

class QWidget;

namespace kelvamor {

class TImageList;

// The commands of the main window whose windows and links live elsewhere in the program: the
// select-folder dialog (Browse), the help window (Contents), the about window, the author's web
// site and a new mail to the author.

// Browse: lets the user pick a folder in the select-folder dialog, starting at folder; true (and
// the chosen folder in folder) on OK. images: the drive and folder pictures.
bool ExecuteBrowseCommand(const TImageList* images, QString& folder);
void ExecuteContentsCommand(QWidget* mainWindow);
void ExecuteAboutCommand(QWidget* mainWindow);
void ExecuteWebSiteCommand(QWidget* mainWindow);
void ExecuteSendMailCommand(QWidget* mainWindow);

} // namespace kelvamor
