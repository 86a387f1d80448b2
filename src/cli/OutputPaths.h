#pragma once

#include "cli/CliOptions.h"

#include <string>
#include <vector>

namespace kelvamor {

// Refuses places for the run's own output that would destroy or disturb what it works on, before
// anything is done. Raises ECliUsageError, with the message in the user's language, for:
// - a report file that is an existing compound document (the report would overwrite it), or that
//   the run itself would examine (a document named on the command line, or a file of a folder
//   being compacted that the document type and --no-subfolders let the scan reach);
// - a backup folder that exists as anything but a folder, or that lies inside a folder being
//   compacted (its backups would be walked, compacted and backed up again).
// `paths` are the folders and documents of the run, all of them existing.
void CheckOutputPaths(const CliOptions& options, const std::vector<std::string>& paths);

} // namespace kelvamor
