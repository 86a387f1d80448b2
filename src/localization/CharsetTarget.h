#pragma once

#include <cstdint>

namespace kelvamor {

// What receives the charset of a newly selected language: the application settings object,
// which sets it on the program's fonts. An interface, so that the language manager needs no
// widget or font class.
class TCharsetTarget {
public:
    virtual ~TCharsetTarget() = default;
    virtual void SetCharset(std::uint8_t charset) = 0;
};

} // namespace kelvamor
