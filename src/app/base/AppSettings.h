#pragma once

#include "controls/ControlScale.h"
#include "localization/CharsetTarget.h"

#include <QFont>

#include <cstdint>

namespace kelvamor {

// The application settings object: the program's two fonts, the user's scale and the spacing
// unit of hand-made layouts. One instance, AppSettings(), serves the whole run.
class TZuApp : public TCharsetTarget, public TControlScale {
public:
    // Creates both fonts at 10 points with charset 204, registers as the controls' scale source
    // and installs WideMessageBox as the platform layer's message box. Needs a QApplication.
    TZuApp();
    ~TZuApp() override;
    TZuApp(const TZuApp&) = delete;
    TZuApp& operator=(const TZuApp&) = delete;

    // Both fonts get a character height of MulDiv(points, 96, 72) pixels (10 points: 13).
    void SetFontSize(int points);
    // Kept for the language's sake (the fonts of this platform pick glyphs by Unicode, not by
    // charset); the fixed font is made fixed-pitch again.
    void SetCharset(std::uint8_t charset) override;

    // MulDiv(value, ScaleM, ScaleD).
    int Scale(int value) const override;
    // MulDiv(BaseSpacing, ScaleM, ScaleD).
    int ScaledSpacing() const override;

    // The fonts' height as a negative number: a character height, not a cell height.
    int FontHeight() const { return FontHeightValue; }
    std::uint8_t Charset() const { return CharsetValue; }

    int ScaleM = 1;
    int ScaleD = 1;
    // Face "Arial" (or the metric-compatible face the system maps it to).
    QFont UIFont;
    // "Lucida Console" when the system has it, else "Courier New", else the system's
    // fixed-pitch face; always fixed-pitch.
    QFont FixedFont;
    int BaseSpacing = 10;

private:
    int FontHeightValue = 0;
    std::uint8_t CharsetValue = 0;
};

// The program's one settings object, created on first use (after the QApplication) and kept to
// the end of the process.
TZuApp& AppSettings();

} // namespace kelvamor
