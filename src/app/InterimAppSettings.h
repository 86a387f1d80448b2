/*
 * Keeps the interface scale, font and spacing in one object that AppSettings() creates on first
 * call and returns by reference; message boxes go to SystemMessageBox with no parent window.
 */
#pragma once
// Stand-in for the application settings object until kelvamor_appbase lands.

#include "localization/CharsetTarget.h"
#include "support/DesktopServices.h"

#include <QFont>
#include <QMessageBox>

#include <cstdint>
#include <string>

namespace kelvamor {

class TZuApp : public TCharsetTarget {
public:
    std::int32_t ScaleM = 1;
    std::int32_t ScaleD = 1;
    QFont UIFont{QStringLiteral("Arial")};
    std::int32_t BaseSpacing = 10;

    TZuApp() { SetFontSize(10); }
    // Converts points to pixels at 96 per inch, rounded to the nearest: 10 points gives (960 + 36)
    // / 72 = 13.
    void SetFontSize(int points) { UIFont.setPixelSize(static_cast<int>((points * 96LL + 36) / 72)); }
    void SetCharset(std::uint8_t) override {}
    // Multiplies before dividing, in 64 bits, so a ratio such as 3/2 keeps its precision: 10 gives
    // 15.
    int Scale(int value) const { return static_cast<int>(static_cast<std::int64_t>(value) * ScaleM / ScaleD); }
    int ScaledSpacing() const { return Scale(BaseSpacing); }
};

inline TZuApp& AppSettings() {
    static TZuApp settings;
    return settings;
}

inline int WideMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
    return SystemMessageBox(nullptr, text, caption, flags);
}

} // namespace kelvamor
