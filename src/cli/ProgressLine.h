#pragma once

#include "compaction/ScanState.h"
#include "support/Console.h"

#include <string>

namespace kelvamor {

// One line on a terminal that shows how far a run is: the count during the counting pass, then a
// bar with the percentage and the file in hand, in the user's language. Redrawn in place (over the
// whole width, blanks after the text, which every terminal and console window shows alike) and cut
// to the terminal's width in columns; cleared by finish().
class ProgressLine {
public:
    // Draws only when enabled (a terminal is attached and the user did not ask for quiet).
    ProgressLine(StandardStream terminal, bool enabled);

    void update(const ScanState& state, const std::string& currentFile);
    void finish();

private:
    std::size_t columns() const;

    StandardStream terminal_;
    bool enabled_;
    std::string countingText_; // "Counting files: "
    bool drawn_ = false;
};

} // namespace kelvamor
