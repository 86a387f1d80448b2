#include "app/FormDetails.h"

#include "app/base/AppSettings.h"
#include "localization/GlobalLanguageManager.h"
#include "support/NativePath.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelvamor {

namespace {
QString LangText(const char16_t* key) {
    return QString::fromStdU16String(GetLangText(key));
}
} // namespace

std::u16string LeftDocumentReason(const TLeftDocument& document) {
    std::u16string reason;
    switch (document.Outcome) {
    case FileOutcome::SkippedLocked:
        reason = GetLangText(u"SReasonInUse");
        break;
    case FileOutcome::SkippedReadOnly:
        reason = GetLangText(u"SReasonReadOnly");
        break;
    case FileOutcome::Damaged:
        reason = GetLangText(u"SReasonDamaged");
        break;
    case FileOutcome::ChangedDuringCompaction:
        reason = GetLangText(u"SReasonChanged");
        break;
    case FileOutcome::SkippedHardLinked:
        reason = GetLangText(u"SReasonHardLinked");
        break;
    case FileOutcome::SkippedOwner:
        reason = GetLangText(u"SReasonOwner");
        break;
    case FileOutcome::Unreadable:
        reason = GetLangText(u"SReasonUnreadable");
        break;
    case FileOutcome::LockedUnread:
        reason = GetLangText(u"SReasonLockedUnread");
        break;
    case FileOutcome::PathTooLong:
        reason = GetLangText(u"SReasonPathTooLong");
        break;
    case FileOutcome::UnreadableFolder:
        reason = GetLangText(u"SReasonUnreadableFolder");
        break;
    default:
        reason = GetLangText(u"SReasonFailed");
        break;
    }
    if (!document.Reason.empty())
        reason += u" (" + FromNativePath(document.Reason) + u")";
    return reason;
}

TFormDetails::TFormDetails(QWidget* parent) : TFormBase(parent) {
    setObjectName(QStringLiteral("FormDetails"));
    SetPosition(poMainFormCenter);
    // Designed at scale 1; a sizeable window keeps the size the user gives it.
    resize(AppSettings().Scale(640), AppSettings().Scale(300));
    LabelDocuments = new TWideLabel(this);
    LabelDocuments->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ListDocuments = new QTreeWidget(this);
    ListDocuments->setRootIsDecorated(false);
    ListDocuments->setColumnCount(2);
    ListDocuments->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListDocuments->setUniformRowHeights(true);
    ListDocuments->header()->setStretchLastSection(true);
    LabelDocuments->SetFocusControl(ListDocuments);
    ButtonCopy = new TWideButton(this);
    ButtonClose = new TWideButton(this);
    ButtonClose->SetDefault(true);
    ButtonClose->SetCancel(true);
    connect(ButtonCopy, &QPushButton::clicked, this, &TFormDetails::CopyToClipboard);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonCopy);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelDocuments);
    layout->addWidget(ListDocuments, 1);
    layout->addLayout(buttons);
}

void TFormDetails::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    const int spacing = AppSettings().ScaledSpacing();
    layout()->setContentsMargins(spacing, spacing, spacing, spacing);
    layout()->setSpacing(spacing);
    SetCaption(LangText(u"SFormDetails"));
    LabelDocuments->SetCaption(LangText(u"SFormDetails") + QString::fromStdU16String(ColonText()));
    ListDocuments->setHeaderLabels({LangText(u"SColumnDocument"), LangText(u"SColumnReason")});
    ButtonCopy->SetCaption(LangText(u"SButtonCopy"));
    ButtonClose->SetCaption(LangText(u"SButtonClose"));
    FillList();
}

void TFormDetails::SetDocuments(const std::vector<TLeftDocument>& documents) {
    documents_ = documents;
    FillList();
}

void TFormDetails::FillList() {
    ListDocuments->clear();
    for (const TLeftDocument& document : documents_) {
        auto* row = new QTreeWidgetItem(ListDocuments);
        row->setText(0, QString::fromStdU16String(document.Name));
        row->setText(1, QString::fromStdU16String(LeftDocumentReason(document)));
        row->setToolTip(0, row->text(0));
        row->setToolTip(1, row->text(1));
    }
    ListDocuments->resizeColumnToContents(0);
    if (ListDocuments->topLevelItemCount() > 0 && !ListDocuments->currentItem())
        ListDocuments->setCurrentItem(ListDocuments->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

QString TFormDetails::CopyText() const {
    const bool selectedOnly = !ListDocuments->selectedItems().isEmpty();
    QString text;
    for (int i = 0; i < ListDocuments->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListDocuments->topLevelItem(i);
        if (selectedOnly && !row->isSelected())
            continue;
        text += row->text(0) + u'\t' + row->text(1) + u'\n';
    }
    return text;
}

void TFormDetails::CopyToClipboard() const {
    QApplication::clipboard()->setText(CopyText());
}

void TFormDetails::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        event->accept();
        return;
    }
    TFormBase::keyPressEvent(event);
}

} // namespace kelvamor
