#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace kelvamor {

// What the program decides before each hint: how long it stays and how wide it may grow.
struct THintInfo {
    // Milliseconds: 200 per character, at least 3000.
    int HideTimeout = 0;
    // Two thirds of the desktop's width.
    int MaxWidth = 0;
};

// The program's tooltip window: the UTF-16 hint text word-wrapped to at most the maximum width,
// inside an inner margin of half the scaled spacing (left and right) and a quarter (top and
// bottom), on the platform's tooltip colours. It never takes the focus; the platform's window
// manager gives it the shadow tooltips have there.
class TZuHintWindow : public QWidget {
public:
    TZuHintWindow();

    // The window's size for the text: the wrapped text's size plus both margins and the border.
    QRect MeasureHint(int maxWidth, const QString& text) const;
    // Shows the window with the text at the rectangle, moved fully onto the desktop.
    void ActivateHint(QRect rect, const QString& text);
    // No message cancels a visible hint early: keys, clicks and activation leave it alone.
    static bool IsHintMsg() { return false; }

    // The horizontal and vertical inner margins at the user's scale.
    static int HorizontalMargin();
    static int VerticalMargin();

    QString HintText;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The class-level handler the program runs before every hint.
void AdjustHint(const QString& hintText, THintInfo& info);

// Shows the hint (Hint, the tool tip text) of every control of the program in one TZuHintWindow:
// after the platform's hover delay, below the mouse pointer, until the hint's timeout passes or
// the mouse leaves the control.
class THintController : public QObject {
public:
    explicit THintController(QObject* parent = nullptr);
    ~THintController() override;

    TZuHintWindow& Window() { return *HintWindow; }
    // The control whose hint is showing, or nullptr.
    QWidget* HintControl() const { return Control; }
    // The running hide timer's interval in milliseconds, 0 when no hint is showing.
    int HideTimeout() const { return HideTimer.isActive() ? HideTimer.interval() : 0; }
    // Shows the control's hint with the mouse at globalPosition; false for a control without one.
    bool ShowHint(QWidget* control, const QPoint& globalPosition);
    void CancelHint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZuHintWindow* HintWindow;
    QPointer<QWidget> Control;
    QTimer HideTimer;
};

// Makes TZuHintWindow the application's hint window (once; needs a QApplication; every window's
// constructor calls it) and answers the controller.
THintController& InstallHintWindow();

} // namespace kelvamor
