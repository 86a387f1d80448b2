#include "cli/ProgressLine.h"

#include "compaction/ScanResult.h"

#include <algorithm>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kelvamor {

namespace {

// Keeps the end of a path, which names the file; a UTF-8 sequence is never cut in half.
std::string tail(const std::string& text, std::size_t room) {
    if (text.size() <= room)
        return text;
    if (room <= 3)
        return std::string(room, '.');
    std::size_t start = text.size() - (room - 3);
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    return "..." + text.substr(start);
}

// Control characters in a file name must not steer the terminal.
std::string printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

} // namespace

ProgressLine::ProgressLine(std::FILE* terminal, bool enabled) : terminal_(terminal), enabled_(enabled) {}

int ProgressLine::width() const {
    winsize size{};
    if (::ioctl(::fileno(terminal_), TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

void ProgressLine::update(const ScanState& state, const std::string& currentFile) {
    if (!enabled_)
        return;
    const std::size_t columns = static_cast<std::size_t>(width()) - 1;
    std::string line;
    if (state.Counting) {
        line = "Counting files: " + std::to_string(state.FilesCounted);
    } else {
        const int percent = std::clamp(ProgressPosition(state).value_or(0), 0, 100);
        constexpr int barWidth = 20;
        const int filled = percent * barWidth / 100;
        line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(barWidth - filled), '-') + "] " + std::to_string(percent) + "% " +
               std::to_string(state.FilesExamined) + "/" + std::to_string(state.FilesCounted) + " ";
        if (line.size() < columns)
            line += tail(printable(currentFile), columns - line.size());
    }
    if (line.size() > columns)
        line.resize(columns);
    std::fprintf(terminal_, "\r%s\033[K", line.c_str());
    std::fflush(terminal_);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (drawn_) {
        std::fprintf(terminal_, "\r\033[K");
        std::fflush(terminal_);
    }
    drawn_ = false;
}

} // namespace kelvamor
