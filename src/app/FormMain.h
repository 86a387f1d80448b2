#pragma once

#include "app/MenuItems.h"
#include "app/ScanRunner.h"
#include "app/base/FormBase.h"
#include "controls/WideButton.h"
#include "controls/WideCheckBox.h"
#include "controls/WideComboBox.h"
#include "controls/WideLabel.h"
#include "controls/WideProgressBar.h"
#include "graphics/ImageList.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

class QAction;
class QMenuBar;

namespace kelvamor {

class TFormDetails;

// The program's main window: the menu bar, the choice of document type and folder, the Subfolders
// switch, Start and Stop, a progress bar and the three-line result. The scan runs on a thread of
// its own (TScanRunner); the window only starts, stops and shows it. Every text comes from the
// current language; the last folder, type and Subfolders choice are kept in the settings.
class TFormMain : public TFormBase {
    Q_OBJECT

public:
    // Builds the controls and runs the window's creation steps: placement, scale, texts, then
    // FormCreate.
    explicit TFormMain(QWidget* parent = nullptr);
    // Saves the scan settings (FormDestroy).
    ~TFormMain() override;

    // Sets every text of the window from the current language and lays the window out again.
    void ApplyLanguage() override;
    // Positions and sizes every control from the scale and the measured captions.
    void ArrangeControls();

    // The controls, named by kind and role.
    TWideButton* ButtonStart = nullptr;
    TWideButton* ButtonStop = nullptr;
    TImageList ImageListFlags;
    TImageList ImageListMenu;
    TImageList ImageListMenuDis;
    QMenuBar* BarMenu = nullptr;
    TSubMenuItem* MenuFile = nullptr;
    TMenuItem* ItemExit = nullptr;
    TSubMenuItem* MenuView = nullptr;
    TSubMenuItem* MenuLanguage = nullptr;
    TSubMenuItem* MenuFont = nullptr;
    TMenuItem* ItemFontNormal = nullptr;
    TMenuItem* ItemFontLarge = nullptr;
    TMenuItem* ItemFontVeryLarge = nullptr;
    TSubMenuItem* MenuHelp = nullptr;
    TMenuItem* ItemContents = nullptr;
    QAction* TBSeparatorItem3 = nullptr;
    TMenuItem* ItemWebSite = nullptr;
    TMenuItem* ItemSendMail = nullptr;
    QAction* TBSeparatorItem2 = nullptr;
    TMenuItem* ItemAbout = nullptr;
    TWideLabel* PanelLine2 = nullptr;
    TWideLabel* LabelResult = nullptr;
    TWideProgressBar* Progress = nullptr;
    TSubMenuItem* MenuColor = nullptr;
    TWideLabel* LabelMask = nullptr;
    TWideLabel* LabelFolder = nullptr;
    TWideCheckBox* CheckSubfolders = nullptr;
    TWideComboBox* ComboFolder = nullptr;
    TWideComboBox* ComboMask = nullptr;
    TWideButton* ButtonBrowse = nullptr;
    QAction* TBSeparatorItem1 = nullptr;
    TMenuItem* ItemStart = nullptr;
    TMenuItem* ItemStop = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* ActionStart = nullptr;
    QAction* ActionStop = nullptr;
    TWideLabel* PanelLine3 = nullptr;
    TImageList ImageListFiles;
    TMenuItem* ItemFont160 = nullptr;
    TMenuItem* ItemFont180 = nullptr;
    // Beside the result: the documents the last run left as they were, and why.
    TWideButton* ButtonDetails = nullptr;

    // The scan behind the window.
    TScanRunner& Runner() { return runner_; }
    bool Running() const { return runner_.Running(); }
    // The list window of the last run's documents left as they were; null until opened.
    TFormDetails* DetailsWindow() const;

    // Handlers, as the menu and the buttons call them.
    void ActionStartExecute();
    void ActionStopExecute();
    void ItemExitClick();
    void ButtonBrowseClick();
    void ButtonDetailsClick();
    void MenuLanguagePopup();
    void MenuFontPopup();
    void MenuColorPopup();
    void ItemContentsClick();
    void ItemAboutClick();
    void ItemWebSiteClick();
    void ItemSendMailClick();
    void ColorItemClick(QObject* sender);
    void ChangeFontSize(int points, int index);

    void ApplyColorTheme();
    void BuildColorMenu(TSubMenuItem* subMenu);
    // Puts a dropped folder, or the folder of a dropped document, into the folder box.
    bool DropPath(const QString& path);

protected:
    // The creation handler: colour theme, pictures, layout, drives, the saved scan settings.
    void FormCreate() override;
    // Never refuses for good: during a run the window stays until the document in hand is done
    // (a second close gives it up), then closes.
    bool CloseQuery() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void FillDriveList();
    void LoadScanSettings();
    void SaveScanSettings();
    void EnableControls(bool idle);
    void ShowResult();
    void RunFinished();
    void UpdateDetailsButton();
    // The window's margin: the left edge of the Start button, scaled.
    int Margin() const;

    TScanRunner runner_;
    std::array<std::u16string, 3> resultPrefixes_;
    bool closeWhenStopped_ = false;
    // Null once the window is gone (closed by the user or deleted with this one): a QPointer, not a
    // handler of its destroyed signal, which would run while this window is half destroyed.
    QPointer<TFormDetails> details_;
    std::unique_ptr<TMenuStyle> menuStyle_;
};

} // namespace kelvamor
