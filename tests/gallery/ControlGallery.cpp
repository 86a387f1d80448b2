/*
 * Builds a gallery window whose controls carry mixed-script captions, and lays those controls out
 * by hand. The constructor creates every control and sets its fixed state, but it sets no
 * captions. ApplyLanguage then sets all captions, accessible names and the window caption from the
 * tables below, and calls LayoutControls last, so sizes are measured only after the texts exist.
 * LayoutControls stacks, from top to bottom, the field rows, a button row, check boxes in two
 * columns, the wrapped paragraph, two labels and two panels. It tracks the running y and the
 * widest right edge, then sizes the form to fit.
 */
#include "ControlGallery.h"

#include "app/base/AppSettings.h"
#include "controls/LineBreaks.h"
#include "controls/WideButton.h"
#include "controls/WideCanvas.h"
#include "controls/WideCheckBox.h"
#include "controls/WideComboBox.h"
#include "controls/WideLabel.h"
#include "controls/WidePaintBox.h"
#include "controls/WidePanel.h"
#include "controls/WideProgressBar.h"

#include <QLinearGradient>

#include <algorithm>

namespace kelvamor {

namespace {

// One label-and-combo row: the label caption with its & marker, the combo box style, and the items
// added in the order listed.
struct TFieldTexts {
    const char16_t* Label;
    TComboBoxStyle Style;
    std::vector<const char16_t*> Items;
};

// The constructor makes one label and one combo per entry, and ApplyLanguage indexes this table by
// the same position, so FieldLabels[i] matches FieldTexts[i].
const TFieldTexts FieldTexts[] = {
    {u"&Папка:", csDropDown, {u"/home/пользователь/Документы", u"/media/флешка"}},
    {u"&Ελληνικά:", csDropDownList, {u"Έγγραφα (*.doc)", u"Υπολογιστικά φύλλα (*.xls)"}},
    {u"日本語(&J):", csOwnerDrawFixed, {u"文書ファイル (*.doc)", u"表計算 (*.xls)"}},
    {u"&Emoji 😀:", csDropDownList, {u"🎉 Готово · Έτοιμο · 完了", u"📁 Folder"}},
};

// Captions in the order the constructor creates the buttons. Index 3 becomes the default OK button
// and index 4 the Cancel button, so reordering this array moves those roles.
const char16_t* const ButtonTexts[] = {u"&Пуск", u"&Στοπ", u"開始(&S)", u"😀 &OK", u"Cancel"};
// Index 0 starts checked and index 2 starts grayed. With an odd count, LayoutControls would leave
// the last check box alone on its row.
const char16_t* const CheckBoxTexts[] = {u"Включая &подпапки", u"&Ελληνικά", u"日本語(&N)", u"Emoji 🎉 &X"};

} // namespace

TFormControlGallery::TFormControlGallery(QWidget* owner) : TFormBase(owner) {
    setObjectName(QStringLiteral("FormControlGallery"));
    SetBorderStyle(bsSingle);
    // Each combo gets its first item selected with a zero selection length. Each label is tied to
    // its combo through SetFocusControl.
    for (const TFieldTexts& field : FieldTexts) {
        auto* label = new TWideLabel(this);
        auto* combo = new TWideComboBox(this);
        combo->SetStyle(field.Style);
        for (const char16_t* item : field.Items)
            combo->Items().Add(item);
        combo->SetSelectedIndex(0);
        combo->SetSelectionLength(0);
        label->SetFocusControl(combo);
        FieldLabels.push_back(label);
        Combos.push_back(combo);
    }
    // Buttons are created without captions; ApplyLanguage fills them later from ButtonTexts by
    // index.
    for (std::size_t i = 0; i < std::size(ButtonTexts); ++i)
        Buttons.push_back(new TWideButton(this));
    // These fixed indexes need ButtonTexts to keep at least five entries.
    Buttons[3]->SetDefault(true);
    Buttons[3]->SetModalResult(mrOk);
    Buttons[4]->SetCancel(true);
    Buttons[4]->SetModalResult(mrCancel);
    for (std::size_t i = 0; i < std::size(CheckBoxTexts); ++i)
        CheckBoxes.push_back(new TWideCheckBox(this));
    CheckBoxes[0]->SetChecked(true);
    // AllowGrayed is set before State, so the grayed state is permitted at the moment it is
    // assigned.
    CheckBoxes[2]->SetAllowGrayed(true);
    CheckBoxes[2]->SetState(cbGrayed);

    LabelParagraph = new TWideLabel(this);
    // AutoSize is off because LayoutControls gives the paragraph a height computed from
    // BreakLines, not from the label's own size.
    LabelParagraph->SetAutoSize(false);
    LabelParagraph->SetWordWrap(true);
    LabelRight = new TWideLabel(this);
    LabelRight->SetAlignment(taRightJustify);
    LabelDisabled = new TWideLabel(this);
    LabelDisabled->setEnabled(false);

    PanelCaption = new TWidePanel(this);
    PanelProgress = new TWidePanel(this);
    PanelProgress->SetBevelOuter(bvLowered);
    PanelProgress->SetBorderWidth(2);
    // The progress bar and paint box are children of PanelProgress, so the geometry LayoutControls
    // gives them is relative to that panel.
    ProgressBar = new TWideProgressBar(PanelProgress);
    ProgressBar->SetPosition(60);
    PaintBox = new TWidePaintBox(PanelProgress);
    // The handler reads the paint box's width and rect at each paint, so the gradient always spans
    // the box's current size. The sample text is drawn inset by scaled offsets.
    PaintBox->OnPaint.Connect(PaintBox, [this](QPainter& canvas) {
        QLinearGradient gradient(0, 0, PaintBox->width(), 0);
        gradient.setColorAt(0, QColor(0x2a, 0x6f, 0xb0));
        gradient.setColorAt(1, QColor(0xe0, 0x8a, 0x1e));
        canvas.fillRect(PaintBox->rect(), gradient);
        canvas.setPen(Qt::white);
        WideCanvasTextOut(canvas, AppSettings().Scale(4), AppSettings().Scale(2), QString::fromUtf16(u"漢字 Ωμέγα 😀"));
    });
}

// The base language step runs first, then every caption is set. LayoutControls comes last because
// every size it reads depends on these texts.
void TFormControlGallery::ApplyLanguage() {
    TFormBase::ApplyLanguage();
    SetCaption(QString::fromUtf16(u"Галерея · Πινακοθήκη · ギャラリー · 🖼"));
    // These loops index the text tables by the vector positions built in the constructor, so each
    // vector and its table must stay the same length.
    for (std::size_t i = 0; i < FieldLabels.size(); ++i)
        FieldLabels[i]->SetCaption(QString::fromUtf16(FieldTexts[i].Label));
    for (std::size_t i = 0; i < Buttons.size(); ++i)
        Buttons[i]->SetCaption(QString::fromUtf16(ButtonTexts[i]));
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i)
        CheckBoxes[i]->SetCaption(QString::fromUtf16(CheckBoxTexts[i]));
    // The \r\n inside this caption gives BreakLines a forced break in addition to word wrapping.
    LabelParagraph->SetCaption(QString::fromUtf16(
        u"Этот абзац переносится по словам. Αυτή η παράγραφος αναδιπλώνεται. この段落は幅に合わせて折り返されます。"
        u" Emoji 😀🎉 stay whole.\r\nA line break starts a new line."));
    LabelRight->SetCaption(QString::fromUtf16(u"Справа · Δεξιά · 右寄せ"));
    LabelDisabled->SetCaption(QString::fromUtf16(u"Недоступно · Ανενεργό · 無効"));
    PanelCaption->SetCaption(QString::fromUtf16(u"Панель · Πάνελ · パネル · 🧩"));
    // The panels, progress bar and paint box get accessible names because PanelProgress,
    // ProgressBar and PaintBox are given no caption here.
    PanelProgress->setAccessibleName(QString::fromUtf16(u"Ход работы и рисунок"));
    ProgressBar->setAccessibleName(QString::fromUtf16(u"Ход работы"));
    PaintBox->setAccessibleName(QString::fromUtf16(u"Рисунок"));
    LayoutControls();
}

// Places every control in one top-to-bottom pass. y is the top of the next row and right is the
// widest right edge so far. spacing separates sections and half separates rows within one. Most
// sizes take the larger of a scaled minimum and the measured size hint.
void TFormControlGallery::LayoutControls() {
    const TZuApp& settings = AppSettings();
    const int spacing = settings.ScaledSpacing();
    const int half = spacing / 2;

    // Field rows: measured labels, then combo boxes of one width.
    int labelWidth = 0;
    for (TWideLabel* label : FieldLabels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    // Every row shares the tallest combo height, with a floor of Scale(25), and each label is
    // centred vertically inside it. For example, rowHeight 25 and a label 15 high give an offset
    // of (25 - 15) / 2 = 5.
    int rowHeight = settings.Scale(25);
    for (TWideComboBox* combo : Combos)
        rowHeight = std::max(rowHeight, combo->sizeHint().height());
    int comboWidth = settings.Scale(240);
    for (TWideComboBox* combo : Combos)
        comboWidth = std::max(comboWidth, combo->sizeHint().width());
    int y = spacing;
    for (std::size_t i = 0; i < FieldLabels.size(); ++i) {
        const int labelHeight = FieldLabels[i]->sizeHint().height();
        FieldLabels[i]->setGeometry(spacing, y + (rowHeight - labelHeight) / 2, labelWidth, labelHeight);
        Combos[i]->setGeometry(2 * spacing + labelWidth, y, comboWidth, rowHeight);
        y += rowHeight + half;
    }
    // right starts at the field rows' right edge: two spacings plus the label column and the combo
    // column.
    int right = 2 * spacing + labelWidth + comboWidth;

    // Buttons fitted to their captions.
    y += half;
    int x = spacing;
    int buttonHeight = settings.Scale(25);
    for (TWideButton* button : Buttons)
        buttonHeight = std::max(buttonHeight, button->sizeHint().height());
    for (TWideButton* button : Buttons) {
        // Each button is at least PreferredWidth(75) wide and at least as wide as its own hint, so
        // a long caption widens the button instead of being cut.
        const int width = std::max(button->PreferredWidth(75), button->sizeHint().width());
        button->setGeometry(x, y, width, buttonHeight);
        x += width + half;
    }
    // After the loop, x carries one trailing half gap past the last button, which is removed
    // before comparing with right.
    right = std::max(right, x - half);
    y += buttonHeight + spacing;

    // Check boxes two by two, each as wide as its (bold when checked) caption needs.
    int column = 0;
    // Both columns use the widest hint among all check boxes, so no caption in either column is
    // cut.
    for (TWideCheckBox* box : CheckBoxes)
        column = std::max(column, box->sizeHint().width());
    const int boxHeight = std::max(settings.Scale(17), CheckBoxes[0]->sizeHint().height());
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        // Even indexes go in the left column and odd indexes in the right. y advances after each
        // odd box, or after the last box when the count is odd; four boxes give two rows.
        CheckBoxes[i]->setGeometry(spacing + static_cast<int>(i % 2) * (column + spacing), y, column, boxHeight);
        if (i % 2 == 1 || i + 1 == CheckBoxes.size())
            y += boxHeight + half;
    }
    right = std::max(right, 2 * spacing + 2 * column);
    y += half;

    // Full-width controls span from the left spacing to right, so they end exactly at right.
    const int contentWidth = right - spacing;

    // The paragraph breaks its own lines: as high as BreakLines makes it at this width.
    {
        TMeasureCanvas measure(LabelParagraph->font());
        TIntegerList starts;
        TIntegerList lengths;
        BreakLines(measure.Canvas(), LabelParagraph->Caption(), contentWidth, starts, lengths);
        const int lineHeight = WideCanvasTextHeight(measure.Canvas(), QStringLiteral("W"));
        LabelParagraph->setGeometry(spacing, y, contentWidth, starts.GetCount() * lineHeight);
        y += LabelParagraph->height() + half;
    }
    const QSize rightSize = LabelRight->sizeHint();
    // LabelRight is aligned to end at right and LabelDisabled starts at the left margin, so the
    // two share one row. The row then advances by the taller of the two.
    LabelRight->setGeometry(right - rightSize.width(), y, rightSize.width(), rightSize.height());
    const QSize disabledSize = LabelDisabled->sizeHint();
    LabelDisabled->setGeometry(spacing, y, disabledSize.width(), disabledSize.height());
    y += std::max(rightSize.height(), disabledSize.height()) + half;

    // A panel with its centred caption, then one holding the progress bar and the paint box.
    const int captionHeight = std::max(settings.Scale(41), LabelRight->sizeHint().height() + spacing);
    PanelCaption->setGeometry(spacing, y, contentWidth, captionHeight);
    y += captionHeight + half;
    // The left edge of the panel's child area serves as the margin on every side inside
    // PanelProgress.
    const int inset = PanelProgress->ChildArea().left();
    const int barHeight = std::max(settings.Scale(17), ProgressBar->sizeHint().height());
    const int paintHeight = std::max(settings.Scale(24), LabelRight->sizeHint().height() + settings.Scale(4));
    const int innerWidth = contentWidth - 2 * (inset + half);
    // Panel height is inset at top and bottom, plus the bar, plus the paint box, plus three half
    // gaps: above the bar, between the two, and below the paint box.
    PanelProgress->setGeometry(spacing, y, contentWidth, 2 * inset + barHeight + paintHeight + 3 * half);
    ProgressBar->setGeometry(inset + half, inset + half, innerWidth, barHeight);
    PaintBox->setGeometry(inset + half, inset + 2 * half + barHeight, innerWidth, paintHeight);
    y += PanelProgress->height() + spacing;

    // Keeps the form's current position and sets its size to the widest right edge plus a margin,
    // and to the final y, which already includes the bottom spacing.
    SetBounds(geometry().x(), geometry().y(), right + spacing, y);
}

} // namespace kelvamor
