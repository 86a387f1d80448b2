#pragma once

#include "compaction/DocumentBatch.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace kelvamor {

class ScanReporter;
struct ScanState;

// A file the walk of the work pass listed, for the workers.
struct ListedFile {
    std::u16string name;
    std::u16string backupName; // where its original is kept, or empty
};

// The work pass with several jobs: the listed files handed to that many worker threads (the
// calling thread is one of them), one document per worker at a time. The replacements join one
// batch, which the worker that fills it places while the others go on copying; one batch is placed
// at a time (a worker that finds the batch full while another is placed waits), so that the
// documents held open stay bounded whatever the number of workers. Results are reported as they
// come, a document's once its batch is placed. A stop request lets the documents in hand finish
// and starts no more; an exception from a hook (or a lack of memory) stops the other workers too
// and is raised again by run once they have ended, the documents still waiting in the batch left
// as they were. It owns the listed files and the batch filling, which goes with it.
//
// Threads: the workers share the state's counters, the hooks (through the reporter), the batch
// and the placing flag under one lock, the index of the next file as an atomic, and nothing else;
// a batch taken for placing is the placing worker's alone.
class ParallelWorkPass {
public:
    ParallelWorkPass(ScanState& state, ScanReporter& reporter, int jobs, std::vector<ListedFile> files);
    ParallelWorkPass(const ParallelWorkPass&) = delete;
    ParallelWorkPass& operator=(const ParallelWorkPass&) = delete;

    // Works through the files, then places and reports what is left in the batch. Once.
    void run();

private:
    // One worker's loop, until the files run out or the run stops.
    void work();
    // Handles the next file; false when there is none left.
    bool workOnNext();
    // Places a full batch taken by this worker and reports it.
    void placeTaken(DocumentBatch& taken);

    ScanState& state_; // its counters through the reporter only
    ScanReporter& reporter_;
    const std::size_t workers_;
    const std::vector<ListedFile> files_;
    std::atomic<std::size_t> next_{0};

    std::mutex lock_; // the state's counters, the hooks, batch_, placing_ and failure_
    std::condition_variable placed_;
    DocumentBatch batch_;
    bool placing_ = false; // a worker is placing a batch
    std::exception_ptr failure_;
};

} // namespace kelvamor
