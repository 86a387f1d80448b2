/*
 * Reads and sets environment variables through the wide Windows functions, turning UTF-8 names and
 * values into UTF-16 and back. ScopedTemporaryFolder sets TMP and TEMP to one folder through
 * ScopedEnvironmentVariable objects that it keeps.
 */
#include "testsupport/Environment.h"

#include <cstdlib>
#include <vector>

#include <windows.h>

namespace kelvamor::test {

namespace {

std::wstring wideOf(const std::string& utf8) {
    if (utf8.empty())
        return {};
    // The first call, with no buffer, returns the number of UTF-16 units; the second fills the
    // string. "é" is two bytes and gives a length of 1.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string utf8Of(const std::wstring& wide) {
    if (wide.empty())
        return {};
    // Same two calls the other way: one UTF-16 unit for "é" gives two bytes.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

} // namespace

// Names and values in UTF-8. The system's own block of variables (which GetTempPathW and child
// processes read) and the C library's copy (getenv) are both set.
std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = wideOf(name);
    // With no buffer the call returns the size needed, terminator included; 0 means the variable
    // is missing when the error says so, and any other error at 0 is reported as an empty value.
    const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0)
        return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
    std::vector<wchar_t> value(needed);
    // The second call returns the length without the terminator, so "abc" needs 4 units and yields
    // a string of 3.
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    return utf8Of(std::wstring(value.data(), length));
}

bool setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wideName = wideOf(name);
    // A missing value passes null, which deletes the variable from the system's block; the empty
    // wideValue then takes it out of the C library's copy too.
    const std::wstring wideValue = value ? wideOf(*value) : std::wstring();
    if (!::SetEnvironmentVariableW(wideName.c_str(), value ? wideValue.c_str() : nullptr))
        return false;
    // An empty value removes the C library's copy; there is no empty variable there.
    return ::_wputenv_s(wideName.c_str(), wideValue.c_str()) == 0;
}

ScopedTemporaryFolder::ScopedTemporaryFolder(const std::filesystem::path& folder) {
    // The path's native wide form is turned into UTF-8, the form setEnvironmentVariable expects.
    const std::string name = utf8Of(folder.wstring());
    // GetTempPathW reads TMP first and then TEMP, so both are set to the folder.
    for (const char* variable : {"TMP", "TEMP"})
        variables_.push_back(std::make_unique<ScopedEnvironmentVariable>(variable, name));
}

} // namespace kelvamor::test
