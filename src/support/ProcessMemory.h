#pragma once

namespace kelvamor {

// Lets the memory allocator keep memory it is given back for the next request instead of
// returning it to the system at once. Call once, first thing in main.
//
// A run over many small documents takes and frees a document's buffers, a few hundred KiB, for
// each one. Where the C library hands memory back as soon as 128 KiB lie free at the top of its
// heap (glibc), every document then paid for shrinking the heap (every processor stops to drop
// the mapping) and for growing it again (each page faulted in and cleared): about a third of the
// time of a run over small documents (bench/compaction-bench.sh). Up to 8 MiB are kept instead.
void KeepFreedMemoryForReuse() noexcept;

} // namespace kelvamor
