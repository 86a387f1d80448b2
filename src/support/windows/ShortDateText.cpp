// Dates in the language's short form, by the system's locale data.
#include "support/DateText.h"

#include <string>

#include "support/windows/ExtendedPath.h"

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

// The system's name of a locale: "de-DE" for "de_DE".
std::wstring windowsLocaleName(std::string name) {
    for (char& c : name)
        if (c == '_')
            c = '-';
    return std::wstring(name.begin(), name.end());
}

// The locale's short date format, with two-digit years widened to four as Windows shows them.
std::wstring shortDateFormat(const wchar_t* locale) {
    wchar_t buffer[128] = {};
    if (::GetLocaleInfoEx(locale, LOCALE_SSHORTDATE, buffer, static_cast<int>(std::size(buffer))) == 0)
        return {};
    std::wstring format = buffer;
    if (format.find(L"yyyy") == std::wstring::npos) {
        const std::size_t at = format.find(L"yy");
        if (at != std::wstring::npos)
            format.replace(at, 2, L"yyyy");
    }
    return format;
}

} // namespace

bool FileTimeToDateText(std::uint32_t languageId, std::uint64_t fileTime, bool isLocal, std::u16string& text) {
    text.clear();
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(fileTime & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    SYSTEMTIME day{};
    if (!::FileTimeToSystemTime(&time, &day))
        return false;
    if (!isLocal) {
        // The time zone's rules at that date (summer time included), not today's offset.
        SYSTEMTIME universal = day;
        if (!::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &day))
            return false;
    }
    const std::string name = LocaleNameForLanguageId(languageId);
    const std::wstring locale = windowsLocaleName(name);
    const wchar_t* localeName = name.empty() ? LOCALE_NAME_USER_DEFAULT : locale.c_str();
    const std::wstring format = shortDateFormat(localeName);
    const wchar_t* formatText = format.empty() ? nullptr : format.c_str();
    const DWORD flags = format.empty() ? DATE_SHORTDATE : 0;
    const int length = ::GetDateFormatEx(localeName, flags, &day, formatText, nullptr, 0, nullptr);
    if (length <= 1)
        return false;
    std::wstring shown(static_cast<std::size_t>(length), L'\0');
    if (::GetDateFormatEx(localeName, flags, &day, formatText, shown.data(), length, nullptr) == 0)
        return false;
    shown.resize(static_cast<std::size_t>(length - 1)); // without the terminating zero
    text = FromWindowsText(shown);
    return !text.empty();
}

} // namespace kelvamor
