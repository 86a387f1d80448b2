/*
 * Turns theme colours into QColor values and defines the twelve themes of the View menu. Each row
 * of the table lists its six colours in the field order of TColorTheme. The first theme takes
 * every colour from the desktop palette each time Resolve is called, so it follows the running
 * desktop. The other eleven themes hold fixed RGB values.
 */
#include "app/ColorThemes.h"

namespace kelvamor {

QColor TThemeColor::Resolve(const QPalette& system) const {
    // System colours are always read from the palette's Active group, whatever state the window is
    // in; a fixed colour ignores the palette given.
    return System ? system.color(QPalette::Active, Role) : QColor(R, G, B);
}

namespace {
// Lets the rows of the table below read as short rgb(...) calls; constexpr, so it can be used in
// the constant table.
constexpr TThemeColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return TThemeColor::Rgb(r, g, b);
}
// Shared text colour of the eleven fixed themes.
constexpr TThemeColor black = TThemeColor::Rgb(0, 0, 0);
} // namespace

// Columns: window, text, combo boxes, result background, result text, menu bar. In every theme
// but the first the menu bar has the colour of the combo boxes and the text is black.
const std::array<TColorTheme, ColorThemeCount> ColorThemes{{
    {TThemeColor::FromSystem(QPalette::Button), TThemeColor::FromSystem(QPalette::WindowText),
     TThemeColor::FromSystem(QPalette::Base), TThemeColor::FromSystem(QPalette::Dark),
     TThemeColor::FromSystem(QPalette::HighlightedText), TThemeColor::FromSystem(QPalette::Button)},
    {rgb(74, 163, 198), black, rgb(221, 238, 244), rgb(49, 138, 173), rgb(255, 255, 255), rgb(221, 238, 244)},
    {rgb(182, 208, 228), black, rgb(174, 237, 239), rgb(95, 223, 228), rgb(0, 0, 102), rgb(174, 237, 239)},
    {rgb(221, 216, 185), black, rgb(253, 248, 217), rgb(249, 236, 151), rgb(34, 34, 34), rgb(253, 248, 217)},
    {rgb(119, 119, 221), black, rgb(221, 221, 255), rgb(102, 102, 255), rgb(255, 255, 255), rgb(221, 221, 255)},
    {rgb(221, 136, 221), black, rgb(255, 221, 255), rgb(204, 102, 204), rgb(255, 255, 255), rgb(255, 221, 255)},
    {rgb(221, 216, 185), black, rgb(169, 246, 167), rgb(13, 249, 7), rgb(0, 0, 0), rgb(169, 246, 167)},
    {rgb(153, 170, 153), black, rgb(221, 255, 221), rgb(102, 153, 102), rgb(255, 255, 255), rgb(221, 255, 221)},
    {rgb(153, 153, 153), black, rgb(221, 221, 221), rgb(102, 102, 102), rgb(255, 255, 255), rgb(221, 221, 221)},
    {rgb(144, 241, 226), black, rgb(7, 251, 214), rgb(8, 220, 188), rgb(102, 51, 51), rgb(7, 251, 214)},
    {rgb(255, 255, 255), black, rgb(221, 221, 221), rgb(41, 179, 41), rgb(255, 255, 255), rgb(221, 221, 221)},
    {rgb(233, 233, 233), black, rgb(255, 255, 255), rgb(221, 221, 221), rgb(0, 0, 0), rgb(255, 255, 255)},
}};

} // namespace kelvamor
