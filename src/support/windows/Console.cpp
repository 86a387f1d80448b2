// The console through its UTF-16 calls: text for a console window goes out with WriteConsoleW,
// whatever the console's code page; into pipes and files it goes as UTF-8 bytes.
#include "support/Console.h"

#include "support/NativePath.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <io.h>

#include "support/windows/Win32.h"

#include <shellapi.h>

namespace kelvamor {

namespace {

std::FILE* cStream(StandardStream stream) {
    return stream == StandardStream::Output ? stdout : stderr;
}

HANDLE systemHandle(StandardStream stream) {
    return ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

struct LocalMemory {
    void operator()(wchar_t** memory) const { ::LocalFree(memory); }
};

bool writeToConsole(HANDLE console, std::string_view text) {
    const std::u16string wide = FromNativePath(text);
    const auto* units = reinterpret_cast<const wchar_t*>(wide.data());
    // A console takes a limited amount in one call: written in pieces.
    constexpr std::size_t Piece = 8192;
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(Piece, wide.size() - at);
        // A surrogate pair is never split between two calls.
        if (count < wide.size() - at && wide[at + count - 1] >= 0xD800 && wide[at + count - 1] <= 0xDBFF)
            --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, units + at, static_cast<DWORD>(count), &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

} // namespace

std::vector<std::string> StartConsoleProgram(int, char**) {
    // Bytes go out as the program wrote them: UTF-8 with "\n" line ends, as on every system.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // The C runtime's argv is in the ANSI code page, which cannot hold every name: the arguments
    // come from the UTF-16 command line instead.
    int count = 0;
    const std::unique_ptr<wchar_t*, LocalMemory> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> result;
    if (!arguments)
        return result;
    for (int i = 1; i < count; ++i) {
        const wchar_t* argument = arguments.get()[i];
        result.push_back(ToNativePath(std::u16string_view(reinterpret_cast<const char16_t*>(argument),
                                                          std::char_traits<wchar_t>::length(argument))));
    }
    return result;
}

unsigned ConsoleCodePage() {
    return CP_UTF8;
}

bool IsTerminal(StandardStream stream) {
    DWORD mode = 0;
    return ::GetConsoleMode(systemHandle(stream), &mode) != 0;
}

int TerminalWidth(StandardStream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(systemHandle(stream), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool WriteText(StandardStream stream, std::string_view text) {
    std::FILE* file = cStream(stream);
    if (IsTerminal(stream)) {
        // What the C stream holds goes first, so that the order stays.
        std::fflush(file);
        return writeToConsole(systemHandle(stream), text);
    }
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

void FlushText(StandardStream stream) {
    std::fflush(cStream(stream));
}

} // namespace kelvamor
