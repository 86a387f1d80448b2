#pragma once

namespace kelvamor {

// Horizontal alignment of a caption.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Vertical placement of a label's text.
enum TTextLayout { tlTop, tlCenter, tlBottom };

} // namespace kelvamor
