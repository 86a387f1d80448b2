#pragma once

#include "compaction/ScanState.h"

#include <cstdio>
#include <string>

namespace kelvamor {

// One line on a terminal that shows how far a run is: the count during the counting pass, then a
// bar with the percentage and the file in hand, in the user's language. Redrawn in place and cut
// to the terminal's width in columns; cleared by finish().
class ProgressLine {
public:
    // Draws only when enabled (a terminal is attached and the user did not ask for quiet).
    ProgressLine(std::FILE* terminal, bool enabled);

    void update(const ScanState& state, const std::string& currentFile);
    void finish();

private:
    int width() const;

    std::FILE* terminal_;
    bool enabled_;
    std::string countingText_; // "Counting files: "
    bool drawn_ = false;
};

} // namespace kelvamor
