/*
 * Reads all of a named file, or standard input for "-", into a string, and turns its text into
 * plain lines.
 */
#include "support/InputBytes.h"

#include "support/windows/OwnedHandle.h"
#include "support/windows/SystemPaths.h"

namespace kelvamor {

namespace {

bool readAll(HANDLE input, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(input, buffer, sizeof buffer, &count, nullptr))
            return ::GetLastError() == ERROR_BROKEN_PIPE; // the writing end of a pipe closed: its end
        if (count == 0)
            return true;
        // Bytes are appended, so a read that fails midway still leaves what came before it in
        // bytes.
        bytes.append(buffer, count);
    }
}

} // namespace

// The name is UTF-8 on Windows, as the program's arguments are.
bool ReadAllInput(const std::string& file, std::string& bytes) {
    if (file == "-") {
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        return input != nullptr && input != INVALID_HANDLE_VALUE && readAll(input, bytes);
    }
    const OwnedHandle handle(::CreateFileW(SystemPath(WideOfUtf8(file)).c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return handle.isOpen() && readAll(handle.get(), bytes);
}

void PlainTextLines(std::string& bytes) {
    // A leading UTF-8 byte order mark is removed first.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    std::string plain;
    plain.reserve(bytes.size());
    // Only a CR directly before an LF is dropped: "a\r\nb\r" becomes "a\nb\r", and the lone final
    // CR stays.
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if (bytes[at] != '\r' || at + 1 == bytes.size() || bytes[at + 1] != '\n')
            plain += bytes[at];
    bytes = std::move(plain);
}

} // namespace kelvamor
