// Code-page conversion through the C library's iconv, which knows every Windows code page the
// language files name (Qt's own converters know only the Unicode forms and Latin-1).
#include "support/WideStrings.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <utility>

namespace kelvamor {

namespace {

// iconv's name for the locale's character set; "UTF-8" when it is plain ASCII (the C locale),
// because names and texts on such systems are UTF-8 in practice.
std::string systemCharset() {
    std::string charset = "UTF-8";
    if (locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        const char* name = nl_langinfo_l(CODESET, environment);
        if (name != nullptr && *name != '\0' && std::strcmp(name, "ANSI_X3.4-1968") != 0) {
            charset = name;
        }
        freelocale(environment);
    }
    return charset;
}

std::string iconvName(unsigned codePage) {
    switch (codePage) {
    case CP_ACP:
        return systemCharset();
    case CP_UTF8:
        return "UTF-8";
    case 1361:
        return "JOHAB";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 20932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    case 50220:
        return "ISO-2022-JP";
    default:
        break;
    }
    if ((codePage >= 1250 && codePage <= 1258) || codePage == 874 || codePage == 932 || codePage == 936 ||
        codePage == 949 || codePage == 950 || codePage == 437 || codePage == 850 || codePage == 852 ||
        codePage == 866) {
        return "CP" + std::to_string(codePage);
    }
    if (codePage >= 28591 && codePage <= 28605 && codePage != 28600 && codePage != 28601 && codePage != 28602) {
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    return {};
}

// Both directions of one code page, opened once per thread and reused (iconv_open loads tables).
class TConverterCache {
public:
    ~TConverterCache() {
        for (auto& [codePage, pair] : converters_) {
            closeIfOpen(pair.first);
            closeIfOpen(pair.second);
        }
    }

    // The descriptor from UTF-16LE to the code page (toPage) or back; (iconv_t)-1 when unknown.
    iconv_t get(unsigned codePage, bool toPage) {
        auto it = converters_.find(codePage);
        if (it == converters_.end()) {
            const std::string name = iconvName(codePage);
            iconv_t encoder = invalid();
            iconv_t decoder = invalid();
            if (!name.empty()) {
                encoder = iconv_open(name.c_str(), "UTF-16LE");
                decoder = iconv_open("UTF-16LE", name.c_str());
            }
            it = converters_.emplace(codePage, std::make_pair(encoder, decoder)).first;
        }
        iconv_t cd = toPage ? it->second.first : it->second.second;
        if (cd != invalid()) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
        }
        return cd;
    }

    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    static void closeIfOpen(iconv_t cd) {
        if (cd != invalid()) {
            iconv_close(cd);
        }
    }

    std::map<unsigned, std::pair<iconv_t, iconv_t>> converters_;
};

TConverterCache& converters() {
    thread_local TConverterCache cache;
    return cache;
}

void setFlag(bool* flag, bool value) {
    if (flag != nullptr) {
        *flag = value;
    }
}

// Runs iconv over all of `in`; `onInvalid` is called for input it cannot convert and returns how
// many input bytes to skip (0 stops), after appending its replacement to `out`.
template <typename OnInvalid>
void convertAll(iconv_t cd, const std::string& in, std::string& out, OnInvalid onInvalid) {
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::string buffer(4096, '\0');
    for (;;) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) {
            break; // all input converted
        }
        if (error == E2BIG) {
            continue;
        }
        const std::size_t skip = onInvalid(inPtr, inLeft, error == EINVAL);
        if (skip == 0 || skip > inLeft) {
            break;
        }
        inPtr += skip;
        inLeft -= skip;
    }
    // A stateful encoding (ISO-2022-JP) returns to its initial shift state at the end.
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
}

std::string toUtf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::u16string fromUtf16LeBytes(const std::string& bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
}

} // namespace

bool IsCodePageSupported(unsigned codePage) {
    return converters().get(codePage, true) != TConverterCache::invalid() &&
           converters().get(codePage, false) != TConverterCache::invalid();
}

std::string WideToCodePage(std::u16string_view text, unsigned codePage, bool* lossy) {
    setFlag(lossy, false);
    if (text.empty()) {
        return {};
    }
    const iconv_t cd = converters().get(codePage, true);
    if (cd == TConverterCache::invalid()) {
        setFlag(lossy, true);
        return {};
    }
    std::string out;
    convertAll(cd, toUtf16LeBytes(text), out, [&](const char* at, std::size_t left, bool cutOff) -> std::size_t {
        setFlag(lossy, true);
        out.push_back('?');
        if (cutOff || left < 2) {
            return 0;
        }
        // A whole surrogate pair stands for one character and gets one "?".
        const unsigned high = static_cast<unsigned char>(at[1]);
        if (left >= 4 && high >= 0xD8 && high <= 0xDB) {
            const unsigned nextHigh = static_cast<unsigned char>(at[3]);
            if (nextHigh >= 0xDC && nextHigh <= 0xDF) {
                return 4;
            }
        }
        return 2;
    });
    return out;
}

std::u16string CodePageToWide(std::string_view bytes, unsigned codePage, bool* lossy) {
    setFlag(lossy, false);
    if (bytes.empty()) {
        return {};
    }
    const iconv_t cd = converters().get(codePage, false);
    if (cd == TConverterCache::invalid()) {
        setFlag(lossy, true);
        return {};
    }
    std::string out;
    convertAll(cd, std::string(bytes), out, [&](const char*, std::size_t, bool cutOff) -> std::size_t {
        setFlag(lossy, true);
        out.push_back(static_cast<char>(0xFD));
        out.push_back(static_cast<char>(0xFF));
        return cutOff ? 0 : 1;
    });
    return fromUtf16LeBytes(out);
}

} // namespace kelvamor
