// Code-page conversion with the system's own converters (WideCharToMultiByte, MultiByteToWideChar),
// which know every Windows code page the language files name.
#include "support/WideStrings.h"

#include <climits>
#include <optional>

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

void setFlag(bool* flag, bool value) {
    if (flag != nullptr)
        *flag = value;
}

// Pages whose converters take no flags (and no default character for UTF-8).
bool takesNoFlags(unsigned codePage) {
    return codePage == CP_UTF8 || codePage == 54936 || codePage == 50220 || codePage == 50221 || codePage == 50222 ||
           codePage == 50225 || codePage == 50227 || codePage == 50229 || codePage == 52936 ||
           (codePage >= 57002 && codePage <= 57011) || codePage == 65000 || codePage == 42;
}

} // namespace

bool IsCodePageSupported(unsigned codePage) {
    return codePage == CP_ACP || ::IsValidCodePage(codePage) != 0;
}

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text as the page's converter gets it: every character the page cannot hold for certain
// becomes one "?" (a surrogate pair is one character; a lone surrogate is none anywhere; beyond the
// Basic Plane only the Unicode pages and GB18030 reach). Sets lossy for each.
std::u16string withoutUnencodable(std::u16string_view text, unsigned codePage, bool& lossy) {
    const bool wholeUnicode = codePage == CP_UTF8 || codePage == 54936;
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool pair = isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
        if (pair && wholeUnicode) {
            out.push_back(unit);
            out.push_back(text[++i]);
        } else if (pair || isHighSurrogate(unit) || isLowSurrogate(unit)) {
            out.push_back(u'?');
            lossy = true;
            i += pair ? 1 : 0;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

// The Windows code pages map their unassigned bytes to the C1 controls (0x81 -> U+0081 in 1252); no
// document text holds those, so there they stand for bytes the page cannot decode.
bool mapsUnassignedToControls(unsigned codePage) {
    return codePage == CP_ACP || codePage == 874 || (codePage >= 1250 && codePage <= 1258) || codePage == 932 ||
           codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

// Strict decoding of bytes, or nothing when they hold anything undecodable.
std::optional<std::wstring> decodeStrictly(std::string_view bytes, unsigned codePage) {
    const DWORD flags = takesNoFlags(codePage) && codePage != CP_UTF8 ? 0 : MB_ERR_INVALID_CHARS;
    const int count = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), count, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(codePage, flags, bytes.data(), count, out.data(), length) != length)
        return std::nullopt;
    return out;
}

} // namespace

std::string WideToCodePage(std::u16string_view text, unsigned codePage, bool* lossy) {
    setFlag(lossy, false);
    if (text.empty())
        return {};
    if (!IsCodePageSupported(codePage) || text.size() > INT_MAX / 4) {
        setFlag(lossy, true);
        return {};
    }
    bool replaced = false;
    const std::u16string encodable = withoutUnencodable(text, codePage, replaced);
    const auto* units = reinterpret_cast<const wchar_t*>(encodable.data());
    const int count = static_cast<int>(encodable.size());
    // "?" for what the page lacks, never a look-alike ("a" for "ä"); pages whose converters take no
    // flags (UTF-8 among them) have no default character to report.
    const bool flagged = !takesNoFlags(codePage);
    const DWORD flags = flagged ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    const int length =
        ::WideCharToMultiByte(codePage, flags, units, count, nullptr, 0, nullptr, flagged ? &usedDefault : nullptr);
    if (length <= 0) {
        setFlag(lossy, true);
        return {};
    }
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, units, count, out.data(), length, flagged ? "?" : nullptr,
                          flagged ? &usedDefault : nullptr);
    setFlag(lossy, replaced || usedDefault);
    return out;
}

std::u16string CodePageToWide(std::string_view bytes, unsigned codePage, bool* lossy) {
    setFlag(lossy, false);
    if (bytes.empty())
        return {};
    if (!IsCodePageSupported(codePage) || bytes.size() > INT_MAX) {
        setFlag(lossy, true);
        return {};
    }
    bool replaced = false;
    std::wstring decoded;
    if (std::optional<std::wstring> whole = decodeStrictly(bytes, codePage)) {
        decoded = std::move(*whole);
    } else {
        // Something is undecodable: character by character (the longest character of any page is
        // four bytes), each undecodable byte becoming U+FFFD.
        std::size_t at = 0;
        while (at < bytes.size()) {
            std::optional<std::wstring> piece;
            std::size_t used = 1;
            for (; used <= 4 && at + used <= bytes.size() && !piece; ++used)
                piece = decodeStrictly(bytes.substr(at, used), codePage);
            if (piece) {
                decoded += *piece;
                at += used - 1;
            } else {
                decoded.push_back(L'\uFFFD');
                replaced = true;
                ++at;
            }
        }
    }
    if (mapsUnassignedToControls(codePage)) {
        for (wchar_t& unit : decoded) {
            if (unit >= 0x80 && unit <= 0x9F) {
                unit = L'\uFFFD';
                replaced = true;
            }
        }
    }
    setFlag(lossy, replaced);
    return std::u16string(decoded.begin(), decoded.end());
}

} // namespace kelvamor
