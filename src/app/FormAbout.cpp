/*
 * Builds the modal about window and lays it out in code. The window has four pages: a fact grid
 * with an info panel and optional link buttons, history and thanks line lists, and an animated
 * labyrinth page, with a close button below them. ShowAboutWindow creates the form, fills the
 * history and thanks lists through LoadLists, shows the form modally and deletes it when it
 * closes. FormResize places every control, first from DoCreate and then on each resize.
 * ApplyLanguage sets all captions, refills the fact grid and makes the border sizeable. The timer
 * steps and repaints the labyrinth only while that page is visible.
 */
#include "app/FormAbout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <QResizeEvent>
#include <algorithm>

#include "app/AboutFacts.h"
#include "app/AuthorLinks.h"
#include "app/LanguageTextFile.h"
#include "app/base/AppSettings.h"
#include "app/base/LangText.h"
#include "controls/AccelChars.h"
#include "controls/ControlConstruction.h"
#include "controls/VirtualLists.h"
#include "controls/WideButton.h"
#include "controls/WideLabel.h"
#include "controls/WidePageControl.h"
#include "controls/WidePaintBox.h"
#include "controls/WidePanel.h"
#include "controls/WideTabSheet.h"
#include "labyrinth/Labyrinth.h"
#include "labyrinth/MessageTimer.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/WideStringList.h"

namespace kelvamor {

namespace {

// The history and thanks pages: a plain list of lines, nothing focusable or selectable.
TVirtualStringTree* CreateLineList(TWideTabSheet* sheet, const char* name) {
    auto* list = new TVirtualStringTree(sheet);
    list->setObjectName(QString::fromLatin1(name));
    list->SetColumnCount(0);
    list->SetHeaderVisible(false);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Every focus change is vetoed, so no node ever becomes the focused one and the list shows no
    // cursor row.
    list->OnFocusChanging.Connect(
        list, [](TVirtualStringTree*, PVirtualNode, PVirtualNode, int, int, bool& allowed) { allowed = false; });
    return list;
}

// A node's index is used directly as a line index; a null list or null node leaves the text
// untouched.
void ShowLines(const TWideStringList* lines, PVirtualNode node, QString& text) {
    if (lines && node) {
        // The node count comes from the list's own GetCount in LoadLists, which keeps the index
        // within the lines.
        text = QString::fromStdU16String(lines->Get(static_cast<int>(node->Index())));
    }
}

TWideTabSheet* CreatePage(TWidePageControl* pages, const char* name) {
    auto* sheet = new TWideTabSheet();
    sheet->setObjectName(QString::fromLatin1(name));
    sheet->SetPageControl(pages);
    return sheet;
}

} // namespace

TFormAbout::TFormAbout(QWidget* owner) : TFormBase(owner) {
    setObjectName(QStringLiteral("FormAbout"));
    // The window as designed at scale 1; it opens centred and becomes resizable once its texts
    // are set.
    resize(520, 380);
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);

    // Geometry below is the design layout; FormResize replaces positions and sizes once DoCreate
    // has run.
    ButtonClose = CreateButton(this, [this] { close(); });
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setGeometry(410, 350, 100, 25);
    ButtonClose->SetCancel(true);
    ButtonClose->SetDefault(true);

    Pages = new TWidePageControl(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setGeometry(10, 10, 500, 330);
    Pages->SetHotTrack(true);

    SheetAbout = CreatePage(Pages, "SheetAbout");
    SheetAbout->SetBorderWidth(10);
    ListAbout = new TVirtualStringList(SheetAbout);
    ListAbout->setObjectName(QStringLiteral("ListAbout"));
    ListAbout->SetColumnCount(2);
    ListAbout->SetHeaderVisible(false);
    ListAbout->SetAutoSizeIndex(1);
    ListAbout->setRootIsDecorated(false);
    ListAbout->setUniformRowHeights(true);
    ListAbout->setSelectionMode(QAbstractItemView::NoSelection);
    // The facts stand in a grid: a solid line between the name and the value, the whole height.
    ListAbout->SetShowVertGridLines(true);
    ListAbout->SetLongVertGridLines(true);
    ListAbout->OnFocusChanging.Connect(
        this, [](TVirtualStringTree*, PVirtualNode, PVirtualNode, int, int, bool& allowed) { allowed = false; });
    PanelInfo = CreatePanelOnPage(SheetAbout);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    PanelInfo->SetBevelOuter(bvNone);
    PanelInfo->SetBorderWidth(10);
    PanelInfo->SetBorderStyle(bsPanelSingle);
    // The Base colour is copied once here and does not follow later palette changes.
    PanelInfo->SetColor(palette().color(QPalette::Base));
    PanelInfo->resize(480, 95);
    LabelInfo = CreateLabelInPanel(PanelInfo, tlTop);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    // A fixed-size label; FormResize sets it to the panel's child area.
    LabelInfo->SetAutoSize(false);
    LabelInfo->SetWordWrap(true);
    // Lines broken by the text layout, which measures whole words with their kerning; summed
    // single-character widths run past the right edge at large font sizes.
    LabelInfo->SetWidthJustify(false);
    ButtonWebSite = CreateButton(SheetAbout, [] { OpenWebSite(); });
    ButtonWebSite->setObjectName(QStringLiteral("ButtonWebSite"));
    ButtonWebSite->setGeometry(370, 0, 100, 25);
    ButtonMail = CreateButton(SheetAbout, [] { SendMail(); });
    ButtonMail->setObjectName(QStringLiteral("ButtonMail"));
    ButtonMail->setGeometry(370, 35, 100, 25);
    // Only an address that leads somewhere is offered.
    ButtonWebSite->setVisible(WebSiteKnown());
    ButtonMail->setVisible(MailKnown());

    SheetHistory = CreatePage(Pages, "SheetHistory");
    SheetHistory->SetBorderWidth(10);
    ListHistory = CreateLineList(SheetHistory, "ListHistory");
    ListHistory->OnGetText.Connect(this, [this](TVirtualStringTree*, PVirtualNode node, int, QString& text) {
        ShowLines(HistoryLines.get(), node, text);
    });

    SheetThanks = CreatePage(Pages, "SheetThanks");
    SheetThanks->SetBorderWidth(10);
    ListThanks = CreateLineList(SheetThanks, "ListThanks");
    ListThanks->OnGetText.Connect(this, [this](TVirtualStringTree*, PVirtualNode node, int, QString& text) {
        ShowLines(ThanksLines.get(), node, text);
    });

    SheetLabyrinth = CreatePage(Pages, "SheetLabyrinth");
    PaintBoxLabyrinth = new TWidePaintBox(SheetLabyrinth);
    PaintBoxLabyrinth->setObjectName(QStringLiteral("PaintBoxLabyrinth"));
    PaintBoxLabyrinth->OnPaint.Connect(this, [this](QPainter& canvas) {
        if (Labyrinth) {
            Labyrinth->Draw(canvas, PaintBoxLabyrinth->rect());
        }
    });

    Timer = new TQTimer(this);
    // One labyrinth step every 55 ms; the timer is a child of the form.
    Timer->SetInterval(55);
    Timer->SetOnTimer([this](TQTimer*) { TimerTimer(); });

    setTabOrder(Pages, ButtonWebSite);
    setTabOrder(ButtonWebSite, ButtonMail);
    setTabOrder(ButtonMail, ButtonClose);
}

TFormAbout::~TFormAbout() {
    // The timer must not tick into a labyrinth that is gone.
    Timer->SetEnabled(false);
    // The members are reset while the child lists and paint box still exist; a late paint or text
    // request then finds null pointers, which the handlers skip.
    Labyrinth.reset();
    HistoryLines.reset();
    ThanksLines.reset();
}

void TFormAbout::DoCreate() {
    TFormBase::DoCreate();
    // The flag is set only here, so resize events before creation (such as the design resize) do
    // no layout; one layout then runs at once.
    ResizeHandlerSet = true;
    FormResize();
}

void TFormAbout::FormCreate() {
    Labyrinth = std::make_unique<TLabyrinth>();
    const TZuApp& settings = AppSettings();
    // The minimum size follows the user's scale; the maximum is lifted so that the sizeable border
    // can grow the window freely.
    setMinimumSize(settings.Scale(400), settings.Scale(300));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Pages->SetActivePageIndex(0);
    TFormBase::FormCreate();
}

void TFormAbout::resizeEvent(QResizeEvent* event) {
    TFormBase::resizeEvent(event);
    if (ResizeHandlerSet) {
        FormResize();
    }
}

void TFormAbout::FormResize() {
    // m is both the outer margin and the gap between controls.
    const int m = AppSettings().ScaledSpacing();
    const int w = width();
    const int h = height();
    // Example: a 520×380 window with m 10 and a 25-pixel button gives pages at (10,10), 500 wide
    // and 380−30−25 = 325 high.
    Pages->setGeometry(m, m, w - 2 * m, h - 3 * m - ButtonClose->height());
    // Realigned before the sheets' contentsRect is read below, so that those rectangles follow the
    // new page size.
    Pages->Realign();
    ButtonClose->move(w - m - ButtonClose->width(), h - m - ButtonClose->height());
    for (TWideTabSheet* sheet : {SheetAbout, SheetHistory, SheetThanks}) {
        sheet->SetBorderWidth(m);
    }
    // The about page's client area: inside its border.
    const QRect client = SheetAbout->contentsRect();
    const int pageWidth = client.width();
    const int pageHeight = client.height();
    // isHidden, not isVisible: before the window is shown isVisible is false for every button,
    // while isHidden reflects the setVisible(false) from the constructor.
    const bool linkButtons = !ButtonWebSite->isHidden() || !ButtonMail->isHidden();
    // Example: a 480-wide page with a 100-wide button and m 10 leaves 370 for the grid; the height
    // leaves room for the panel plus a gap.
    ListAbout->setGeometry(client.left(), client.top(), pageWidth - (linkButtons ? ButtonWebSite->width() + m : 0),
                           pageHeight - PanelInfo->height() - m);
    // QRect::bottom is inclusive, hence the +1 that puts the panel flush with the client area's
    // last row.
    PanelInfo->setGeometry(client.left(), client.bottom() + 1 - PanelInfo->height(), pageWidth, PanelInfo->height());
    LabelInfo->setGeometry(PanelInfo->ChildArea());
    ButtonWebSite->move(client.left() + pageWidth - ButtonWebSite->width(), client.top());
    // With the web button hidden, the mail button moves up into the top slot; otherwise it sits a
    // scaled 35 below the web button.
    ButtonMail->move(ButtonWebSite->x(),
                     ButtonWebSite->isHidden() ? client.top() : client.top() + AppSettings().Scale(35));
    ListHistory->setGeometry(SheetHistory->contentsRect());
    ListThanks->setGeometry(SheetThanks->contentsRect());
    // rect rather than contentsRect: the labyrinth sheet gets no border width, so the paint box
    // fills it.
    PaintBoxLabyrinth->setGeometry(SheetLabyrinth->rect());
}

void TFormAbout::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    SetCaption(LangText(u"SFormAbout") + QLatin1Char(' ') + LangText(u"SApplicationTitle"));
    ButtonClose->SetCaption(LangText(u"SButtonClose"));
    ButtonWebSite->SetCaption(LangText(u"SButtonWebSite"));
    ButtonMail->SetCaption(LangText(u"SButtonMail"));
    SheetAbout->SetCaption(LangText(u"SSheetAbout"));
    SheetHistory->SetCaption(LangText(u"SSheetHistory"));
    SheetThanks->SetCaption(LangText(u"SSheetThanks"));
    SheetLabyrinth->SetCaption(LangText(u"SSheetLabyrinth"));
    LabelInfo->SetCaption(LangText(u"SAboutInfo"));
    // The hints show the build's addresses as given, even for a button that is hidden.
    ButtonWebSite->SetHint(QString::fromStdU16String(AuthorWebSite));
    ButtonMail->SetHint(QString::fromStdU16String(AuthorMail));
    ListHistory->setFont(AppSettings().FixedFont);
    ListThanks->setFont(AppSettings().FixedFont);
    // Accessible names are the page captions without their accelerator marks.
    ListAbout->setAccessibleName(StripAccelChars(LangText(u"SSheetAbout")));
    ListHistory->setAccessibleName(StripAccelChars(LangText(u"SSheetHistory")));
    ListThanks->setAccessibleName(StripAccelChars(LangText(u"SSheetThanks")));
    Pages->setAccessibleName(StripAccelChars(LangText(u"SFormAbout")));
    PanelInfo->setAccessibleName(StripAccelChars(LangText(u"SSheetAbout")));
    PaintBoxLabyrinth->setAccessibleName(StripAccelChars(LangText(u"SSheetLabyrinth")));
    // The line lists are created once and kept across language changes; LoadLists fills them.
    if (!HistoryLines) {
        HistoryLines = std::make_unique<TWideStringList>();
    }
    if (!ThanksLines) {
        ThanksLines = std::make_unique<TWideStringList>();
    }

    // BeginUpdate is always paired with EndUpdate: if AboutRows or AddAboutRow throws, the catch
    // ends the update and rethrows.
    ListAbout->BeginUpdate();
    try {
        ListAbout->Items.Clear();
        for (const TAboutRow& row : AboutRows()) {
            AddAboutRow(QString::fromStdU16String(row.Caption), QString::fromStdU16String(row.Value));
        }
    } catch (...) {
        ListAbout->EndUpdate();
        throw;
    }
    ListAbout->EndUpdate();
    ListAbout->AutoFitColumns();
    // Runs after AutoFitColumns and overrides the width of column 0 with the measured one.
    FitCaptionColumn();
    SetBorderStyle(bsSizeable);
}

void TFormAbout::FitCaptionColumn() {
    // The header's fit measures only the rows the view has laid out, none while the window is
    // still hidden: the caption column is measured over every caption here, with the cell margins
    // and half a spacing unit before the value column.
    const QFontMetrics metrics(ListAbout->font());
    int width = 0;
    for (int i = 0; i < ListAbout->Items.Count(); ++i) {
        width = std::max(width, metrics.horizontalAdvance(ListAbout->Items.Item(i).Caption));
    }
    // Example: widest caption 90, focus margin 2 (+1 gives 3), spacing 10: 90 + 6 + 5 = 101
    // pixels.
    const int margin = ListAbout->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListAbout) + 1;
    ListAbout->setColumnWidth(0, width + 2 * margin + AppSettings().ScaledSpacing() / 2);
}

void TFormAbout::AddAboutRow(const QString& caption, const QString& value) {
    // The caption becomes the item's text and the value its second column.
    TVirtualItem& item = ListAbout->Items.Add(caption);
    item.ColumnTexts.Add(value.toStdU16String());
}

void TFormAbout::LoadLists() {
    const TLanguageManager* manager = LanguageManager();
    // With no current language, the lists keep their previous content and node counts.
    if (!manager || manager->CurrentIndex() < 0) {
        return;
    }
    const TLanguage& language = manager->CurrentLanguage();
    // The node count changes only after a load that reports success.
    if (LoadCurrentLanguageTextFile(language.HistoryFile, *HistoryLines)) {
        ListHistory->SetRootNodeCount(static_cast<unsigned>(HistoryLines->GetCount()));
    }
    if (LoadCurrentLanguageTextFile(language.ThanksFile, *ThanksLines)) {
        ListThanks->SetRootNodeCount(static_cast<unsigned>(ThanksLines->GetCount()));
    }
}

void TFormAbout::TimerTimer() {
    // isVisible is false while another page is active or the window is hidden, so the animation
    // pauses then.
    if (Labyrinth && SheetLabyrinth->isVisible()) {
        Labyrinth->Step();
        // repaint draws at once instead of queueing an update.
        PaintBoxLabyrinth->repaint();
    }
}

void ShowAboutWindow(QWidget* owner) {
    // The unique_ptr deletes the form when ShowModal returns or throws.
    std::unique_ptr<TFormAbout> form(TFormBase::CreateWithoutResource<TFormAbout>(owner));
    // LoadLists dereferences the line lists that ApplyLanguage creates, so ApplyLanguage must have
    // run before this call.
    form->LoadLists();
    form->ShowModal();
}

} // namespace kelvamor
