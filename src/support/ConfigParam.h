#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kelvamor {

// The kind of a settings entry; the settings file stores it plus one as the record's type code.
// Only Bool, Integer and Wide are read and written by the program; the other three come only from a
// file and are written back as they were read.
enum class TConfigKind : std::uint8_t {
    Bool = 0,
    Integer = 1,
    Extended = 2, // an 80-bit extended-precision number, kept as raw bytes
    Ansi = 3,     // 8-bit text
    Quad = 4,     // eight raw bytes
    Wide = 5,     // UTF-16 text
};

inline constexpr int ConfigKindCount = 6;

// One settings entry. Each kind has its own slot; only the slot that matches Kind is meaningful.
struct TConfigParam {
    std::string Name; // the key: upper case when the program created it, as spelled in the file otherwise
    TConfigKind Kind = TConfigKind::Bool;
    std::uint8_t BoolValue = 0; // non-zero is true; kept as read, so a stored 2 goes back as 2
    std::int32_t IntValue = 0;
    std::array<std::uint8_t, 10> ExtendedValue{};
    std::string AnsiValue;
    std::array<std::uint8_t, 8> QuadValue{};
    std::u16string WideValue;

    // Turns the entry into another kind with every value slot cleared: no stale text stays behind in
    // a string slot, and the new kind's slot starts from zero until a value is stored in it.
    void ChangeKind(TConfigKind kind) {
        Kind = kind;
        BoolValue = 0;
        IntValue = 0;
        ExtendedValue.fill(0);
        AnsiValue.clear();
        QuadValue.fill(0);
        WideValue.clear();
    }
};

} // namespace kelvamor
