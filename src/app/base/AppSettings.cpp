/*
 * Holds the program-wide settings: the interface and fixed-pitch fonts, the font height, the
 * charset and the user scale. Building it installs itself as the control scale and installs a
 * message box function that uses WideMessageBox; its destructor removes both. AppSettings creates
 * it once, on first use.
 */
#include "app/base/AppSettings.h"

#include "app/base/WideMessageBox.h"
#include "support/DesktopServices.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace kelvamor {

namespace {

// The choice is Lucida Console if installed, then Courier New if it resolves to a fixed-pitch
// face, then the system's fixed font. The result is always marked fixed pitch with a typewriter
// hint.
QFont FixedPitchFont() {
    const QStringList families = QFontDatabase::families();
    QFont font;
    if (families.contains(QStringLiteral("Lucida Console"))) {
        font = QFont(QStringLiteral("Lucida Console"));
    } else {
        // "Courier New" is usually an alias here (Liberation Mono): take it when it resolves to a
        // fixed-pitch face.
        font = QFont(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        if (!QFontInfo(font).fixedPitch())
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

TZuApp::TZuApp() : UIFont(QStringLiteral("Arial")), FixedFont(FixedPitchFont()) {
    UIFont.setStyleHint(QFont::SansSerif);
    SetFontSize(10);
    SetCharset(204);
    SetControlScale(this);
    SetMessageBoxFunction(
        [](TMessageBoxOwner owner, const std::u16string& text, const std::u16string& caption, unsigned flags) {
            return WideMessageBox(text, caption, flags, static_cast<QWidget*>(owner));
        });
}

TZuApp::~TZuApp() {
    SetMessageBoxFunction({});
    SetControlScale(nullptr);
}

void TZuApp::SetFontSize(int points) {
    // The height is stored negated, from points at 96 per 72. Example: 10 points gives about -13,
    // so the fonts get 13 pixels. A zero or positive height gives 1 pixel.
    FontHeightValue = -MulDiv(points, 96, 72);
    const int pixels = FontHeightValue < 0 ? -FontHeightValue : 1;
    UIFont.setPixelSize(pixels);
    FixedFont.setPixelSize(pixels);
}

void TZuApp::SetCharset(std::uint8_t charset) {
    CharsetValue = charset;
    FixedFont.setFixedPitch(true);
}

// Example: at 150/100, a value of 8 becomes 12.
int TZuApp::Scale(int value) const {
    return MulDiv(value, ScaleM, ScaleD);
}

int TZuApp::ScaledSpacing() const {
    return MulDiv(BaseSpacing, ScaleM, ScaleD);
}

TZuApp& AppSettings() {
    // A function-local static is built on the first call and destroyed at program exit.
    static TZuApp instance;
    return instance;
}

} // namespace kelvamor
