#include "controls/LineBreaks.h"

#include "controls/WideCanvas.h"

#include <unordered_map>
#include <vector>

namespace kelvamor {

namespace {

// Widths of single characters, measured once per call: a table for the units of the basic plane,
// a map for the characters made of two units.
class TCharWidths {
public:
    TCharWidths(const QPainter& canvas, const QString& text) : Canvas(canvas), Text(text), Units(65536, -1) {}

    // Units of the character at index: 2 for a surrogate pair, else 1.
    int LengthAt(qsizetype index) const {
        return Text[index].isHighSurrogate() && index + 1 < Text.size() && Text[index + 1].isLowSurrogate() ? 2 : 1;
    }

    int WidthAt(qsizetype index) {
        if (LengthAt(index) == 2) {
            const char32_t code = QChar::surrogateToUcs4(Text[index], Text[index + 1]);
            const auto found = Pairs.find(code);
            if (found != Pairs.end())
                return found->second;
            const int width = WideCanvasTextWidth(Canvas, Text.mid(index, 2));
            Pairs.emplace(code, width);
            return width;
        }
        int& cached = Units[Text[index].unicode()];
        if (cached < 0)
            cached = WideCanvasTextWidth(Canvas, QString(Text[index]));
        return cached;
    }

    int SumOf(qsizetype from, qsizetype to) {
        int sum = 0;
        for (qsizetype k = from; k < to; k += LengthAt(k))
            sum += WidthAt(k);
        return sum;
    }

private:
    const QPainter& Canvas;
    const QString& Text;
    std::vector<int> Units;
    std::unordered_map<char32_t, int> Pairs;
};

} // namespace

void BreakLines(const QPainter& canvas, const QString& text, int maxWidth, TIntegerList& starts,
                TIntegerList& lengths) {
    starts.SetCount(0);
    lengths.SetCount(0);
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return;
    TCharWidths widths(canvas, text);
    const auto emitLine = [&](int start, int length) {
        starts.Add(start);
        lengths.Add(length);
    };

    int width = maxWidth;
    int i = 0;
    int lineStart = 0;
    int lineWidth = 0;
    int breakPos = -1;
    bool hard = false;
    while (i < n) {
        const int charStart = i;
        const QChar c = text[i];
        int length = widths.LengthAt(i);
        if (c == u'\r' || c == u'\n') {
            hard = true;
            breakPos = i;
            // CR LF and LF CR are one break; the partner adds no width.
            const QChar partner = c == u'\r' ? QChar(u'\n') : QChar(u'\r');
            if (i + 1 < n && text[i + 1] == partner)
                length = 2;
        } else if (c == u' ') {
            breakPos = i;
        }
        const int charWidth = widths.WidthAt(charStart);
        if (charWidth > width)
            width = charWidth; // every line holds at least one character
        i += length;
        lineWidth += charWidth;
        if (!hard && lineWidth <= width)
            continue;
        if (breakPos < lineStart) {
            // No blank on this line: the character that overflows starts the next one.
            i = charStart;
            emitLine(lineStart, i - lineStart);
            lineStart = i;
            breakPos = i - 1;
            lineWidth = 0;
        } else {
            emitLine(lineStart, breakPos - lineStart);
            if (hard) {
                lineStart = i;
            } else {
                while (breakPos <= i && breakPos < n && text[breakPos] == u' ')
                    ++breakPos;
                lineStart = breakPos;
                // The blank run may end past the scan position: scanning goes on after it.
                if (i < lineStart)
                    i = lineStart;
            }
            lineWidth = widths.SumOf(lineStart, i);
            breakPos = lineStart - 1;
        }
        hard = false;
    }
    emitLine(lineStart, n - lineStart);
}

} // namespace kelvamor
