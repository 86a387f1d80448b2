#include "app/FormMain.h"

#include "app/AuthorLinks.h"
#include "app/ColorThemes.h"
#include "app/FormDetails.h"
#include "app/LanguageMenu.h"
#include "app/ProgramCommands.h"
#include "app/ProgramFiles.h"
#include "app/StartUp.h"
#include "app/TextContrast.h"
#include "app/base/AppSettings.h"
#include "app/base/ConfigFileInstance.h"
#include "app/base/LangText.h"
#include "app/base/ScreenBounds.h"
#include "compaction/DocumentTypes.h"
#include "controls/AccelChars.h"
#include "graphics/ImageStrips.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "localization/NumberGrouping.h"
#include "support/ConfigFile.h"
#include "support/DesktopServices.h"
#include "support/Drives.h"
#include "support/WideFiles.h"
#include "support/WideStrings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QToolTip>

#include <algorithm>

namespace kelvamor {

namespace {

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The margin at scale 1: the Start button's left edge and the gap between controls.
constexpr int DesignMargin = 8;
// The user's home folder, written as the system writes folders (Qt gives "/" on every system).
std::u16string DefaultScanFolder() {
    return (QDir::toNativeSeparators(QDir::homePath()) + QDir::separator()).toStdU16String();
}

} // namespace

TFormMain::TFormMain(QWidget* parent) : TFormBase(parent) {
    setObjectName(QStringLiteral("FormMain"));
    SetBorderStyle(bsSingle);
    setAcceptDrops(true);
    CreateControls();
    CreateMenus();
    connect(&runner_, &TScanRunner::CountsChanged, this, &TFormMain::ShowResult);
    connect(&runner_, &TScanRunner::Finished, this, &TFormMain::RunFinished);
    // Placement restored, scaled to the user's scale and given its texts, then FormCreate.
    FinishCreation();
}

TFormMain::~TFormMain() {
    // Destroyed while a run goes on (the application is ending): the run ends after the document
    // in hand, and nothing of the window reacts any more.
    QObject::disconnect(&runner_, nullptr, this, nullptr);
    runner_.RequestStop();
    runner_.Wait();
    SaveScanSettings();
}

void TFormMain::CreateControls() {
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    ActionStart = new QAction(ActionList1);
    ActionStop = new QAction(ActionList1);
    connect(ActionStart, &QAction::triggered, this, &TFormMain::ActionStartExecute);
    connect(ActionStop, &QAction::triggered, this, &TFormMain::ActionStopExecute);

    PanelLine2 = new TWideLabel(this);
    PanelLine3 = new TWideLabel(this);
    for (TWideLabel* line : {PanelLine2, PanelLine3}) {
        line->SetAutoSize(false);
        line->SetTransparent(false);
        line->setAccessibleDescription(QStringLiteral("separator"));
    }
    LabelMask = new TWideLabel(this);
    LabelFolder = new TWideLabel(this);
    ComboMask = new TWideComboBox(this);
    ComboMask->setObjectName(QStringLiteral("ComboMask"));
    ComboMask->SetStyle(csDropDownList);
    ComboFolder = new TWideComboBox(this);
    ComboFolder->setObjectName(QStringLiteral("ComboFolder"));
    ComboFolder->SetStyle(csDropDown);
    ComboFolder->setInsertPolicy(QComboBox::NoInsert);
    // The labels are laid out by the window: as tall as the boxes beside them, text in the middle.
    for (TWideLabel* label : {LabelMask, LabelFolder}) {
        label->SetAutoSize(false);
        label->SetLayout(tlCenter);
    }
    LabelMask->SetFocusControl(ComboMask);
    LabelFolder->SetFocusControl(ComboFolder);
    ButtonBrowse = new TWideButton(this);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TFormMain::ButtonBrowseClick);
    CheckSubfolders = new TWideCheckBox(this);
    ButtonStart = new TWideButton(this);
    ButtonStop = new TWideButton(this);
    connect(ButtonStart, &QPushButton::clicked, ActionStart, &QAction::trigger);
    connect(ButtonStop, &QPushButton::clicked, ActionStop, &QAction::trigger);
    // The buttons follow their actions' enabled state.
    connect(ActionStart, &QAction::changed, this, [this] { ButtonStart->setEnabled(ActionStart->isEnabled()); });
    connect(ActionStop, &QAction::changed, this, [this] { ButtonStop->setEnabled(ActionStop->isEnabled()); });
    Progress = new TWideProgressBar(this);
    Progress->SetRange(0, 100);
    Progress->setTextVisible(false);
    Progress->setVisible(false);
    LabelResult = new TWideLabel(this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    LabelResult->SetAutoSize(false);
    LabelResult->SetTransparent(false);
    LabelResult->SetShowAccelChar(false);
    LabelResult->SetAlignment(taCenter);
    LabelResult->SetLayout(tlCenter);
    ButtonDetails = new TWideButton(this);
    ButtonDetails->setEnabled(false);
    connect(ButtonDetails, &QPushButton::clicked, this, &TFormMain::ButtonDetailsClick);
    setAutoFillBackground(true);
}

void TFormMain::CreateMenus() {
    menuStyle_ = std::make_unique<TMenuStyle>();
    BarMenu = new QMenuBar(this);
    BarMenu->setNativeMenuBar(false);
    const auto subMenu = [this](QWidget* parent) {
        auto* menu = new TSubMenuItem(parent);
        menu->setStyle(menuStyle_.get());
        menu->SetImages(&ImageListMenu, &ImageListMenuDis);
        return menu;
    };
    const auto item = [](TSubMenuItem* menu, auto handler, QObject* receiver) {
        auto* menuItem = new TMenuItem(menu);
        QObject::connect(menuItem, &QAction::triggered, receiver, handler);
        return menuItem;
    };

    MenuFile = subMenu(this);
    ItemStart = new TMenuItem(MenuFile);
    ItemStart->LinkTo(ActionStart);
    ItemStop = new TMenuItem(MenuFile);
    ItemStop->LinkTo(ActionStop);
    ItemExit = item(
        MenuFile, [this] { ItemExitClick(); }, this);
    MenuFile->Add(ItemStart);
    MenuFile->Add(ItemStop);
    MenuFile->AddSeparator();
    TBSeparatorItem1 = MenuFile->actions().constLast();
    MenuFile->Add(ItemExit);

    MenuView = subMenu(this);
    MenuLanguage = subMenu(MenuView);
    MenuFont = subMenu(MenuView);
    MenuColor = subMenu(MenuView);
    MenuView->addMenu(MenuLanguage);
    MenuView->addMenu(MenuFont);
    MenuView->addMenu(MenuColor);
    connect(MenuLanguage, &QMenu::aboutToShow, this, &TFormMain::MenuLanguagePopup);
    connect(MenuFont, &QMenu::aboutToShow, this, &TFormMain::MenuFontPopup);
    connect(MenuColor, &QMenu::aboutToShow, this, &TFormMain::MenuColorPopup);

    std::array<TMenuItem**, 5> fontItems{&ItemFontNormal, &ItemFontLarge, &ItemFontVeryLarge, &ItemFont160,
                                         &ItemFont180};
    for (std::size_t i = 0; i < fontItems.size(); ++i) {
        const TFontSize size = FontSizes[i];
        TMenuItem* fontItem = item(
            MenuFont, [this, size] { ChangeFontSize(size.Points, size.Index); }, this);
        // One radio group: exactly one size carries the mark.
        fontItem->SetGroupIndex(1);
        fontItem->SetTag(size.Index);
        MenuFont->Add(fontItem);
        *fontItems[i] = fontItem;
    }

    MenuHelp = subMenu(this);
    ItemContents = item(
        MenuHelp, [this] { ItemContentsClick(); }, this);
    ItemWebSite = item(
        MenuHelp, [this] { ItemWebSiteClick(); }, this);
    ItemSendMail = item(
        MenuHelp, [this] { ItemSendMailClick(); }, this);
    ItemAbout = item(
        MenuHelp, [this] { ItemAboutClick(); }, this);
    MenuHelp->Add(ItemContents);
    MenuHelp->AddSeparator();
    TBSeparatorItem3 = MenuHelp->actions().constLast();
    MenuHelp->Add(ItemWebSite);
    MenuHelp->Add(ItemSendMail);
    MenuHelp->AddSeparator();
    TBSeparatorItem2 = MenuHelp->actions().constLast();
    MenuHelp->Add(ItemAbout);
    // Only an address that leads somewhere is offered.
    ItemWebSite->setVisible(WebSiteKnown());
    ItemSendMail->setVisible(MailKnown());
    TBSeparatorItem3->setVisible(WebSiteKnown() || MailKnown());

    BarMenu->addMenu(MenuFile);
    BarMenu->addMenu(MenuView);
    BarMenu->addMenu(MenuHelp);
}

void TFormMain::FormCreate() {
    ApplyColorTheme();
    // The pictures: the menu strip over the button face (normal and grey), the file strip over
    // the window, highlight and button-face colours for the folder dialog.
    const QPalette system = QApplication::palette();
    LoadMenuImages(QStringLiteral("MENUIMAGES"), system.color(QPalette::Active, QPalette::Button), ImageListMenu,
                   ImageListMenuDis);
    LoadFileImages(QStringLiteral("FILEIMAGES"), NearestScreenColor(system.color(QPalette::Active, QPalette::Base)),
                   NearestScreenColor(system.color(QPalette::Active, QPalette::Highlight)),
                   NearestScreenColor(system.color(QPalette::Active, QPalette::Button)), ImageListFiles);
    for (TSubMenuItem* menu : {MenuFile, MenuView, MenuFont, MenuColor, MenuHelp})
        menu->SetImages(&ImageListMenu, &ImageListMenuDis);
    ItemStart->SetImageIndex(MenuImageStart);
    ItemStop->SetImageIndex(MenuImageStop);
    ItemExit->SetImageIndex(MenuImageExit);
    ItemContents->SetImageIndex(MenuImageContents);
    ItemWebSite->SetImageIndex(MenuImageWebSite);
    ItemSendMail->SetImageIndex(MenuImageSendMail);
    ItemAbout->SetImageIndex(MenuImageAbout);
    MenuLanguage->SetImageIndex(MenuImageLanguage, &ImageListMenu, &ImageListMenuDis);
    MenuFont->SetImageIndex(MenuImageFont, &ImageListMenu, &ImageListMenuDis);
    MenuColor->SetImageIndex(MenuImageColor, &ImageListMenu, &ImageListMenuDis);
    // The same pictures through the graphics layer's assignment, which also sets the four
    // check-mark pictures the menus draw.
    AssignImages({ItemStart, ItemStop, ItemExit, MenuLanguage->menuAction(), MenuFont->menuAction(),
                  MenuColor->menuAction(), ItemContents, ItemWebSite, ItemSendMail, ItemAbout},
                 ImageListMenu, ImageListMenuDis);
    menuStyle_->SetMarkImages(&ImageListMenu, &ImageListMenuDis);
    ArrangeControls();
    FillDriveList();
    LoadScanSettings();
    ActionStart->setEnabled(true);
    ActionStop->setEnabled(false);
    ButtonStart->setEnabled(true);
    ButtonStop->setEnabled(false);
    // The first start opens the window in the middle of the screen; later starts where it was.
    if (ConfigFile() && !ConfigFile()->Params().Find(PlacementPrefix() + "Left")) {
        const QRect area = WorkArea();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}

void TFormMain::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    QToolTip::setFont(AppSettings().UIFont);
    BarMenu->setFont(AppSettings().UIFont);
    menuStyle_->SetScale(AppSettings().ScaleM, AppSettings().ScaleD);
    for (QMenu* menu : {static_cast<QMenu*>(MenuFile), static_cast<QMenu*>(MenuView), static_cast<QMenu*>(MenuLanguage),
                        static_cast<QMenu*>(MenuFont), static_cast<QMenu*>(MenuColor), static_cast<QMenu*>(MenuHelp)})
        menu->setFont(AppSettings().UIFont);

    const QString colon = Q(ColonText());
    const QString ellipsis = Q(EllipsisText());
    SetCaption(LangText(u"SFormMain"));
    LabelMask->SetCaption(LangText(u"SLabelMask") + colon);
    LabelFolder->SetCaption(LangText(u"SLabelFolder") + colon);
    ButtonBrowse->SetCaption(LangText(u"SButtonBrowse") + ellipsis);
    CheckSubfolders->SetCaption(LangText(u"SCheckSubfolders"));
    MenuFile->SetCaption(LangText(u"SMenuFile"));
    MenuView->SetCaption(LangText(u"SMenuView"));
    MenuLanguage->SetCaption(LangText(u"SMenuLanguage"));
    MenuFont->SetCaption(LangText(u"SMenuFont"));
    MenuColor->SetCaption(LangText(u"SMenuColor"));
    MenuHelp->SetCaption(LangText(u"SMenuHelp"));
    ActionStart->setText(LangText(u"SActionStart"));
    ButtonStart->SetCaption(LangText(u"SActionStart"));
    ActionStop->setText(LangText(u"SActionStop"));
    ButtonStop->SetCaption(LangText(u"SActionStop"));
    ItemExit->SetCaption(LangText(u"SActionExit"));
    const std::array<TMenuItem*, 5> fontItems{ItemFontNormal, ItemFontLarge, ItemFontVeryLarge, ItemFont160,
                                              ItemFont180};
    for (std::size_t i = 0; i < fontItems.size(); ++i)
        fontItems[i]->SetCaption(QString::fromUtf16(FontSizes[i].Caption));
    ItemContents->SetCaption(LangText(u"SActionContents") + ellipsis);
    ItemWebSite->SetCaption(LangText(u"SActionWebSite") + ellipsis);
    ItemSendMail->SetCaption(LangText(u"SActionSendMail") + ellipsis);
    ItemAbout->SetCaption(LangText(u"SActionAbout") + ellipsis);
    resultPrefixes_ = {GetLangText(u"SFilesExamined") + ColonSpaceText(),
                       GetLangText(u"SCompoundFound") + ColonSpaceText(),
                       GetLangText(u"SBytesSaved") + ColonSpaceText()};
    Progress->setAccessibleName(LangText(u"SLabelProgress"));
    UpdateDetailsButton();

    {
        TWideComboBoxStrings& items = ComboMask->Items();
        items.BeginUpdate();
        const int selected = ComboMask->SelectedIndex();
        items.Clear();
        for (const TMaskItem& type : DocumentTypes)
            items.Add(GetLangText(std::u16string(type.NameKey.begin(), type.NameKey.end())) + u" (" +
                      std::u16string(type.Mask) + u")");
        ComboMask->SetSelectedIndex(selected);
        items.EndUpdate();
    }
    if (details_)
        details_->ApplyLanguage();

    ArrangeControls();
    ShowResult();
    ComboMask->SetSelectionLength(0);
    ComboFolder->SetSelectionLength(0);
}

int TFormMain::Margin() const {
    return AppSettings().Scale(DesignMargin);
}

void TFormMain::ArrangeControls() {
    const int M = Margin();
    const int W = AppSettings().Scale(400);
    const int B = AppSettings().Scale(100);
    const QFontMetrics metrics(font());
    const auto textWidth = [&metrics](const QString& caption) {
        return metrics.horizontalAdvance(StripAccelChars(caption));
    };
    // A button is as wide as its caption with a margin on each side, never narrower than B, and
    // never narrower than the style needs to draw the caption whole.
    const auto buttonWidth = [&](TWideButton* button, const QString& caption) {
        return std::max({B, 2 * M + textWidth(caption), button->sizeHint().width()});
    };
    const auto bottom = [](const QWidget* widget) { return widget->y() + widget->height(); };

    BarMenu->adjustSize();
    BarMenu->setGeometry(0, 0, W, BarMenu->sizeHint().height());
    PanelLine2->setGeometry(0, bottom(BarMenu), W, 2);

    const QSize maskLabel = LabelMask->sizeHint();
    const QSize folderLabel = LabelFolder->sizeHint();
    const int comboHeight = ComboMask->sizeHint().height();
    const int buttonHeight = ButtonBrowse->sizeHint().height();
    // The labels are as tall as the boxes beside them, so that the rows keep apart.
    const int rowHeight = std::max({maskLabel.height(), comboHeight, buttonHeight});
    LabelMask->setGeometry(M, bottom(PanelLine2) + M, maskLabel.width(), rowHeight);
    LabelFolder->setGeometry(M, bottom(LabelMask) + M, folderLabel.width(), rowHeight);
    const int X = std::max(LabelMask->width(), LabelFolder->width()) + 2 * M;

    ComboMask->setGeometry(X, LabelMask->y() + (LabelMask->height() - comboHeight) / 2, W - M - X, comboHeight);
    const int browseWidth = buttonWidth(ButtonBrowse, ButtonBrowse->Caption());
    ButtonBrowse->setGeometry(W - M - browseWidth, LabelFolder->y(), browseWidth, rowHeight);
    ComboFolder->setGeometry(X, ButtonBrowse->y() + (ButtonBrowse->height() - comboHeight) / 2,
                             ButtonBrowse->x() - M - X, comboHeight);
    CheckSubfolders->setGeometry(X, bottom(LabelFolder) + M, ComboMask->width(), CheckSubfolders->sizeHint().height());
    PanelLine3->setGeometry(0, bottom(CheckSubfolders) + M, W, 2);

    const int startWidth = buttonWidth(ButtonStart, ActionStart->text());
    ButtonStart->setGeometry(M, bottom(PanelLine3) + M, startWidth, buttonHeight);
    const int stopWidth = buttonWidth(ButtonStop, ActionStop->text());
    ButtonStop->setGeometry(ButtonStart->x() + ButtonStart->width() + M, ButtonStart->y(), stopWidth, buttonHeight);
    const int progressLeft = ButtonStop->x() + ButtonStop->width() + M;
    Progress->setGeometry(progressLeft, ButtonStart->y(), std::max(0, W - progressLeft - M), buttonHeight);

    const int resultHeight = 2 * M + 3 * metrics.height();
    const int detailsWidth = buttonWidth(ButtonDetails, ButtonDetails->Caption());
    LabelResult->setGeometry(M, bottom(ButtonStart) + M, W - 3 * M - detailsWidth, resultHeight);
    ButtonDetails->setGeometry(W - M - detailsWidth, LabelResult->y() + resultHeight - buttonHeight, detailsWidth,
                               buttonHeight);
    setFixedSize(W, bottom(LabelResult) + M);
}

void TFormMain::FillDriveList() {
    TWideComboBoxStrings& items = ComboFolder->Items();
    items.BeginUpdate();
    items.Clear();
    for (const TDrive& drive : WideDriveList())
        if (drive.DriveType == DRIVE_REMOVABLE || drive.DriveType == DRIVE_FIXED)
            items.Add(drive.RootPath);
    items.EndUpdate();
}

void TFormMain::LoadScanSettings() {
    TConfigFile* config = ConfigFile();
    if (!config)
        return;
    ComboFolder->SetText(Q(config->ReadString("ScanFolder", DefaultScanFolder())));
    ComboFolder->lineEdit()->setCursorPosition(0); // the beginning of a long path shows
    int index = config->ReadInteger("ScanMask", 0);
    if (index < 0 || index >= ComboMask->Items().GetCount())
        index = 0;
    ComboMask->SetSelectedIndex(index);
    CheckSubfolders->SetChecked(config->ReadBool("ScanSubfolders", true));
}

void TFormMain::SaveScanSettings() {
    TConfigFile* config = ConfigFile();
    if (!config)
        return;
    config->WriteString("ScanFolder", ComboFolder->Text().toStdU16String());
    config->WriteInteger("ScanMask", ComboMask->SelectedIndex());
    config->WriteBool("ScanSubfolders", CheckSubfolders->Checked());
}

void TFormMain::EnableControls(bool idle) {
    ActionStart->setEnabled(idle);
    ActionStop->setEnabled(!idle);
    for (QWidget* input :
         {static_cast<QWidget*>(ComboMask), static_cast<QWidget*>(ComboFolder), static_cast<QWidget*>(CheckSubfolders),
          static_cast<QWidget*>(LabelMask), static_cast<QWidget*>(LabelFolder)})
        input->setEnabled(idle);
    ButtonBrowse->setEnabled(idle);
    Progress->SetRange(0, 100);
    Progress->SetPosition(0);
    Progress->setVisible(!idle);
    UpdateDetailsButton();
}

void TFormMain::ActionStartExecute() {
    if (runner_.Running())
        return;
    const std::u16string folder = WideTrim(ComboFolder->Text().toStdU16String());
    if (folder.empty()) {
        // The platform's message box, which the application settings object makes WideMessageBox.
        SystemMessageBox(this, GetLangText(u"SNotifySelectFolder"), GetLangText(u"SError"), MB_ICONERROR);
        return;
    }
    if (!WideDirectoryExists(folder)) {
        // A mistyped or vanished folder, or a file: said plainly, and nothing runs.
        const char16_t* key = WideFileExists(folder) ? u"SNotifyNotAFolder" : u"SNotifyNoSuchFolder";
        SystemMessageBox(this, LangText(key).arg(Q(folder)).toStdU16String(), GetLangText(u"SError"), MB_ICONERROR);
        return;
    }
    const std::u16string mask(DocumentMask(ComboMask->SelectedIndex()));
    if (details_)
        details_->close();
    EnableControls(false);
    runner_.Start(folder, mask, CheckSubfolders->Checked());
    UpdateDetailsButton();
    ShowResult();
}

void TFormMain::ActionStopExecute() {
    runner_.RequestStop();
}

void TFormMain::RunFinished() {
    ShowResult();
    EnableControls(true);
    if (closeWhenStopped_)
        close();
}

void TFormMain::ShowResult() {
    const TScanCounts counts = runner_.Counts();
    LabelResult->SetCaption(Q(resultPrefixes_[0] + GroupedNumber(counts.FilesExamined) + u"\n" + resultPrefixes_[1] +
                              GroupedNumber(counts.CompoundFound) + u"\n" + resultPrefixes_[2] +
                              GroupedNumber(counts.BytesSaved)));
    if (!runner_.Running())
        return;
    if (counts.Counting) {
        // While the documents are counted there is no share to show: the bar says it is busy.
        Progress->SetRange(0, 0);
    } else if (counts.FilesCounted > 0) {
        Progress->SetRange(0, 100);
        // Rounded to the nearest percent; files added between the passes may take it past 100.
        const std::int64_t position =
            (static_cast<std::int64_t>(counts.FilesExamined) * 100 + counts.FilesCounted / 2) / counts.FilesCounted;
        Progress->SetPosition(static_cast<int>(std::min<std::int64_t>(position, Progress->Max())));
    }
}

void TFormMain::UpdateDetailsButton() {
    const std::size_t left = runner_.Running() ? 0 : runner_.LeftDocuments().size();
    QString caption = LangText(u"SButtonDetails");
    if (left > 0)
        caption += QStringLiteral(" (%1)").arg(left);
    ButtonDetails->SetCaption(caption + Q(EllipsisText()));
    ButtonDetails->SetHint(LangText(u"SFormDetails"));
    ButtonDetails->setEnabled(left > 0);
    if (ButtonDetails->width() > 0 && ButtonDetails->sizeHint().width() > ButtonDetails->width())
        ArrangeControls();
}

TFormDetails* TFormMain::DetailsWindow() const {
    return details_;
}

void TFormMain::ButtonDetailsClick() {
    if (runner_.Running() || runner_.LeftDocuments().empty())
        return;
    if (!details_) {
        details_ = CreateWithoutResource<TFormDetails>(this);
    }
    details_->SetDocuments(runner_.LeftDocuments(), runner_.Folder());
    details_->show();
    details_->raise();
    details_->activateWindow();
}

void TFormMain::ItemExitClick() {
    close();
}

bool TFormMain::CloseQuery() {
    const bool idle = !runner_.Running();
    if (!idle) {
        // The run ends after the document in hand (a second close gives it up at once); the
        // window closes as soon as it has.
        closeWhenStopped_ = true;
        runner_.RequestStop();
    }
    const bool result = TFormBase::CloseQuery() && idle;
    if (result && details_)
        details_->close();
    return result;
}

void TFormMain::ButtonBrowseClick() {
    QString folder = ComboFolder->Text();
    if (ExecuteBrowseCommand(&ImageListFiles, folder))
        ComboFolder->SetText(folder);
}
void TFormMain::ItemContentsClick() {
    ExecuteContentsCommand(this);
}
void TFormMain::ItemAboutClick() {
    ExecuteAboutCommand(this);
}
void TFormMain::ItemWebSiteClick() {
    ExecuteWebSiteCommand(this);
}
void TFormMain::ItemSendMailClick() {
    ExecuteSendMailCommand(this);
}

void TFormMain::MenuLanguagePopup() {
    TLanguageMenu::BuildLanguageMenu(ProgramLocations().LanguagesFolder, MenuLanguage, &ImageListFlags);
}

void TFormMain::MenuFontPopup() {
    const int index = ConfigFile() ? ConfigFile()->ReadInteger("LastFont", 0) : 0;
    const std::array<TMenuItem*, 5> fontItems{ItemFontNormal, ItemFontLarge, ItemFontVeryLarge, ItemFont160,
                                              ItemFont180};
    for (TMenuItem* fontItem : fontItems)
        fontItem->SetChecked(fontItem->Tag() == index);
}

void TFormMain::ChangeFontSize(int points, int index) {
    AppSettings().SetFontSize(points);
    Rescale(points, 10, true);
    ArrangeControls();
    if (ConfigFile())
        ConfigFile()->WriteInteger("LastFont", index);
}

void TFormMain::MenuColorPopup() {
    BuildColorMenu(MenuColor);
}

void TFormMain::BuildColorMenu(TSubMenuItem* subMenu) {
    subMenu->Clear();
    for (int i = 0; i < ColorThemeCount; ++i) {
        auto* themeItem = new TMenuItem(subMenu);
        themeItem->SetCaption(LangText(u"SColorTheme") + QStringLiteral(" ") + Q(IntToWide(i + 1)));
        themeItem->SetTag(i);
        themeItem->SetGroupIndex(1);
        connect(themeItem, &QAction::triggered, this, [this, themeItem] { ColorItemClick(themeItem); });
        subMenu->Add(themeItem);
    }
    const int current = ConfigFile() ? ConfigFile()->ReadInteger("Color", 0) : 0;
    for (int i = 0; i < subMenu->Count(); ++i)
        subMenu->Item(i)->SetChecked(subMenu->Item(i)->Tag() == current);
}

void TFormMain::ColorItemClick(QObject* sender) {
    const auto* themeItem = qobject_cast<const TMenuItem*>(sender);
    if (!themeItem)
        return;
    if (ConfigFile())
        ConfigFile()->WriteInteger("Color", themeItem->Tag());
    ApplyColorTheme();
}

void TFormMain::ApplyColorTheme() {
    int index = ConfigFile() ? ConfigFile()->ReadInteger("Color", 0) : 0;
    index = ClampColorTheme(index);
    if (ConfigFile())
        ConfigFile()->WriteInteger("Color", index);
    const TColorTheme& theme = ColorThemes[static_cast<std::size_t>(index)];
    const QPalette system = QApplication::palette();
    // Each colour as the screen can show it (itself above 8 bits per pixel).
    const auto shown = [&system](const TThemeColor& color) { return NearestScreenColor(color.Resolve(system)); };
    const QColor window = shown(theme.Window);
    const QColor menuBar = shown(theme.MenuBar);
    const QColor combo = shown(theme.Combo);
    // Every text is readable on the background it is painted on: where a theme's pair falls short
    // (as the system's light caption text on its mid-grey shadow colour does), the text colour
    // gives way, never the background.
    const QColor text = ReadableTextColor(window, shown(theme.Text));
    const QColor menuBarText = ReadableTextColor(menuBar, shown(theme.Text));
    const QColor comboText = ReadableTextColor(combo, system.color(QPalette::Active, QPalette::Text));
    const QColor resultBackground = shown(theme.ResultBackground);
    const QColor resultText = ReadableTextColor(resultBackground, shown(theme.ResultText));

    // Disabled labels stay grey: half-way between the text and the window colour.
    const QColor disabledText((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                              (text.blue() + window.blue()) / 2);
    QPalette palette = system;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    setPalette(palette);

    QPalette barPalette = BarMenu->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        barPalette.setColor(role, menuBar);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        barPalette.setColor(role, menuBarText);
        barPalette.setColor(QPalette::Disabled, role, disabledText);
    }
    BarMenu->setPalette(barPalette);
    BarMenu->setAutoFillBackground(true);

    for (QComboBox* box : {ComboMask, ComboFolder}) {
        QPalette boxPalette = box->palette();
        boxPalette.setColor(QPalette::Base, combo);
        boxPalette.setColor(QPalette::Button, combo);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            boxPalette.setColor(group, QPalette::Text, comboText);
        box->setPalette(boxPalette);
    }

    LabelResult->SetColor(resultBackground);
    QPalette resultPalette = LabelResult->palette();
    resultPalette.setColor(QPalette::WindowText, resultText);
    LabelResult->setPalette(resultPalette);
    // The separator lines: a shade darker than the window.
    for (TWideLabel* line : {PanelLine2, PanelLine3})
        line->SetColor(window.darker(130));
}

bool TFormMain::DropPath(const QString& path) {
    if (runner_.Running() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    QString folder;
    if (info.isDir())
        folder = QDir::toNativeSeparators(info.absoluteFilePath());
    else if (info.exists())
        folder = QDir::toNativeSeparators(info.absolutePath());
    else
        return false;
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    ComboFolder->SetText(folder);
    return true;
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!runner_.Running() && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && DropPath(urls.first().toLocalFile()))
        event->acceptProposedAction();
}

} // namespace kelvamor
