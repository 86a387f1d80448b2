#pragma once

#include "compaction/FileResult.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvamor {

class FolderScan;

// The counts of a run at one moment, taken whole by the scan's own thread between two files, so
// that the window never shows fields of different moments.
struct TScanCounts {
    bool Counting = false;
    std::int32_t FilesCounted = 0;
    std::int32_t FilesExamined = 0;
    std::int32_t CompoundFound = 0;
    std::int64_t BytesSaved = 0;
};

// A compound document the run left as it was, and why.
struct TLeftDocument {
    std::u16string Name;
    FileOutcome Outcome = FileOutcome::Failed;
    std::string Reason; // the technical detail, in English
};

// Runs the folder scan (the same two passes and compaction as the command-line program, every new
// file read back before it replaces its original) on a thread of its own, so that the window
// keeps repainting and answering while one large document is compacted. Lives on the interface
// thread: Start, RequestStop and the readers are called there, and the signals arrive there.
class TScanRunner : public QObject {
    Q_OBJECT

public:
    explicit TScanRunner(QObject* parent = nullptr);
    // Waits for a run in hand, giving up the document being compacted.
    ~TScanRunner() override;

    // Starts a run; false while one is running.
    bool Start(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders);
    // The first request ends the run after the document in hand; the next one gives that document
    // up at once (it stays as it was). Never lost: the request goes to the run's own stop request
    // (see StopRequest), which exists before the scan thread begins and is never reset.
    void RequestStop();
    bool Running() const { return running_; }
    bool StopRequested() const;

    // The last counts the scan handed over.
    TScanCounts Counts() const;
    // The documents of the last run that were left as they were, in the order they were met; read
    // them once Finished has arrived.
    const std::vector<TLeftDocument>& LeftDocuments() const { return leftDocuments_; }
    // The folder the last run was started on, as given.
    const std::u16string& Folder() const { return folder_; }
    // Blocks until a run in hand has ended and delivers Finished; for shutting down.
    void Wait();

    // For tests: called on the scan's thread when it begins, before the scan looks at anything.
    std::function<void()> ScanThreadStarted;

signals:
    // New counts are there (several changes may arrive as one signal).
    void CountsChanged();
    // The run has ended (completed, stopped or failed); the thread is gone.
    void Finished();

private:
    void Work(std::u16string folder, std::u16string mask, bool includeSubfolders);
    // On the scan thread, after every file and folder.
    void TakeCounts();
    void Join();

    std::unique_ptr<FolderScan> scan_;
    std::thread thread_;
    bool running_ = false;
    std::uint64_t runNumber_ = 0; // tells a late notice of an earlier run from the current one

    mutable std::mutex countsLock_;
    TScanCounts counts_;
    bool countsPosted_ = false;
    std::vector<TLeftDocument> leftDocuments_; // written by the scan thread only while it runs
    std::u16string folder_;
};

} // namespace kelvamor
