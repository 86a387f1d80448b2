#include "controls/WideCanvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QtMath>

#include <cmath>

namespace kelvamor {

namespace {

QFontMetrics MetricsOf(const QPainter& canvas) {
    if (QPaintDevice* device = canvas.device())
        return QFontMetrics(canvas.font(), device);
    return QFontMetrics(canvas.font());
}

// CR LF, LF CR is not one break here: a lone CR and a lone LF each end a line, CR LF ends one.
QString NormalizeLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            result += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == QChar(0x2028)) {
            result += u'\n';
        } else {
            result += c;
        }
    }
    return result;
}

int QtFlags(unsigned format) {
    int flags = 0;
    if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    // "&" marks the accelerator; without the prefix rule the ampersands come escaped (PrefixText).
    flags |= Qt::TextShowMnemonic;
    return flags;
}

// Without the prefix rule every "&" is text: doubled, so that the mnemonic rule draws it once.
QString PrefixText(const QString& text, unsigned format) {
    if (!(format & DT_NOPREFIX))
        return text;
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    return escaped;
}

} // namespace

void WideCanvasTextOut(QPainter& canvas, int x, int y, const QString& text) {
    const QFontMetrics metrics = MetricsOf(canvas);
    canvas.drawText(x, y + metrics.ascent(), text);
}

QSize WideCanvasTextExtent(const QPainter& canvas, const QString& text) {
    const QFontMetrics metrics = MetricsOf(canvas);
    const QFontMetricsF exact =
        canvas.device() ? QFontMetricsF(canvas.font(), canvas.device()) : QFontMetricsF(canvas.font());
    // The line height the text layout steps by (leading included), so that lines drawn one by one
    // stand as far apart as the lines of WideDrawText.
    return QSize(metrics.horizontalAdvance(text), qCeil(exact.lineSpacing()));
}

int WideCanvasTextWidth(const QPainter& canvas, const QString& text) {
    return WideCanvasTextExtent(canvas, text).width();
}

int WideCanvasTextHeight(const QPainter& canvas, const QString& text) {
    return WideCanvasTextExtent(canvas, text).height();
}

int WideDrawText(QPainter& canvas, const QString& text, int length, bool adjustWidth, unsigned format, QRect& rect) {
    QString shown = length < 0 ? text : text.left(length);
    const qsizetype zero = shown.indexOf(QChar(0));
    if (zero >= 0)
        shown.truncate(zero);
    if (!(format & DT_SINGLELINE))
        shown = NormalizeLineBreaks(shown);
    shown = PrefixText(shown, format);
    const int flags = QtFlags(format);

    const QFontMetrics metrics = MetricsOf(canvas);
    if (format & DT_CALCRECT) {
        // Measured against the given width when lines wrap, otherwise without a limit.
        const int limit = (format & DT_WORDBREAK) ? std::max(rect.width(), 1) : 1 << 20;
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, limit, 1 << 20), flags & ~(Qt::AlignVertical_Mask), shown);
        const int height = shown.isEmpty() ? 0 : bounds.height();
        if (adjustWidth)
            rect.setWidth(shown.isEmpty() ? 0 : bounds.width());
        rect.setHeight(height);
        return height;
    }
    const Qt::LayoutDirection saved = canvas.layoutDirection();
    if (format & DT_RTLREADING)
        canvas.setLayoutDirection(Qt::RightToLeft);
    QRect drawn;
    canvas.drawText(rect, flags, shown, &drawn);
    canvas.setLayoutDirection(saved);
    return shown.isEmpty() ? 0 : drawn.height();
}

TMeasureCanvas::TMeasureCanvas(const QFont& font) : Surface(1, 1, QImage::Format_ARGB32_Premultiplied) {
    // Fonts sized in points must measure as they will on the screen.
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInch();
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    Surface.setDotsPerMeterX(dotsPerMeter);
    Surface.setDotsPerMeterY(dotsPerMeter);
    Painter.begin(&Surface);
    Painter.setFont(font);
}

} // namespace kelvamor
