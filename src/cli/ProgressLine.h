#pragma once

#include "compaction/ScanState.h"

#include <cstdio>
#include <string>

namespace kelvamor {

// One line on a terminal that shows how far a run is: the count during the counting pass, then a
// bar with the percentage and the file in hand. Redrawn in place; cleared by finish().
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
    bool drawn_ = false;
};

} // namespace kelvamor
