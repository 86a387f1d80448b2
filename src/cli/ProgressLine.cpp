#include "cli/ProgressLine.h"

#include "cli/CliTexts.h"
#include "compaction/ScanResult.h"
#include "localization/GlobalLanguageManager.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

namespace kelvamor {

namespace {

// One character of terminal text: where its bytes start and how many columns it takes.
struct Cell {
    std::size_t Offset;
    std::size_t Columns;
};

// The characters of text in the locale's character set (setlocale(LC_CTYPE, "") at start). A byte
// that does not decode takes one column, as the terminal shows it as one replacement mark.
std::vector<Cell> cells(const std::string& text) {
    std::vector<Cell> result;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t c = 0;
        std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        int columns = 1;
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0) {
            length = 1;
            state = std::mbstate_t{};
        } else {
            columns = std::max(0, ::wcwidth(c));
        }
        result.push_back({at, static_cast<std::size_t>(columns)});
        at += length;
    }
    return result;
}

std::size_t columnsOf(const std::string& text) {
    std::size_t columns = 0;
    for (const Cell& cell : cells(text))
        columns += cell.Columns;
    return columns;
}

// The start of text that fits in `room` columns; a character is never cut in half.
std::string head(const std::string& text, std::size_t room) {
    std::size_t used = 0;
    for (const Cell& cell : cells(text)) {
        if (used + cell.Columns > room)
            return text.substr(0, cell.Offset);
        used += cell.Columns;
    }
    return text;
}

// Keeps the end of a path, which names the file, behind "..." when it does not fit.
std::string tail(const std::string& text, std::size_t room) {
    if (columnsOf(text) <= room)
        return text;
    if (room <= 3)
        return std::string(room, '.');
    const std::vector<Cell> all = cells(text);
    std::size_t used = 0;
    std::size_t start = text.size();
    for (auto cell = all.rbegin(); cell != all.rend() && used + cell->Columns <= room - 3; ++cell) {
        used += cell->Columns;
        start = cell->Offset;
    }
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

ProgressLine::ProgressLine(std::FILE* terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled),
      countingText_(enabled ? CliText("SCliCountingFiles") + WideToCodePage(ColonSpaceText(), CP_ACP) : "") {}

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
        line = countingText_ + CliNumber(state.FilesCounted);
    } else {
        const int percent = std::clamp(ProgressPosition(state).value_or(0), 0, 100);
        constexpr int barWidth = 20;
        const int filled = percent * barWidth / 100;
        line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(barWidth - filled), '-') + "] " + std::to_string(percent) + "% " +
               CliNumber(state.FilesExamined) + "/" + CliNumber(state.FilesCounted) + " ";
        const std::size_t used = columnsOf(line);
        if (used < columns)
            line += tail(printable(currentFile), columns - used);
    }
    line = head(line, columns);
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
