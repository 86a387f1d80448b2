#pragma once

#include <filesystem>
#include <functional>

namespace kelvamor {

// For tests and benchmarks only: the replacement of files (TemporaryFile, ReplacementFile) as it
// goes on a file system without unnamed files (O_TMPFILE) or without the atomic exchange of two
// names (RENAME_EXCHANGE), whatever the file system in hand has. Both are used in the program.
struct ReplacementFeatures {
    bool unnamedFiles = true;
    bool exchange = true;
};

// The features in use now.
const ReplacementFeatures& UsedReplacementFeatures();

// Turns features off for the lifetime of the object (not thread-safe: install it before the run).
class ScopedReplacementFeatures {
public:
    explicit ScopedReplacementFeatures(ReplacementFeatures features);
    ~ScopedReplacementFeatures();
    ScopedReplacementFeatures(const ScopedReplacementFeatures&) = delete;
    ScopedReplacementFeatures& operator=(const ScopedReplacementFeatures&) = delete;

private:
    ReplacementFeatures previous_;
};

// For tests only, standing for another program: called with the file being replaced when its last
// check has passed, right before the rename that puts the new file in its place (or, without an
// atomic exchange, before the file is renamed aside), the moment a change is hardest to see.
class ScopedBeforeRenameHook {
public:
    using Hook = std::function<void(const std::filesystem::path& target)>;
    explicit ScopedBeforeRenameHook(Hook hook);
    ~ScopedBeforeRenameHook();
    ScopedBeforeRenameHook(const ScopedBeforeRenameHook&) = delete;
    ScopedBeforeRenameHook& operator=(const ScopedBeforeRenameHook&) = delete;

private:
    Hook previous_;
};

void NotifyBeforeRename(const std::filesystem::path& target);

} // namespace kelvamor

namespace kelvamor {

// The steps of a replacement after its swap that a test may make fail as the system would.
enum class ReplacementStep {
    FolderFlush,      // the folder's flush that makes the swap durable
    OldContentRemoval // the removal of the name the replaced content moved to
};

// For tests only, standing for a failing disk or a kill: called before each step above with the
// file being replaced; an answer other than 0 makes the step fail with that error number. A hook
// may also end the process there, as a kill would. Installed for the lifetime of the object.
class ScopedReplacementFault {
public:
    using Fault = std::function<int(ReplacementStep step, const std::filesystem::path& target)>;
    explicit ScopedReplacementFault(Fault fault);
    ~ScopedReplacementFault();
    ScopedReplacementFault(const ScopedReplacementFault&) = delete;
    ScopedReplacementFault& operator=(const ScopedReplacementFault&) = delete;

private:
    Fault previous_;
};

// The error number a test asks the step to fail with, 0 for none.
int InjectedFault(ReplacementStep step, const std::filesystem::path& target);

} // namespace kelvamor
