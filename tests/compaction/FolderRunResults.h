#pragma once

// A run over one folder as the leftover and other-process suites make it, and what it left behind.
#include "compaction/FolderScan.h"
#include "support/NativePath.h"
#include "support/ReplacementTestSeams.h"
#include "support/TemporaryNames.h"

#include "FixtureDocument.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvamor::test {

// Both ways a document is put in place: the atomic exchange of names with a new file that has no
// name until then, and the fallback of file systems without either.
struct ReplacementPath {
    const char* name;
    ReplacementFeatures features;
};
inline constexpr ReplacementPath Paths[] = {{"exchange", {true, true}}, {"named fallback", {false, false}}};

// A run over folder (not its subfolders) with jobs jobs, its results as reported.
inline std::vector<FileResult> runOver(const std::filesystem::path& folder, int jobs = 1) {
    std::vector<FileResult> results;
    FolderScan scan;
    scan.Jobs = jobs;
    scan.Hooks.FileProcessed = [&](const FileResult& result) { results.push_back(result); };
    scan.RunScan(FromFilesystemPath(folder), u"*.*", false);
    return results;
}

// The result for file, or null when the run reported none.
inline const FileResult* resultFor(const std::vector<FileResult>& results, const std::filesystem::path& file) {
    for (const FileResult& result : results)
        if (result.Name == FromFilesystemPath(file))
            return &result;
    return nullptr;
}

// The names of the run's temporaries in folder.
inline std::vector<std::string> temporariesIn(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : folderNames(folder))
        if (IsTemporaryName(name))
            found.push_back(name);
    return found;
}

} // namespace kelvamor::test
