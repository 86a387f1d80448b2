#pragma once

#include <cstddef>
#include <memory>

namespace kelvamor {

class HeldFile;

// Closes the last handle of documents that were replaced, on a thread of its own. A replaced
// document has no name any more, but its blocks are freed only when its last handle closes, and on
// a file system that discards freed blocks at once that close waits for the disk (about 0.1 ms for
// a small document, 0.1 s for 200 MB). The run goes on meanwhile; every handle handed over is
// closed before the program ends (so the program's end may wait for the last of those closes),
// and at most MaxPending wait at a time. A large document's handle goes on to a closing process
// (see ClosingProcess), so that not even the program's end waits for its blocks.
class ReplacedFileRelease {
public:
    static constexpr std::size_t MaxPending = 256;

    // Takes the document's handle; file must be one whose new file has taken its place (its lock
    // no longer guards anything). Never raises: without a thread the handle is closed at once.
    static void hand(std::unique_ptr<HeldFile> file) noexcept;
};

} // namespace kelvamor
