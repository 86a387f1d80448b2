#include "dialogs/FormCreateFolder.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QScreen>

#include "app/base/AppSettings.h"
#include "app/base/LangText.h"
#include "controls/LineBreaks.h"
#include "controls/WideButton.h"
#include "controls/WideCanvas.h"
#include "controls/WideEditControl.h"
#include "controls/WideLabel.h"
#include "localization/GlobalLanguageManager.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

namespace {

// Designed at scale 1: the dialog's client width, the narrowest button.
constexpr int DesignedClientWidth = 420;
constexpr int NarrowestButton = 75;

} // namespace

bool IsValidNewFolderName(const QString& name) {
    return !name.isEmpty() && NewFolderNameProblem(name).isEmpty();
}

QString NewFolderNameProblem(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    if (name == QStringLiteral(".") || name == QStringLiteral("..")) {
        return LangText(u"SFolderNameDots");
    }
    if (name.contains(QChar(PathDelimiter)) || name.contains(QChar(u'\0'))) {
        return LangText(u"SFolderNameSeparator").arg(QChar(PathDelimiter));
    }
    return {};
}

QString FolderCreationProblem(std::uint32_t error) {
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return LangText(u"SFolderExists");
    case ERROR_FILENAME_EXCED_RANGE:
        return LangText(u"SFolderNameTooLong");
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return LangText(u"SFolderNotAllowed");
    case ERROR_DISK_FULL:
        return LangText(u"SFolderDiskFull");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return LangText(u"SFolderParentGone");
    default:
        return LangText(u"SFolderNotCreated");
    }
}

TFormCreateFolder::TFormCreateFolder(QWidget* owner) : TFormBase(owner) {
    setObjectName(QStringLiteral("FormCreateFolder"));
    ButtonOkay = new TWideButton(this);
    ButtonCancel = new TWideButton(this);
    LabelCurrent = new TWideLabel(this);
    LabelPath = new TWideLabel(this);
    LabelNew = new TWideLabel(this);
    EditFolder = new TWideEditControl(this);
    LabelProblem = new TWideLabel(this);

    ButtonOkay->SetDefault(true);
    // No modal result of its own: the dialog closes only once the folder exists.
    ButtonOkay->OnClick.Connect(this, [this] { ButtonOkayClick(); });
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);
    // A path is shown as it is ("&" included) and broken into lines where it is too long.
    LabelPath->SetShowAccelChar(false);
    LabelPath->SetAutoSize(false);
    LabelPath->SetWordWrap(true);
    LabelPath->SetWidthJustify(true);
    LabelNew->SetFocusControl(EditFolder);
    LabelProblem->SetShowAccelChar(false);
    LabelProblem->SetAutoSize(false);
    LabelProblem->SetWordWrap(true);
    LabelProblem->setObjectName(QStringLiteral("LabelProblem"));
    EditFolder->OnChange.Connect(this, [this](TWideEditControl*) { EditFolderChange(); });

    // Tab order: the name first, then OK and Cancel.
    setTabOrder(EditFolder, ButtonOkay);
    setTabOrder(ButtonOkay, ButtonCancel);

    resize(DesignedClientWidth, 160);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
}

void TFormCreateFolder::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    SetCaption(LangText(u"SCreateFolder"));
    const QString colon = QString::fromStdU16String(ColonText());
    LabelCurrent->SetCaption(LangText(u"SLabelCurrentPath") + colon);
    LabelNew->SetCaption(LangText(u"SLabelNewFolder") + colon);
    ButtonOkay->SetCaption(LangText(u"SButtonOkay"));
    ButtonCancel->SetCaption(LangText(u"SButtonCancel"));
    LabelPath->setAccessibleName(LabelCurrent->Caption().remove(u'&'));
    // A reason shown in the old language is said again in the new one.
    ShowProblem(NewFolderNameProblem(EditFolder->Text()));
    ArrangeControls();
}

void TFormCreateFolder::SetParentPath(const QString& path) {
    ParentFolder = QString::fromStdU16String(IncludeTrailingBackslash(path.toStdU16String()));
    LabelPath->SetCaption(ParentFolder);
    LabelPath->setAccessibleDescription(LabelPath->Caption());
    ArrangeControls();
}

void TFormCreateFolder::FormCreate() {
    EditFolderChange();
    EditFolder->setFocus(Qt::OtherFocusReason);
    TFormBase::FormCreate();
}

void TFormCreateFolder::EditFolderChange() {
    // A name that would land somewhere else ("..", "a/b") or nowhere (".") is refused here, with
    // the reason; a new name also clears the report of a failed try.
    const QString name = EditFolder->Text();
    ButtonOkay->setEnabled(IsValidNewFolderName(name));
    ShowProblem(NewFolderNameProblem(name));
}

void TFormCreateFolder::ButtonOkayClick() {
    const QString name = EditFolder->Text();
    if (!IsValidNewFolderName(name)) {
        return;
    }
    if (WideCreateDirectory((ParentFolder + name).toStdU16String())) {
        SetModalResult(mrOk);
        return;
    }
    ShowProblem(FolderCreationProblem(WideLastError()));
    EditFolder->setFocus(Qt::OtherFocusReason);
    EditFolder->selectAll();
}

void TFormCreateFolder::ShowProblem(const QString& text) {
    // Said aloud as well: the edit describes itself with the reason. Without one the label is
    // hidden (its place kept), so that no empty text stands in the window.
    EditFolder->setAccessibleDescription(text);
    LabelProblem->setVisible(!text.isEmpty());
    if (LabelProblem->Caption() == text) {
        return;
    }
    LabelProblem->SetCaption(text);
    ArrangeControls();
}

void TFormCreateFolder::ArrangeControls() {
    const TZuApp& settings = AppSettings();
    const int s = settings.ScaledSpacing();
    const int width = std::max(settings.Scale(DesignedClientWidth), this->width());
    const int inner = width - 2 * s;
    const int gap = std::max(1, s / 3);

    int top = s;
    LabelCurrent->move(s, top);
    top += LabelCurrent->height() + gap;

    // The path takes as many lines as it needs at the full width.
    TMeasureCanvas measure(LabelPath->font());
    TIntegerList starts;
    TIntegerList lengths;
    BreakLines(measure.Canvas(), LabelPath->Caption(), inner, starts, lengths);
    const int lineHeight = WideCanvasTextHeight(measure.Canvas(), QStringLiteral("Wg"));
    const int lines = std::max(1, starts.GetCount());
    LabelPath->setGeometry(s, top, inner, lines * lineHeight);
    top += LabelPath->height() + s;

    LabelNew->move(s, top);
    top += LabelNew->height() + gap;
    EditFolder->setGeometry(s, top, inner, EditFolder->height());
    top += EditFolder->height() + gap;

    // The reason takes one line even when there is none, so that the dialog keeps its size while
    // the user types, and more lines when it needs them.
    TMeasureCanvas problemMeasure(LabelProblem->font());
    TIntegerList problemStarts;
    TIntegerList problemLengths;
    BreakLines(problemMeasure.Canvas(), LabelProblem->Caption(), inner, problemStarts, problemLengths);
    const int problemLines = std::max(1, problemStarts.GetCount());
    LabelProblem->setGeometry(s, top, inner,
                              problemLines * WideCanvasTextHeight(problemMeasure.Canvas(), QStringLiteral("Wg")));
    top += LabelProblem->height() + s;

    const int buttonHeight = std::max(ButtonOkay->height(), ButtonOkay->sizeHint().height());
    const int buttonWidth =
        std::max(ButtonOkay->PreferredWidth(NarrowestButton), ButtonCancel->PreferredWidth(NarrowestButton));
    ButtonCancel->setGeometry(width - s - buttonWidth, top, buttonWidth, buttonHeight);
    ButtonOkay->setGeometry(ButtonCancel->x() - s - buttonWidth, top, buttonWidth, buttonHeight);
    top += buttonHeight + s;

    // A fixed size, set without moving the window, so that it still opens centred.
    if (width != this->width() || top != this->height()) {
        setFixedSize(width, top);
    }
}

bool ExecuteCreateFolder(const QString& caption, const QString& parentPath, QString& name) {
    std::unique_ptr<TFormCreateFolder> form(TFormBase::CreateWithoutResource<TFormCreateFolder>());
    if (!caption.isEmpty()) {
        form->SetCaption(caption);
    }
    form->SetParentPath(parentPath);
    form->EditFolder->SetText(name);
    form->EditFolderChange();
    if (form->ShowModal() != mrOk) {
        return false;
    }
    name = form->EditFolder->Text();
    return true;
}

} // namespace kelvamor
