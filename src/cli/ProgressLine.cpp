#include "cli/ProgressLine.h"

#include "cli/CliTexts.h"
#include "compaction/ScanResult.h"
#include "localization/GlobalLanguageManager.h"
#include "support/ConsoleColumns.h"
#include "support/WideStrings.h"

#include <algorithm>
#include <vector>

namespace kelvamor {

namespace {

std::size_t columnsOf(const std::string& text) {
    std::size_t columns = 0;
    for (const ConsoleCell& cell : ConsoleCells(text))
        columns += cell.Columns;
    return columns;
}

// The start of text that fits in `room` columns; a character is never cut in half.
std::string head(const std::string& text, std::size_t room) {
    std::size_t used = 0;
    for (const ConsoleCell& cell : ConsoleCells(text)) {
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
    const std::vector<ConsoleCell> all = ConsoleCells(text);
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

ProgressLine::ProgressLine(StandardStream terminal, bool enabled)
    : terminal_(terminal), enabled_(enabled),
      countingText_(enabled ? CliText("SCliCountingFiles") + WideToCodePage(ColonSpaceText(), ConsoleCodePage()) : "") {
}

// The columns a line may take: one less than the terminal's, so that the cursor never wraps.
std::size_t ProgressLine::columns() const {
    const int width = TerminalWidth(terminal_);
    return static_cast<std::size_t>(width > 20 ? width : 80) - 1;
}

void ProgressLine::update(const ScanState& state, const std::string& currentFile) {
    if (!enabled_)
        return;
    const std::size_t columns = this->columns();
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
    WriteText(terminal_, "\r" + line + std::string(columns - columnsOf(line), ' '));
    FlushText(terminal_);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (drawn_) {
        WriteText(terminal_, "\r" + std::string(columns(), ' ') + "\r");
        FlushText(terminal_);
    }
    drawn_ = false;
}

} // namespace kelvamor
