#include "app/FormDetails.h"

#include "app/base/AppSettings.h"
#include "app/base/LangText.h"
#include "localization/GlobalLanguageManager.h"
#include "support/NativePath.h"
#include "support/WidePaths.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvamor {

namespace {

enum TDetailsColumn { dcDocument, dcReason };
// The whole path of a row, for its hint and for Copy.
constexpr int FullPathRole = Qt::UserRole;
// The share of the screen's width the window may grow to, so that long reasons show whole.
constexpr double MostOfTheScreen = 0.9;
// The document column never shrinks below this share of the view for the reasons' sake.
constexpr double DocumentShareAtLeast = 0.25;

// The width a column needs for its widest cell (every row measured) and its heading.
int NeededWidth(QTreeWidget* list, int column) {
    list->header()->setResizeContentsPrecision(-1);
    const QAbstractItemView* view = list; // public there, protected in QTreeView
    return std::max(view->sizeHintForColumn(column), list->header()->sectionSizeHint(column));
}

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Compares as a file manager lists names: runs of digits by their value ("doc2" before "doc10"),
// the rest by the user's collation, letter case aside.
int CompareNames(const QString& a, const QString& b) {
    static const QCollator collator = [] {
        QCollator caseless;
        caseless.setCaseSensitivity(Qt::CaseInsensitive);
        return caseless;
    }();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitsA = IsAsciiDigit(a[i]);
        const bool digitsB = IsAsciiDigit(b[j]);
        qsizetype endA = i;
        qsizetype endB = j;
        while (endA < a.size() && IsAsciiDigit(a[endA]) == digitsA)
            ++endA;
        while (endB < b.size() && IsAsciiDigit(b[endB]) == digitsB)
            ++endB;
        QStringView runA = QStringView(a).mid(i, endA - i);
        QStringView runB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (digitsA && digitsB) {
            while (runA.size() > 1 && runA.front() == u'0')
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == u'0')
                runB = runB.mid(1);
            order = runA.size() != runB.size() ? (runA.size() < runB.size() ? -1 : 1) : runA.compare(runB);
        } else {
            order = collator.compare(runA, runB);
        }
        if (order != 0)
            return order;
        i = endA;
        j = endB;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal but for leading zeros or case: a fixed order all the same.
    return a.compare(b);
}

// Shortens a reason too long for its column at its end: its beginning says what happened.
class TReasonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
    }
};

// A row of the list, sorted by the column the user chose, then by document.
class TDetailsRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : dcDocument;
        const int order = CompareNames(text(column), other.text(column));
        if (order != 0 || column == dcDocument)
            return order < 0;
        return CompareNames(text(dcDocument), other.text(dcDocument)) < 0;
    }
};

} // namespace

std::u16string PathBelowFolder(const std::u16string& path, const std::u16string& folder) {
    if (folder.empty())
        return path;
    const std::u16string prefix = IncludeTrailingBackslash(folder);
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        return path.substr(prefix.size());
    return path;
}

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
    // A long path loses its middle (the folder's start and the name stay), a long reason its end.
    ListDocuments->setTextElideMode(Qt::ElideMiddle);
    ListDocuments->setItemDelegateForColumn(dcReason, new TReasonDelegate(ListDocuments));
    // The window sizes the columns; the user may still drag them.
    ListDocuments->header()->setStretchLastSection(false);
    ListDocuments->header()->setSectionsClickable(true);
    ListDocuments->header()->setSortIndicatorShown(true);
    ListDocuments->setSortingEnabled(true);
    ListDocuments->sortByColumn(dcDocument, Qt::AscendingOrder);
    ListDocuments->viewport()->installEventFilter(this);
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

void TFormDetails::SetDocuments(const std::vector<TLeftDocument>& documents, const std::u16string& folder) {
    documents_ = documents;
    folder_ = folder;
    FillList();
    if (!isVisible())
        WidenToFit();
}

void TFormDetails::FillList() {
    // Rows go in unsorted and are sorted once, by the column the user chose last.
    ListDocuments->setSortingEnabled(false);
    ListDocuments->clear();
    for (const TLeftDocument& document : documents_) {
        auto* row = new TDetailsRow(ListDocuments);
        const QString path = QString::fromStdU16String(document.Name);
        row->setText(dcDocument, QString::fromStdU16String(PathBelowFolder(document.Name, folder_)));
        row->setData(dcDocument, FullPathRole, path);
        row->setText(dcReason, QString::fromStdU16String(LeftDocumentReason(document)));
        row->setToolTip(dcDocument, path);
        row->setToolTip(dcReason, row->text(dcReason));
    }
    ListDocuments->setSortingEnabled(true);
    FitColumns();
    if (ListDocuments->topLevelItemCount() > 0 && !ListDocuments->currentItem())
        ListDocuments->setCurrentItem(ListDocuments->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void TFormDetails::FitColumns() {
    const int reasonWidth = NeededWidth(ListDocuments, dcReason);
    const int view = ListDocuments->viewport()->width();
    // The reasons whole, the document column what is left (long paths shortened in the middle).
    // Only a reason too wide for the view beside a useful share of path is shortened itself; its
    // hint holds it whole.
    const int documentLeast = static_cast<int>(view * DocumentShareAtLeast);
    const int reason =
        std::max(std::min(reasonWidth, view - documentLeast), ListDocuments->header()->sectionSizeHint(dcReason));
    ListDocuments->setColumnWidth(dcReason, reason);
    ListDocuments->setColumnWidth(dcDocument, std::max(view - reason, documentLeast));
}

void TFormDetails::WidenToFit() {
    layout()->activate(); // the view's width in a window not shown yet
    const int columns = NeededWidth(ListDocuments, dcDocument) + NeededWidth(ListDocuments, dcReason);
    // What the window needs around the view: its frame, margins and a vertical scroll bar.
    const int around = width() - ListDocuments->viewport()->width() +
                       ListDocuments->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListDocuments);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int most = screen ? static_cast<int>(screen->availableGeometry().width() * MostOfTheScreen) : width();
    const int wanted = std::min(columns + around, most);
    if (wanted > width())
        resize(wanted, height());
}

bool TFormDetails::eventFilter(QObject* watched, QEvent* event) {
    // The view changes width with the window and when its scroll bar comes or goes.
    if (watched == ListDocuments->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return TFormBase::eventFilter(watched, event);
}

QString TFormDetails::CopyText() const {
    const bool selectedOnly = !ListDocuments->selectedItems().isEmpty();
    QString text;
    for (int i = 0; i < ListDocuments->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ListDocuments->topLevelItem(i);
        if (selectedOnly && !row->isSelected())
            continue;
        text += row->data(dcDocument, FullPathRole).toString() + u'\t' + row->text(dcReason) + u'\n';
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
