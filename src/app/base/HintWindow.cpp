/*
 * Draws the program's own tooltips and routes every widget's tooltip event to them.
 * THintController, installed once as an application event filter, answers each QEvent::ToolTip by
 * asking AdjustHint for a timeout and maximum width, sizing the text with MeasureHint and showing
 * it with ActivateHint one pointer height below the mouse. A single-shot timer, the control's
 * leave, hide or destruction, or the application's deactivation hides it again. Measuring and
 * painting share HintTextOption, the tooltip font and the same margins, so the measured rectangle
 * fits the painted text.
 */
#include "app/base/HintWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "app/base/AppSettings.h"

namespace kelvamor {

namespace {

// The border the platform's tooltip panel draws around the text, counted in the measured size.
constexpr int BorderWidth = 1;
// How far below the pointer's hot spot a hint appears (the height of a pointer).
constexpr int PointerHeight = 20;

// Shared by WrappedTextSize and paintEvent; if the two differed, the painted text would wrap
// differently from the size measured for it.
QTextOption HintTextOption(Qt::LayoutDirection direction) {
    // Words wrap at blanks; a word longer than a line breaks inside, as in a multi-line edit.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

// The wrapped text's width and height within maxWidth.
QSize WrappedTextSize(const QString& text, const QFont& font, int maxWidth, Qt::LayoutDirection direction) {
    QString laidOut = text;
    // QTextLayout breaks lines at a Unicode line separator, not at '\n'; paintEvent converts the
    // same way.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    layout.setTextOption(HintTextOption(direction));
    layout.beginLayout();
    qreal width = 0;
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Each line gets the whole maxWidth (at least 1, so a zero or negative width still lays
        // out lines). The result's width is the widest natural line, not maxWidth.
        line.setLineWidth(std::max(maxWidth, 1));
        line.setPosition(QPointF(0, height));
        width = std::max(width, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    // Rounded up so no fraction of the text is cut off. Example: 120.3 x 31.5 becomes 121 x 32.
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QRect DesktopOf(const QPoint& point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    // Falls back to the primary screen, and to 800x600 at the origin when there is no screen at
    // all.
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

} // namespace

// ---- TZuHintWindow ----

TZuHintWindow::TZuHintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    // The hint never takes the focus from the window below it and never catches the pointer that
    // is hovering the control.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    setAccessibleName(QStringLiteral("Hint"));
}

int TZuHintWindow::HorizontalMargin() {
    // Example: BaseSpacing 10 at scale 3/2 gives ScaledSpacing 15, so the horizontal margin is 7
    // and the vertical margin 3 (integer halves).
    return AppSettings().ScaledSpacing() / 2;
}

int TZuHintWindow::VerticalMargin() {
    return HorizontalMargin() / 2;
}

QRect TZuHintWindow::MeasureHint(int maxWidth, const QString& text) const {
    const QSize size = WrappedTextSize(text, QToolTip::font(), maxWidth, layoutDirection());
    const int s = HorizontalMargin();
    const int t = VerticalMargin();
    // Example at scale 1: text 200x32 with margins 5 and 2 gives 200+10+2 = 212 by 32+4+2 = 38.
    return QRect(0, 0, size.width() + 2 * s + 2 * BorderWidth, size.height() + 2 * t + 2 * BorderWidth);
}

void TZuHintWindow::ActivateHint(QRect rect, const QString& text) {
    HintText = text;
    setAccessibleDescription(text);
    const QRect desktop = DesktopOf(rect.topLeft());
    const int width = rect.width();
    const int height = rect.height();
    int left = rect.left();
    int top = rect.top();
    // bottom()+1 and right()+1 are the exclusive edges. Example: desktop 0 to 1920 wide, left
    // 1800, width 212: 2012 > 1920, so left becomes 1708.
    if (top + height > desktop.bottom() + 1) {
        top = desktop.bottom() + 1 - height;
    }
    if (left + width > desktop.right() + 1) {
        left = desktop.right() + 1 - width;
    }
    if (left < desktop.left()) {
        left = desktop.left();
    }
    setGeometry(left, top, width, height);
    show();
    raise();
    update();
}

void TZuHintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelTipLabel, &panel, &painter, this);

    const int s = HorizontalMargin();
    const int t = VerticalMargin();
    // Removes on each side exactly what MeasureHint added: the border plus the margin.
    const QRect textRect = rect().adjusted(BorderWidth + s, BorderWidth + t, -BorderWidth - s, -BorderWidth - t);
    painter.setFont(QToolTip::font());
    painter.setPen(palette().color(QPalette::ToolTipText));
    QString laidOut = HintText;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    painter.drawText(QRectF(textRect), laidOut, HintTextOption(layoutDirection()));
}

// ---- AdjustHint ----

void AdjustHint(const QString& hintText, THintInfo& info) {
    // Counted in UTF-16 units. Example: 40 characters stay 8000 ms; 10 characters get the minimum
    // of 3000 ms.
    info.HideTimeout = std::max(200 * static_cast<int>(hintText.size()), 3000);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->geometry().width() : 800;
    // Example: a 1920-pixel primary screen gives 1280. The primary screen is used wherever the
    // hint appears.
    info.MaxWidth = MulDiv(desktopWidth, 2, 3);
}

// ---- THintController ----

THintController::THintController(QObject* parent) : QObject(parent), HintWindow(new TZuHintWindow()) {
    // Single-shot; each ShowHint restarts it with the new hint's timeout.
    HideTimer.setSingleShot(true);
    QObject::connect(&HideTimer, &QTimer::timeout, this, [this] { CancelHint(); });
}

THintController::~THintController() {
    // The hint window has no parent, so the controller deletes it itself.
    delete HintWindow;
}

bool THintController::ShowHint(QWidget* control, const QPoint& globalPosition) {
    const QString text = control ? control->toolTip() : QString();
    // Cancels any visible hint and answers false, so the event filter does not consume the event.
    if (text.isEmpty()) {
        CancelHint();
        return false;
    }
    THintInfo info;
    AdjustHint(text, info);
    // Copied so right-to-left text wraps and aligns as it does in the control.
    HintWindow->setLayoutDirection(control->layoutDirection());
    QRect rect = HintWindow->MeasureHint(info.MaxWidth, text);
    rect.moveTo(globalPosition + QPoint(0, PointerHeight));
    HintWindow->ActivateHint(rect, text);
    // A QPointer, so a destroyed control reads as nullptr.
    Control = control;
    HideTimer.start(info.HideTimeout);
    return true;
}

void THintController::CancelHint() {
    HideTimer.stop();
    Control = nullptr;
    HintWindow->hide();
}

bool THintController::eventFilter(QObject* watched, QEvent* event) {
    // Objects that are not widgets, the application among them, are only watched for deactivation.
    if (!watched->isWidgetType()) {
        if (event->type() == QEvent::ApplicationDeactivate) {
            CancelHint();
        }
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ToolTip:
        // Every control's hint goes to our window instead of Qt's tooltip.
        return ShowHint(widget, static_cast<QHelpEvent*>(event)->globalPos());
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::Destroy:
        // Only the control whose hint is showing cancels it; leaving another control does nothing.
        if (widget == Control) {
            CancelHint();
        }
        return false;
    default:
        // Keys, clicks and wheel turns leave a visible hint alone.
        return false;
    }
}

THintController& InstallHintWindow() {
    // Goes with the application object; a later application gets a new one.
    static QPointer<THintController> controller;
    if (!controller) {
        controller = new THintController(qApp);
        // Filtering on qApp shows the controller every object's events before they are delivered.
        qApp->installEventFilter(controller);
    }
    return *controller;
}

} // namespace kelvamor
