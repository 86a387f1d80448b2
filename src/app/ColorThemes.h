#pragma once

#include <QColor>
#include <QPalette>

#include <array>
#include <cstdint>

namespace kelvamor {

// A colour of a theme: one of the system's colours (taken from the running desktop's palette) or a
// fixed RGB value.
struct TThemeColor {
    bool System = false;
    QPalette::ColorRole Role = QPalette::Window; // when System
    std::uint8_t R = 0, G = 0, B = 0;            // otherwise

    static constexpr TThemeColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {false, QPalette::Window, r, g, b};
    }
    static constexpr TThemeColor FromSystem(QPalette::ColorRole role) { return {true, role, 0, 0, 0}; }

    // The colour as RGB; system colours through the palette given.
    QColor Resolve(const QPalette& system) const;
};

// One colour theme of the main window's View menu: what it paints and with which colour.
struct TColorTheme {
    TThemeColor Window;           // the window's background
    TThemeColor Text;             // the window's and the menu bar's text
    TThemeColor Combo;            // the backgrounds of the two combo boxes
    TThemeColor ResultBackground; // the result label's background
    TThemeColor ResultText;       // the result label's text
    TThemeColor MenuBar;          // the menu bar's background
};

inline constexpr int ColorThemeCount = 12;

// The twelve themes, numbered 1 to 12 in the menu. The first one is the desktop's own colours.
extern const std::array<TColorTheme, ColorThemeCount> ColorThemes;

// A stored theme index pulled into 0..11.
inline int ClampColorTheme(int index) {
    return index < 0 ? 0 : index >= ColorThemeCount ? ColorThemeCount - 1 : index;
}

// The five font sizes of the View menu: the points (the user scale becomes points/10) and the
// index kept as "LastFont".
struct TFontSize {
    const char16_t* Caption;
    int Points;
    int Index;
};
inline constexpr std::array<TFontSize, 5> FontSizes{{
    {u"100%", 10, 0},
    {u"120%", 12, 1},
    {u"140%", 14, 2},
    {u"160%", 16, 3},
    {u"180%", 18, 4},
}};

} // namespace kelvamor
